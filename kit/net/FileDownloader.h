#pragma once

// Downloads one URL into a file inside the app's data folder, asynchronously. Progress and
// completion are reported on the download's worker thread, not the main thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kit {

struct DownloadProgressData {
    std::int64_t bytesReceived = 0;
    std::int64_t totalBytesToReceive = 0; // 0 when the server did not say
    int progressPercentage = 0;
};

struct DownloadCompletedData {
    std::string error; // empty on success
    long status = 0;
    bool Ok() const { return error.empty(); }
};

class FileDownloader {
public:
    // `location` must lie inside the data folder; anything else completes at once with an error.
    void DownloadFile(const std::string& address, const std::filesystem::path& location,
                      std::function<void(const DownloadProgressData&)> onProgress,
                      std::function<void(const DownloadCompletedData&)> onDone);
    bool DownloadCompleted() const { return _completed->load(std::memory_order_acquire); }
    // The largest file accepted; zero or less: the "maxDownloadBytes" setting. A larger reply fails
    // the download and writes nothing.
    void SetMaxBytes(std::int64_t bytes) { _maxBytes = bytes; }

private:
    std::int64_t _maxBytes = 0;
    // Shared with the download in flight, which may outlive this object.
    std::shared_ptr<std::atomic<bool>> _completed = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kit
