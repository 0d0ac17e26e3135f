/*
 * Passes lines of every level through Write, which hands them to the installed sink or, without
 * one, prints them to stderr; one mutex guards the sink.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// Built on first use, so logging works even during static initialisation.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
} // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    Sink sink;
    {
        std::lock_guard lock(LogMutex());
        // Copied, so a SetSink on another thread cannot destroy the sink during the call.
        sink = CurrentSink();
        if (!sink) {
            const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
            // A string_view need not end in a null character, so its length is passed as the
            // precision.
            std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
            return;
        }
    }
    // Called outside the lock so a sink may log itself without deadlocking.
    sink(level, message);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

} // namespace engine
