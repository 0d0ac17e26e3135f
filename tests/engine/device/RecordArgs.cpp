// Appends its arguments, one per line, then a line "--", to the file named by TX_RECORD_FILE.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* file = std::getenv("TX_RECORD_FILE");
    if (!file) return 2;
    std::FILE* out = std::fopen(file, "a");
    if (!out) return 3;
    for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    std::fprintf(out, "--\n");
    std::fclose(out);
    return 0;
}
