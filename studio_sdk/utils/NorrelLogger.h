#pragma once

// The studio SDK's console logging: every line carries "[NorrelSDK]" and, for a module, its name.
// A module's information messages are discarded; its warnings and errors print.

#include <exception>
#include <string>
#include <string_view>

namespace norrel {

class ModuleLogger;

class NorrelLogger {
public:
    static constexpr std::string_view PREFIX = "[NorrelSDK]";

    static void Log(std::string_view message);
    static void Log(std::string_view module, std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogWarning(std::string_view module, std::string_view message);
    static void LogError(std::string_view message);
    static void LogError(std::string_view module, std::string_view message);
    // The exception's text as an error line, without a prefix.
    static void LogException(const std::exception& exception);
    static ModuleLogger ForModule(std::string moduleName);
};

class ModuleLogger {
public:
    explicit ModuleLogger(std::string moduleName) : _moduleName(std::move(moduleName)) {}

    void Log(std::string_view /*message*/) const {}
    void LogWarning(std::string_view message) const { NorrelLogger::LogWarning(_moduleName, message); }
    void LogError(std::string_view message) const { NorrelLogger::LogError(_moduleName, message); }
    void LogException(const std::exception& exception) const { NorrelLogger::LogException(exception); }
    const std::string& ModuleName() const { return _moduleName; }

private:
    std::string _moduleName;
};

} // namespace norrel
