/*
 * Answers the Android calls from one process-wide State that the desktop setters fill; only the
 * disk figures come from the real system, through statvfs. Each bridge call first checks the
 * failing flag and returns an error result if it is set, before any other work or side effect. The
 * state has no lock, so calls and setters must stay on one thread.
 */
#include "engine/device/AndroidBridge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace engine {
namespace {

struct State {
    std::vector<std::string> installed;
    bool failing = false;
    std::vector<std::string> started;
    int sdkInt = 33;
    std::function<void()> moveTaskToBack;
};

State& S() {
    static State state;
    return state;
}

template <typename T>
BridgeResult<T> Failed(const char* call) {
    BridgeResult<T> result;
    result.error = std::string(call) + ": bridge call failed";
    return result;
}

template <typename T>
BridgeResult<T> Ok(T value) {
    BridgeResult<T> result;
    result.ok = true;
    result.value = std::move(value);
    return result;
}

// Keeps the low 32 bits, so 3000000000 comes out as -1294967296.
std::int32_t To32(std::int64_t value) {
    // The old Android calls return int: large figures wrap as they do there.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace

// A package that is not installed is a successful call with an empty optional; ok is false only
// while failures are switched on.
BridgeResult<std::optional<LaunchIntent>> PackageManager::GetLaunchIntentForPackage(const std::string& packageName) {
    if (S().failing) return Failed<std::optional<LaunchIntent>>("getLaunchIntentForPackage");
    const auto& installed = S().installed;
    if (packageName.empty() || std::find(installed.begin(), installed.end(), packageName) == installed.end())
        return Ok<std::optional<LaunchIntent>>(std::nullopt);
    return Ok<std::optional<LaunchIntent>>(LaunchIntent{packageName});
}

// Looks the package up again, as an intent can be built by hand or outlive a change of the
// installed list. Only a successful start is recorded.
BridgeResult<bool> PackageManager::StartActivity(const LaunchIntent& intent) {
    if (S().failing) return Failed<bool>("startActivity");
    const auto& installed = S().installed;
    if (std::find(installed.begin(), installed.end(), intent.packageName) == installed.end()) {
        BridgeResult<bool> result;
        result.error = "startActivity: no activity for " + intent.packageName;
        return result;
    }
    S().started.push_back(intent.packageName);
    return Ok(true);
}

void PackageManager::SetInstalledPackages(std::vector<std::string> packages) {
    S().installed = std::move(packages);
}
void AndroidBridge::SetFailing(bool failing) {
    S().failing = failing;
}
bool AndroidBridge::IsFailing() {
    return S().failing;
}
std::vector<std::string> PackageManager::StartedPackages() {
    return S().started;
}

// Also switches bridge failures off, but leaves the SDK level and the move-to-back handler as they
// were.
void PackageManager::Reset() {
    S().installed.clear();
    S().failing = false;
    S().started.clear();
}

BridgeResult<StatFs> StatFs::Of(const std::string& path) {
    if (S().failing) return Failed<StatFs>("android.os.StatFs");
    struct statvfs info {};
    if (path.empty() || statvfs(path.c_str(), &info) != 0) {
        BridgeResult<StatFs> result;
        result.error = "Invalid path: " + path + " (" + std::strerror(errno) + ")";
        return result;
    }
    StatFs stat;
    // statvfs counts blocks in units of f_frsize; f_bsize steps in when that is 0. f_bavail counts
    // only the blocks open to unprivileged processes.
    stat._blockSize = static_cast<std::int64_t>(info.f_frsize ? info.f_frsize : info.f_bsize);
    stat._availableBlocks = static_cast<std::int64_t>(info.f_bavail);
    stat._blockCount = static_cast<std::int64_t>(info.f_blocks);
    return Ok(stat);
}

// Each figure wraps separately, while the 64-bit byte totals multiply the full values.
std::int32_t StatFs::GetBlockSize() const {
    return To32(_blockSize);
}
std::int32_t StatFs::GetAvailableBlocks() const {
    return To32(_availableBlocks);
}
std::int32_t StatFs::GetBlockCount() const {
    return To32(_blockCount);
}

BridgeResult<int> AndroidBuild::SdkInt() {
    if (S().failing) return Failed<int>("android.os.Build$VERSION.SDK_INT");
    return Ok(S().sdkInt);
}

void AndroidBuild::SetSdkInt(int level) {
    S().sdkInt = level;
}

BridgeResult<bool> AndroidActivity::MoveTaskToBack(bool) {
    if (S().failing) return Failed<bool>("moveTaskToBack");
    // Calls a copy, so a handler may replace or clear itself while it runs.
    if (auto handler = S().moveTaskToBack) {
        handler();
        return Ok(true);
    }
    return Ok(false);
}

void AndroidActivity::SetMoveTaskToBackHandler(std::function<void()> handler) {
    S().moveTaskToBack = std::move(handler);
}

} // namespace engine
