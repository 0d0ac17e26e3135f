#include "tools/dealgen/Deal.h"

#include <vector>

#include "game/rules/CalendarParser.h"

namespace dealgen {

// The deck string is the game's own format, so the game's parser writes and reads it.

std::string WriteDeckString(const Deal& deal) {
    std::vector<game::Card> cards;
    cards.reserve(52);
    for (int i = 0; i < 52; ++i) {
        int id = deal.ids[i];
        cards.emplace_back(id, CardRank(id), CardSuit(id), deal.open[i]);
    }
    return game::CalendarParser().GetDeckString(cards);
}

std::optional<Deal> ParseDeckString(std::string_view text) {
    game::DeckParseResult parsed = game::CalendarParser().DeckParse(text);
    if (!parsed) return std::nullopt;
    Deal deal;
    for (int i = 0; i < 52; ++i) {
        deal.ids[i] = parsed.cards[i].id;
        deal.open[i] = parsed.cards[i].isOpened;
    }
    return deal;
}

Deal WithStandardFaces(Deal deal) {
    for (int i = 0; i < 52; ++i) deal.open[i] = game::CalendarParser::IsPileTopEntry(i);
    return deal;
}

} // namespace dealgen
