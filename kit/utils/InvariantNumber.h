#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Numbers as text in the invariant culture: a point as the decimal mark, no group separators,
// whatever the device's language. Parsing allows white space around the number and a sign.
namespace InvariantNumber {

std::string FormatDouble(double value); // shortest text that reads back to the same double
std::string FormatFloat(float value);   // shortest text that reads back to the same float
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

} // namespace InvariantNumber

} // namespace kit
