#include "kit/utils/DateTime.h"

#include <chrono>

namespace kit {

DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    auto sinceEpoch =
        duration_cast<duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(system_clock::now().time_since_epoch());
    return {UnixEpochTicks + sinceEpoch.count(), DateTimeKind::Utc};
}

} // namespace kit
