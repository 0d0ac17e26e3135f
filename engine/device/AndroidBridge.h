#pragma once

// The "native bridge" to the Android classes the kit calls, as a small desktop stand-in: the
// package manager's launch intents and starting them, android.os.StatFs over the real file system
// (statvfs), android.os.Build$VERSION.SDK_INT, and the activity's moveTaskToBack. Every call can
// fail as a bridge call can on a phone (the result says so); a test switches failures on.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The result of a bridge call: ok false when the call itself failed (error says why).
template <typename T>
struct BridgeResult {
    bool ok = false;
    T value{};
    std::string error;
};

// Desktop setting: every bridge call fails while this is on.
class AndroidBridge {
public:
    static void SetFailing(bool failing);
    static bool IsFailing();
};

struct LaunchIntent {
    std::string packageName;
};

class PackageManager {
public:
    // The launch intent of an installed package; no intent when it is not installed.
    static BridgeResult<std::optional<LaunchIntent>> GetLaunchIntentForPackage(const std::string& packageName);
    // Starts an activity of the current activity; true when it was started.
    static BridgeResult<bool> StartActivity(const LaunchIntent& intent);

    // Desktop setting: the packages "installed" on this device.
    static void SetInstalledPackages(std::vector<std::string> packages);

    // Packages started in this run, in order.
    static std::vector<std::string> StartedPackages();
    static void Reset();
};

// android.os.StatFs of a path. Block figures come as 32-bit values, as the old calls give them.
class StatFs {
public:
    static BridgeResult<StatFs> Of(const std::string& path);

    std::int32_t GetBlockSize() const;
    std::int32_t GetAvailableBlocks() const;
    std::int32_t GetBlockCount() const;
    std::int64_t GetAvailableBytes() const { return _blockSize * _availableBlocks; }
    std::int64_t GetTotalBytes() const { return _blockSize * _blockCount; }

private:
    std::int64_t _blockSize = 0;
    std::int64_t _availableBlocks = 0;
    std::int64_t _blockCount = 0;
};

class AndroidBuild {
public:
    static BridgeResult<int> SdkInt();
    static void SetSdkInt(int level); // desktop setting, 33 by default
};

class AndroidActivity {
public:
    // Sends the app to the background: on the desktop the installed handler (the app minimises
    // its window or ends its run); without one nothing happens.
    static BridgeResult<bool> MoveTaskToBack(bool nonRoot);
    static void SetMoveTaskToBackHandler(std::function<void()> handler);
};

} // namespace engine
