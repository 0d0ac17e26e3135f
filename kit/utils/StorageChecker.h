#pragma once

// Free and total space of the volume that holds a path (by default the app's data folder), read
// through the phone's StatFs. Failures are warnings on the console and a false result.

#include <cstdint>
#include <string>

namespace kit {

class StorageChecker {
public:
    struct StorageInfo {
        StorageInfo() = default;
        StorageInfo(std::int64_t freeBytes, std::int64_t totalBytes)
            : FreeBytes(freeBytes < 0 ? 0 : freeBytes), TotalBytes(totalBytes < 0 ? 0 : totalBytes) {}

        std::int64_t FreeBytes = 0;
        std::int64_t TotalBytes = 0;

        std::int64_t UsedBytes() const { return TotalBytes - FreeBytes > 0 ? TotalBytes - FreeBytes : 0; }
        int FreeMB() const { return ToMB(FreeBytes); }
        int UsedMB() const { return ToMB(UsedBytes()); }
        int TotalMB() const { return ToMB(TotalBytes); }
        float FreeGB() const { return ToGB(FreeBytes); }
        float UsedGB() const { return ToGB(UsedBytes()); }
        float TotalGB() const { return ToGB(TotalBytes); }

    private:
        static int ToMB(std::int64_t bytes);
        static float ToGB(std::int64_t bytes) { return static_cast<float>(static_cast<double>(bytes) / 1073741824.0); }
    };

    static bool TryGetStorageInfo(StorageInfo& info);
    static bool TryGetStorageInfo(const std::string& path, StorageInfo& info);
    static bool TryGetBytes(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes);
    static bool TryGetBytes_Android(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes);
    static bool TryGetBytes_DriveInfo(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes);
};

} // namespace kit
