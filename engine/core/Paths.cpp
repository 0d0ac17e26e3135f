#include "engine/core/Paths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex& PathsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::filesystem::path& AssetsSetting() {
    static std::filesystem::path dir;
    return dir;
}
std::filesystem::path FromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
} // namespace

std::filesystem::path Paths::DataDir() {
    std::filesystem::path dir = FromEnv("TX_DATA_DIR");
    if (dir.empty()) {
        std::filesystem::path xdg = FromEnv("XDG_DATA_HOME");
        if (!xdg.empty()) {
            dir = xdg / "klondike";
        } else {
            std::filesystem::path home = FromEnv("HOME");
            if (home.empty()) {
                std::error_code ignored;
                home = std::filesystem::temp_directory_path(ignored);
                Log::Warning("[Paths] HOME is not set; keeping data under " + home.string());
            }
            dir = home / ".local" / "share" / "klondike";
        }
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) Log::Error("[Paths] cannot create the data folder " + dir.string() + ": " + error.message());
    return dir;
}

std::filesystem::path Paths::AssetsDir() {
    {
        std::lock_guard lock(PathsMutex());
        if (!AssetsSetting().empty()) return AssetsSetting();
    }
    std::filesystem::path dir = FromEnv("TX_ASSETS_DIR");
    if (!dir.empty()) return dir;
    std::error_code error;
#ifdef TX_SOURCE_DIR
    std::filesystem::path source = std::filesystem::path(TX_SOURCE_DIR) / "assets";
    if (std::filesystem::is_directory(source, error)) return source;
#endif
    return ExecutableDir() / "assets";
}

void Paths::SetAssetsDir(std::filesystem::path dir) {
    std::lock_guard lock(PathsMutex());
    AssetsSetting() = std::move(dir);
}

std::filesystem::path Paths::ExecutableDir() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

} // namespace engine
