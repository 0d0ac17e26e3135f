// Test entry point shared by every test binary.
//
// ctest runs each test case of a binary in its own process, several at a time, so a data folder per
// binary would be shared by concurrent processes. Each process makes a fresh folder of its own below
// the one the build gave it and points every data-folder variable there; it is removed at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::filesystem::path MakeProcessDataFolder() {
    const char* base = std::getenv("TX_DATA_DIR");
    std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path() / "klondike-tests";
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    std::string pattern = (root / "run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return {};
    }
    std::filesystem::path dir(pattern);
    for (const char* sub : {"data", "xdg-data", "xdg-config", "home"}) {
        std::filesystem::create_directories(dir / sub, ec);
    }
    setenv("TX_DATA_DIR", (dir / "data").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "xdg-config").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    return dir;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path dir = MakeProcessDataFolder();
    if (dir.empty()) {
        fprintf(stderr, "test main: cannot make a data folder\n");
        return 2;
    }
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
