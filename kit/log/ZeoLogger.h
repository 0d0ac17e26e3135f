#pragma once

#include <string_view>

namespace kit {

// A backend of the kit logger.
class IZeoLogger {
public:
    virtual ~IZeoLogger() = default;
    virtual void Log(std::string_view message) = 0;
    virtual void LogError(std::string_view error) = 0;
};

// Writes to the engine's console.
class ZeoEditorLogger final : public IZeoLogger {
public:
    void Log(std::string_view message) override;
    void LogError(std::string_view error) override;
    void Dispose() {}
};

// The kit's logging facade. It writes nothing at all, whatever the flags and settings: the kit's
// component messages are silent, and a message marked sensitive (credentials, tokens) can never
// reach any output through it. Lines that must appear go to engine::Log with their own prefix.
class ZeoLogger {
public:
    static void Log(std::string_view message, bool isSensitiveData = false, bool isForced = false);
    static void LogError(std::string_view message, bool isSensitiveData = false, bool isForced = false);

    // The engine's console adds no call-stack detail to its lines, so there is nothing to set.
    static void SetLogLevel(bool isDebug);

    // The backend the facade keeps (and does not use).
    static IZeoLogger& Backend();
};

} // namespace kit
