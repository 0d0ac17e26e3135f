#include "kit/utils/DateTime.h"

#include <chrono>

#include "engine/device/WallClock.h"

namespace kit {

// The device's calendar clock, so tests set "now" instead of depending on when they run.
DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(
        engine::WallClock::UtcNow().time_since_epoch());
    return {UnixEpochTicks + sinceEpoch.count(), DateTimeKind::Utc};
}

} // namespace kit
