#pragma once

// Small types shared by the ad stack.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/device/WallClock.h"

namespace ads {

enum class AdStatus : std::int32_t {
    NOT_INITIALIZED = 0,
    NOT_LOADED = 1,
    LOADING = 2,
    LOADED = 3,
    SHOWING = 4
};

enum class AdUnitType : std::int32_t {
    none = 0,
    banner = 1,
    interstitial = 2,
    rewarded_video = 3
};

const char* ToString(AdStatus status);
const char* ToString(AdUnitType type);

// A condition without arguments (the ads-allowed lists).
using BoolDelegate = std::function<bool()>;

// The calendar clock of the ad stack: seconds since 1970 in UTC, from the device's wall clock
// (which tests fix and advance).
inline double UtcSeconds() {
    using namespace std::chrono;
    return duration<double>(engine::WallClock::UtcNow().time_since_epoch()).count();
}

} // namespace ads
