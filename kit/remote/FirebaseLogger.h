#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kit {

// Analytics events through Firebase.
class FirebaseLogger {
public:
    // Once Firebase is ready, logs one analytics event with a text parameter per entry, in order.
    static void SubmitCustomStats(std::vector<std::pair<std::string, std::string>> stats, std::string eventName);
};

} // namespace kit
