#pragma once

// The text rules of the remote game configuration: integers and floats in the invariant form, the
// two boolean readings (an override's "true"/"false", and the remote service's wider set).

#include <optional>
#include <string_view>

namespace norrel {

// A decimal 32-bit integer with an optional sign; surrounding white space allowed.
std::optional<int> ParseInvariantInt(std::string_view text);
// A finite float with an optional sign, "." as decimal point and an optional exponent; surrounding
// white space allowed; a "," fails.
std::optional<float> ParseInvariantFloat(std::string_view text);
// "true" or "false" in any letter case, surrounding white space allowed.
std::optional<bool> ParseOverrideBool(std::string_view text);
// "1", "true", "t", "yes", "y", "on" and "0", "false", "f", "no", "n", "off", "" in any letter case.
std::optional<bool> ParseRemoteBool(std::string_view text);

} // namespace norrel
