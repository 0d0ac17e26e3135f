#pragma once

#include <string>

namespace game {

// Small text forms of the result windows and the statistics screen.
class StringsConvert {
public:
    static std::string DoubleDigit(int n);
    static std::string ConvertToMinutesSeconds(int seconds);
    static std::string ConvertToComaFormat(int n);
    static std::string ComaCuter(const std::string& text);
    static std::string ConcatPersent(int n);
};

} // namespace game
