#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kit {

class UrlUtils {
public:
    // "?a=1&b=x%20y" -> {a: 1, b: "x y"}. A leading "?" is dropped; a later key replaces an earlier
    // one; a part that is not exactly key=value is reported on the console and skipped.
    static std::map<std::string, std::string> ParseQueryString(std::string_view query);
    // Percent-decoding of URI data ("+" stays "+"); a "%" not followed by two hex digits stays.
    static std::string UnescapeDataString(std::string_view text);
};

} // namespace kit
