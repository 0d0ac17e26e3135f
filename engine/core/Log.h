#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel {
    Info,
    Warning,
    Error
};

// The engine's console log. Lines go to stderr unless a sink is installed (tests capture lines
// through a sink; the in-game console may mirror them). Safe from any thread.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink and returns the previous one; an empty sink restores stderr.
    static Sink SetSink(Sink sink);
};

// Installs a sink for the lifetime of the object and restores the previous one afterwards.
class ScopedLogSink {
public:
    explicit ScopedLogSink(Log::Sink sink) : _previous(Log::SetSink(std::move(sink))) {}
    ~ScopedLogSink() { Log::SetSink(std::move(_previous)); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    Log::Sink _previous;
};

} // namespace engine
