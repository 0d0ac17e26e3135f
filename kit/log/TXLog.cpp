/*
 * Builds one console line from date, tag and message and passes it to the engine log at the
 * matching level.
 */
#include "kit/log/TXLog.h"

#include <ctime>

#include "engine/core/Log.h"

namespace kit {

std::string TXLog::Format(std::string_view message, std::string_view tag) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills a local struct, so threads logging at once share no buffer.
    localtime_r(&now, &local);
    char date[64] = {};
    std::strftime(date, sizeof date, "%x", &local);
    std::string line(date);
    line += '-';
    line += tag;
    line += "- ";
    line += message;
    return line;
}

void TXLog::Log(std::string_view message, std::string_view tag, const engine::GameObject*) {
    engine::Log::Info(Format(message, tag));
}

void TXLog::Warning(std::string_view message, std::string_view tag, const engine::GameObject*) {
    engine::Log::Warning(Format(message, tag));
}

void TXLog::Error(std::string_view message, std::string_view tag, const engine::GameObject*) {
    engine::Log::Error(Format(message, tag));
}

void TXLog::Report(std::string_view message, const engine::GameObject* context) {
    // The tag has its own dashes, so the line reads "{date}--Report-- {message}".
    Log(message, "-Report-", context);
}

} // namespace kit
