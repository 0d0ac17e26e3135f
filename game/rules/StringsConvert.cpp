/*
 * Turns whole numbers into display text: padded digits, clock times, thousands groups and
 * percentages.
 */
#include "game/rules/StringsConvert.h"

namespace game {

std::string StringsConvert::DoubleDigit(int n) {
    std::string text = std::to_string(n);
    // Pads a single character only, so 7 gives "07" and 125 stays "125".
    return text.size() == 1 ? "0" + text : text;
}

std::string StringsConvert::ConvertToMinutesSeconds(int seconds) {
    std::string prefix;
    if (seconds >= 3600) {
        // Single precision on purpose: the hours and minutes are computed as floats and truncated.
        int hours = static_cast<int>(static_cast<float>(seconds) / 3600.0f);
        prefix = std::to_string(hours) + "h:";
        seconds -= hours * 3600;
    }
    // Only the rest after the hours is left here: 3725 gives "1h:", then 125 seconds, so
    // "1h:02:05".
    if (seconds < 60) return prefix + "00:" + DoubleDigit(seconds);
    int minutes = static_cast<int>(static_cast<float>(seconds) / 60.0f);
    return prefix + DoubleDigit(minutes) + ":" + DoubleDigit(seconds - 60 * minutes);
}

std::string StringsConvert::ConvertToComaFormat(int n) {
    return ComaCuter(std::to_string(n));
}

std::string StringsConvert::ComaCuter(const std::string& text) {
    if (text.size() <= 3) return text;
    // Cuts three characters off the end and recurses on the rest: "1234567" becomes "1,234,567".
    return ComaCuter(text.substr(0, text.size() - 3)) + "," + text.substr(text.size() - 3);
}

std::string StringsConvert::ConcatPersent(int n) {
    return std::to_string(n) + "%";
}

} // namespace game
