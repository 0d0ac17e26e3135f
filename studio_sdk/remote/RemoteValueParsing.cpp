/*
 * Turns configuration text into typed values; text that does not match in full comes back as
 * nullopt, so callers choose their own fallback. The number parsers trim white space, drop one
 * plus sign, hand the rest to from_chars and check that it consumed everything. The boolean
 * parsers compare lower-cased text with fixed words. No state is kept between calls.
 */
#include "studio_sdk/remote/RemoteValueParsing.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace norrel {

namespace {

// The cast matters: std::isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Drops one leading '+' (from_chars takes only '-'); a sign followed by another sign fails later.
std::string_view DropPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}

} // namespace

std::optional<int> ParseInvariantInt(std::string_view text) {
    std::string_view body = DropPlus(Trim(text));
    if (body.empty() || body.front() == '+') return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // The pointer check rejects a mere numeric prefix, such as "12abc", where from_chars stops
    // after the 2; "2147483648" fails through ec instead.
    if (ec != std::errc() || ptr != body.data() + body.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseInvariantFloat(std::string_view text) {
    std::string_view body = DropPlus(Trim(text));
    if (body.empty() || body.front() == '+' || (body.front() == '-' && body.size() > 1 && body[1] == '+'))
        return std::nullopt;
    // from_chars would also accept "inf" and "nan"; this filter turns them away first.
    for (char c : body)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != body.data() + body.size()) return std::nullopt;
    // 1e39 fits a double but not a float, so it becomes infinite here and is refused.
    float narrowed = static_cast<float>(value);
    if (!std::isfinite(narrowed)) return std::nullopt;
    return narrowed;
}

std::optional<bool> ParseOverrideBool(std::string_view text) {
    std::string lower = Lower(Trim(text));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

std::optional<bool> ParseRemoteBool(std::string_view text) {
    // No trimming here: " on" gives nullopt, while empty text counts as false.
    std::string lower = Lower(text);
    if (lower == "1" || lower == "true" || lower == "t" || lower == "yes" || lower == "y" || lower == "on") return true;
    if (lower == "0" || lower == "false" || lower == "f" || lower == "no" || lower == "n" || lower == "off" ||
        lower.empty())
        return false;
    return std::nullopt;
}

} // namespace norrel
