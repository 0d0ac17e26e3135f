/*
 * Works out the data and assets folders from environment variables and fallbacks, and renames
 * unreadable files. Folders are not cached: the environment is read again at each call, apart from
 * the assets override, which a mutex guards. MakeDataDirAbsolute therefore works by rewriting the
 * variable that DataDir reads later. File system failures arrive as error codes and lead to a log
 * line, a fallback or an empty result.
 */
#include "engine/core/Paths.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Function-local, like the setting below, so both exist on first use, even from another file's
// static initialiser.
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
    // A variable set to an empty string counts as unset, so the fallbacks apply.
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

void Paths::MakeDataDirAbsolute() {
    std::filesystem::path dir = FromEnv("TX_DATA_DIR");
    if (dir.empty() || dir.is_absolute()) return;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    if (error) {
        Log::Error("[Paths] cannot make the data folder " + dir.string() + " absolute: " + error.message());
        return;
    }
    // setenv can race with getenv in other threads, so this belongs before they start. From
    // /opt/game, "../saves" becomes "/opt/saves".
    setenv("TX_DATA_DIR", absolute.lexically_normal().c_str(), 1);
}

std::filesystem::path Paths::AssetsDir() {
    {
        std::lock_guard lock(PathsMutex());
        // Copied out while the lock is held, so SetAssetsDir cannot change it midway.
        if (!AssetsSetting().empty()) return AssetsSetting();
    }
    std::filesystem::path dir = FromEnv("TX_ASSETS_DIR");
    if (!dir.empty()) return dir;
    std::error_code error;
#ifdef TX_SOURCE_DIR
    std::filesystem::path source = std::filesystem::path(TX_SOURCE_DIR) / "assets";
    // Checked on disk because the program may run where its source tree does not exist.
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

std::optional<std::filesystem::path> Paths::MoveAside(const std::filesystem::path& file) {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::filesystem::path aside = file;
    aside += std::string(".unreadable-") + stamp;
    std::error_code ec;
    // rename replaces an existing file on POSIX systems, so a free name is sought first: the bare
    // stamp, then "-2", "-3" and so on. If exists fails it answers false, the loop ends and rename
    // reports the trouble.
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += std::string(".unreadable-") + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) return std::nullopt;
    return aside;
}

} // namespace engine
