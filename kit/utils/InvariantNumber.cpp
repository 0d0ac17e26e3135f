/*
 * Formats and parses numbers with to_chars and from_chars, which ignore the locale. The public
 * functions only choose the type for the two templates, so integers and floating-point values
 * follow the same rules for space, sign and leftover text.
 */
#include "kit/utils/InvariantNumber.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace kit::InvariantNumber {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

template <class T>
std::optional<T> Parse(std::string_view text) {
    std::string_view s = Trim(text);
    // from_chars takes a minus but no plus, so the plus is removed here. The check after it
    // refuses "+-5", which would otherwise read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used: "12a" is refused, as is "1.5" for an integer. Values out of
    // range fail through ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars also reads "inf" and "nan", which are refused here.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

template <class T>
std::string Format(T value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

} // namespace

std::string FormatDouble(double value) {
    return Format(value);
}
std::string FormatFloat(float value) {
    return Format(value);
}
std::optional<double> ParseDouble(std::string_view text) {
    return Parse<double>(text);
}
std::optional<float> ParseFloat(std::string_view text) {
    return Parse<float>(text);
}
std::optional<int> ParseInt(std::string_view text) {
    return Parse<int>(text);
}
std::optional<std::int64_t> ParseInt64(std::string_view text) {
    return Parse<std::int64_t>(text);
}

} // namespace kit::InvariantNumber
