/*
 * Puts the SDK prefix, and the module name if there is one, before each message and passes the
 * line to the engine log at the matching level. Exceptions skip the line building.
 */
#include "studio_sdk/utils/NorrelLogger.h"

#include "engine/core/Log.h"

namespace norrel {

namespace {
// "ready" becomes "[NorrelSDK] ready".
std::string Line(std::string_view message) {
    std::string line(NorrelLogger::PREFIX);
    line += ' ';
    line += message;
    return line;
}
// Module "Ads" and message "ready" become "[NorrelSDK][Ads] ready", with no space between the
// brackets.
std::string Line(std::string_view module, std::string_view message) {
    std::string line(NorrelLogger::PREFIX);
    line += '[';
    line += module;
    line += "] ";
    line += message;
    return line;
}
} // namespace

void NorrelLogger::Log(std::string_view message) {
    engine::Log::Info(Line(message));
}
void NorrelLogger::Log(std::string_view module, std::string_view message) {
    engine::Log::Info(Line(module, message));
}
void NorrelLogger::LogWarning(std::string_view message) {
    engine::Log::Warning(Line(message));
}
void NorrelLogger::LogWarning(std::string_view module, std::string_view message) {
    engine::Log::Warning(Line(module, message));
}
void NorrelLogger::LogError(std::string_view message) {
    engine::Log::Error(Line(message));
}
void NorrelLogger::LogError(std::string_view module, std::string_view message) {
    engine::Log::Error(Line(module, message));
}
void NorrelLogger::LogException(const std::exception& exception) {
    engine::Log::Error(exception.what());
}
// The returned logger owns the name and passes it to the two-argument overloads for its warnings
// and errors.
ModuleLogger NorrelLogger::ForModule(std::string moduleName) {
    return ModuleLogger(std::move(moduleName));
}

} // namespace norrel
