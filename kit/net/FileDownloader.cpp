/*
 * Checks the target path, sends the request on a worker thread and writes the reply body to the
 * file. Each outcome ends with onDone followed by the completed flag.
 */
#include "kit/net/FileDownloader.h"

#include "kit/settings/DataPath.h"
#include "kit/settings/HttpClientSettings.h"
#include "kit/net/ZeoNetworking.h"

namespace kit {

void FileDownloader::DownloadFile(const std::string& address, const std::filesystem::path& location,
                                  std::function<void(const DownloadProgressData&)> onProgress,
                                  std::function<void(const DownloadCompletedData&)> onDone) {
    // A fresh flag per download, so a late completion of an earlier one cannot mark this one done.
    _completed = std::make_shared<std::atomic<bool>>(false);
    auto completed = _completed;
    std::string error;
    auto target = ResolveInsideDataFolder(location, &error);
    if (!target) {
        // A rejected path is reported on the caller's thread, before DownloadFile returns.
        if (onDone) onDone(DownloadCompletedData{error, 0});
        completed->store(true, std::memory_order_release);
        return;
    }
    engine::HttpRequest rq;
    rq.url = address;
    rq.maxBodyBytes = _maxBytes > 0 ? _maxBytes : HttpClientSettings::i().maxDownloadBytes;
    if (onProgress) {
        rq.onProgress = [onProgress](std::int64_t received, std::int64_t total) {
            // 512 of 2048 bytes gives 25; an unknown total gives 0.
            int percent = total > 0 ? static_cast<int>(received * 100 / total) : 0;
            onProgress(DownloadProgressData{received, total, percent});
        };
    }
    WorkerThreadHttpClient().Send(
        std::move(rq), [path = *target, onDone = std::move(onDone), completed](engine::HttpResponse r) mutable {
            DownloadCompletedData data;
            data.status = r.status;
            if (!r.Ok())
                data.error = r.error.empty() ? "download failed" : r.error;
            else if (std::string writeError; !ReplaceFileContent(path, r.body, &writeError))
                data.error = writeError;
            if (onDone) onDone(data);
            // Dropping the callback frees what it captured before the flag is set, so whoever sees
            // the flag as true knows that the file work and onDone are over.
            onDone = nullptr;
            completed->store(true, std::memory_order_release);
        });
}

} // namespace kit
