/*
 * Takes query strings apart: the text is cut at "&" and then at "=", and only then are the pieces
 * percent-decoded into a map.
 */
#include "kit/net/UrlUtils.h"

#include "engine/core/Log.h"

#include <vector>

namespace kit {
namespace {

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, which the decoder uses as
// its validity test.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps empty parts, so "a&&b" gives three and an empty text gives one. The parts are views into
// the text and are valid only as long as it is.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

} // namespace

std::string UrlUtils::UnescapeDataString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test keeps both digits inside the text. "%41" gives 4 * 16 + 1 = 65, the
        // letter A. Decoded output is not scanned again, so "%2541" becomes "%41" and not "A".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> UrlUtils::ParseQueryString(std::string_view query) {
    std::map<std::string, std::string> result;
    if (query.empty()) return result;
    if (query.front() == '?') query.remove_prefix(1);
    for (std::string_view part : Split(query, '&')) {
        // Splitting before decoding lets escaped separators survive inside a value: "a=x%26y"
        // gives "x&y". A part such as "a=b=c" has three pieces and is skipped.
        const auto pieces = Split(part, '=');
        if (pieces.size() != 2) {
            engine::Log::Error("[UrlUtils][ParseQueryString] Skipping malformed query pair: " + std::string(part));
            continue;
        }
        result[UnescapeDataString(pieces[0])] = UnescapeDataString(pieces[1]);
    }
    return result;
}

} // namespace kit
