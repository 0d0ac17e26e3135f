/*
 * The editor logger forwards to the engine console, while the facade's own calls discard their
 * arguments.
 */
#include "kit/log/ZeoLogger.h"

#include "engine/core/Log.h"

namespace kit {

void ZeoEditorLogger::Log(std::string_view message) {
    engine::Log::Info(message);
}
void ZeoEditorLogger::LogError(std::string_view error) {
    engine::Log::Error(error);
}

void ZeoLogger::Log(std::string_view, bool, bool) {}
void ZeoLogger::LogError(std::string_view, bool, bool) {}
void ZeoLogger::SetLogLevel(bool) {}

IZeoLogger& ZeoLogger::Backend() {
    // Created on the first call and shared by all callers.
    static ZeoEditorLogger logger;
    return logger;
}

} // namespace kit
