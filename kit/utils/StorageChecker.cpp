/*
 * Reads free and total bytes for a path and turns them into a StorageInfo. The call without a path
 * takes the app's data folder, then control passes through TryGetBytes to the StatFs reading, and
 * the figures are checked before info is written. Each level that fails logs its own warning, so
 * one failure can leave several lines on the console.
 */
#include "kit/utils/StorageChecker.h"

#include "engine/core/Log.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/DeviceFiles.h"

#include <filesystem>
#include <system_error>

namespace kit {
namespace {

void Warn(const std::string& message) {
    engine::Log::Warning("[StorageChecker] " + message);
}

// A negative block figure becomes 0, which makes its product 0; a total of 0 is then turned down
// by TryGetStorageInfo.
std::int64_t NonNegative(std::int64_t value) {
    return value < 0 ? 0 : value;
}

} // namespace

int StorageChecker::StorageInfo::ToMB(std::int64_t bytes) {
    // Whole megabytes of 1048576 bytes, rounded down: 5000000000 bytes give 4768.
    const std::int64_t mb = bytes / 1048576;
    if (mb < 0) return 0;
    // Clamped before the cast, since a larger value does not fit in an int.
    if (mb > 2147483647) return 2147483647;
    return static_cast<int>(mb);
}

bool StorageChecker::TryGetStorageInfo(StorageInfo& info) {
    return TryGetStorageInfo(engine::DeviceDataFolder().string(), info);
}

bool StorageChecker::TryGetStorageInfo(const std::string& path, StorageInfo& info) {
    if (path.empty()) {
        Warn("Path is null or empty.");
        return false;
    }
    std::int64_t freeBytes = 0;
    std::int64_t totalBytes = 0;
    if (!TryGetBytes(path, freeBytes, totalBytes)) {
        Warn("Failed to get bytes for path: " + path);
        return false;
    }
    // A full volume (0 free) is a valid answer, a total of 0 is not. On every failing path info
    // keeps what the caller had in it.
    if (freeBytes >= 0 && totalBytes > 0) {
        info = StorageInfo(freeBytes, totalBytes);
        return true;
    }
    Warn("Invalid values. free=" + std::to_string(freeBytes) + ", total=" + std::to_string(totalBytes) +
         ", path=" + path);
    return false;
}

bool StorageChecker::TryGetBytes(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes) {
    freeBytes = 0;
    totalBytes = 0;
    return TryGetBytes_Android(path, freeBytes, totalBytes);
}

bool StorageChecker::TryGetBytes_Android(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes) {
    const auto stat = engine::StatFs::Of(path);
    const auto sdk = engine::AndroidBuild::SdkInt();
    if (!stat.ok || !sdk.ok) {
        Warn("Android StatFs failed for '" + path + "': " + (stat.ok ? sdk.error : stat.error));
        return false;
    }
    // The byte getters of StatFs exist from API level 18; older systems offer only block figures.
    // With blocks of 4096 bytes, 2000000 blocks make 8192000000 bytes, more than 32 bits hold.
    if (sdk.value < 18) {
        // The old calls give 32-bit figures; the products are taken in 64 bits.
        const std::int64_t blockSize = NonNegative(stat.value.GetBlockSize());
        const std::int64_t available = NonNegative(stat.value.GetAvailableBlocks());
        const std::int64_t count = NonNegative(stat.value.GetBlockCount());
        freeBytes = blockSize * available;
        totalBytes = blockSize * count;
    } else {
        freeBytes = stat.value.GetAvailableBytes();
        totalBytes = stat.value.GetTotalBytes();
    }
    return true;
}

bool StorageChecker::TryGetBytes_DriveInfo(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes) {
    freeBytes = 0;
    totalBytes = 0;
    const std::filesystem::path root = std::filesystem::path(path).root_path();
    std::error_code error;
    // A relative path has no root and ends here.
    if (root.empty() || !std::filesystem::exists(root, error)) {
        Warn("Drive not ready for root '" + root.string() + "' (path: '" + path + "').");
        return false;
    }
    const auto space = std::filesystem::space(root, error);
    if (error) {
        Warn("DriveInfo failed for '" + path + "': " + error.message());
        return false;
    }
    // Available is the space an ordinary process may use, which can be less than all the free
    // space.
    freeBytes = static_cast<std::int64_t>(space.available);
    totalBytes = static_cast<std::int64_t>(space.capacity);
    return true;
}

} // namespace kit
