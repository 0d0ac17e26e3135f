#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace platform {

class ScoreSenderUtils {
public:
    // Whole seconds since 1970-01-01 00:00 UTC, truncated toward zero (64-bit: no year-2038 end).
    static std::int64_t DatetimeToTimestamp(std::chrono::system_clock::time_point time) {
        return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    }
    static std::chrono::system_clock::time_point TimestampToDatetime(std::int64_t timestamp) {
        return std::chrono::system_clock::time_point(std::chrono::seconds(timestamp));
    }
    // Copies every entry of `add` into `d`, replacing the values of keys both hold.
    static void Add(std::map<std::string, std::string>& d, const std::map<std::string, std::string>& add) {
        for (const auto& [key, value] : add) d[key] = value;
    }
};

} // namespace platform
