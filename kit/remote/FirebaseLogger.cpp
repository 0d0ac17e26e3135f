/*
 * Turns name and value pairs into one analytics event. The queued lambda owns both arguments,
 * because it may run long after SubmitCustomStats has returned and the caller's data is gone.
 */
#include "kit/remote/FirebaseLogger.h"

#include "kit/remote/FirebaseInitializer.h"
#include "sdk/firebase/Firebase.h"

namespace kit {

void FirebaseLogger::SubmitCustomStats(std::vector<std::pair<std::string, std::string>> stats, std::string eventName) {
    FirebaseInitializer::ExecuteOnReady([stats = std::move(stats), eventName = std::move(eventName)] {
        std::vector<sdk::firebase::Parameter> parameters;
        for (const auto& [name, value] : stats) parameters.push_back({name, value});
        sdk::firebase::Firebase::Get().Analytics().LogEvent(eventName, parameters);
    });
}

} // namespace kit
