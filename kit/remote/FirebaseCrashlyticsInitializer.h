#pragma once

#include <memory>

namespace kit {

// Turns on crash reporting, with uncaught exceptions reported as fatal, once Firebase is ready.
class FirebaseCrashlyticsInitializer {
public:
    FirebaseCrashlyticsInitializer();
    bool IsFirebaseCrashlyticsReady() const { return *_ready; }

private:
    std::shared_ptr<bool> _ready = std::make_shared<bool>(false);
};

} // namespace kit
