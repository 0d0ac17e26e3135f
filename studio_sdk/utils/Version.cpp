/*
 * Parses version text into four numbers and a beta flag, and orders versions. Text comparison goes
 * through FromString, which settles blank and dotless text itself and leaves dotted text to the
 * constructor. Compare and the comparable text use the same field order, and both rank a beta
 * after the plain version with equal numbers.
 */
#include "studio_sdk/utils/Version.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"

namespace norrel {

namespace {

// Returns at least one piece, even for empty text, so the constructor can read dash[0]. The pieces
// are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

bool ParseInt(std::string_view text, int& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // from_chars accepts no leading plus, so it is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used: "3a" fails, as does an overflowing number, and out keeps its
    // value.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return false;
    out = value;
    return true;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

} // namespace

Version::Version(std::string_view ver) : Version() {
    auto dash = Split(ver, '-');
    if (dash.size() > 1) {
        std::string second(dash[1]);
        std::transform(second.begin(), second.end(), second.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        isBeta = second == "beta";
    }
    auto pieces = Split(dash[0], '.');
    int* parts[] = {&major, &minor, &patch, &build};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i < 4) {
            // A piece that fails to parse leaves the value set by the delegated constructor.
            ParseInt(pieces[i], *parts[i]);
        } else {
            engine::Log::Info("Version is not standard: " + std::string(ver));
        }
    }
}

std::string Version::ToString() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "." +
           std::to_string(build) + (isBeta ? "-beta" : "");
}

std::string Version::ToStringComparable() const {
    std::string text;
    for (int part : {major, minor, patch, build}) {
        char piece[16];
        // Ten digits hold the largest int, so text order follows number order: 0000000009 sorts
        // before 0000000010.
        std::snprintf(piece, sizeof piece, "%010u", static_cast<unsigned>(std::max(part, 0)));
        text += piece;
    }
    return text + (isBeta ? "00b" : "000");
}

// Returns 1 when second is higher and -1 when first is: major 1 against 2 gives 1.
int Version::Compare(const Version& first, const Version& second) {
    const int a[] = {first.major, first.minor, first.patch, first.build};
    const int b[] = {second.major, second.minor, second.patch, second.build};
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? 1 : -1;
    if (first.isBeta != second.isBeta) return second.isBeta ? 1 : -1;
    return 0;
}

int Version::Compare(std::string_view first, std::string_view second) {
    return Compare(FromString(first), FromString(second));
}

Version Version::FromString(std::string_view v) {
    if (v.empty() || IsBlank(v)) {
        engine::Log::Info("Version string is invalid - It's empty!");
        return Version(0, 0, 1, 0, false);
    }
    if (v.find('.') != std::string_view::npos) return Version(v);
    engine::Log::Info("Version string is from a single number: " + std::string(v));
    int number = 0;
    if (!ParseInt(v, number)) number = 0;
    // "7" becomes 1, 0, 7, 0; text that is no number puts 0 in the third place.
    return Version(1, 0, number, 0, false);
}

} // namespace norrel
