#include "tools/dealgen/Deal.h"

#include <charconv>
#include <vector>

namespace dealgen {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::string WriteDeckString(const Deal& deal) {
    std::string out;
    out.reserve(52 * 10);
    for (int i = 0; i < 52; ++i) {
        int id = deal.ids[i];
        if (i > 0) out += '*';
        out += std::to_string(id);
        out += ':';
        out += std::to_string(CardRank(id));
        out += ':';
        out += std::to_string(CardSuit(id));
        out += deal.open[i] ? ":1" : ":0";
    }
    return out;
}

std::optional<Deal> ParseDeckString(std::string_view text) {
    auto entries = Split(text, '*');
    if (entries.size() != 52) return std::nullopt;
    Deal deal;
    std::array<bool, 53> seen{};
    for (int i = 0; i < 52; ++i) {
        auto fields = Split(entries[i], ':');
        if (fields.size() != 4) return std::nullopt;
        auto id = ParseInt(fields[0]);
        auto rank = ParseInt(fields[1]);
        auto suit = ParseInt(fields[2]);
        if (!id || !rank || !suit) return std::nullopt;
        if (*id < 1 || *id > 52 || seen[*id]) return std::nullopt;
        if (CardRank(*id) != *rank || CardSuit(*id) != *suit) return std::nullopt;
        seen[*id] = true;
        deal.ids[i] = *id;
        deal.open[i] = fields[3] == "1";
    }
    return deal;
}

Deal WithStandardFaces(Deal deal) {
    for (int i = 0; i < 52; ++i) deal.open[i] = IsPileTopIndex(i);
    return deal;
}

}  // namespace dealgen
