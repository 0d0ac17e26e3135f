/*
 * Keeps a whole number as a sign and a string of decimal digits, and converts it from and to text,
 * integers and doubles. FromDouble goes through Parse, which brings digits into the one form that
 * equality and ordering depend on: no leading zeros and no negative zero.
 */
#include "kit/utils/BigInteger.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kit {

BigInteger::BigInteger(long long value) {
    _negative = value < 0;
    // Subtracting in unsigned arithmetic is defined even for the smallest long long, whose
    // magnitude does not fit the signed type.
    unsigned long long magnitude =
        _negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    _digits = std::to_string(magnitude);
}

std::optional<BigInteger> BigInteger::Parse(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    BigInteger result;
    result._digits = std::string(text);
    // "-0" and "-000" become plain 0, since the defaulted equality compares the sign too.
    result._negative = negative && result._digits != "0";
    return result;
}

BigInteger BigInteger::FromDouble(double value) {
    if (!std::isfinite(value)) return {};
    // The largest finite double has 309 digits before the point, so it fits with its sign.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::trunc(value), std::chars_format::fixed);
    if (ec != std::errc()) return {};
    return Parse(std::string_view(buffer, static_cast<size_t>(end - buffer))).value_or(BigInteger{});
}

std::string BigInteger::ToString() const {
    return _negative ? "-" + _digits : _digits;
}

double BigInteger::ToDouble() const {
    return std::strtod(ToString().c_str(), nullptr);
}

std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
    if (a._negative != b._negative) return a._negative ? std::strong_ordering::less : std::strong_ordering::greater;
    // Without leading zeros the longer number is larger, and equal lengths sort as text.
    auto magnitude = a._digits.size() != b._digits.size() ? a._digits.size() <=> b._digits.size()
                                                          : a._digits.compare(b._digits) <=> 0;
    // Two negatives reverse the order: 12 is above 5, so -12 is below -5.
    return a._negative ? 0 <=> magnitude : magnitude;
}

} // namespace kit
