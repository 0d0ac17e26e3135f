#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/Card.h"
#include "game/rules/Random.h"

namespace game {

using LogSink = std::function<void(const std::string&)>;

struct DeckParseResult {
    std::vector<Card> cards;
    std::string error; // empty when the deck string is sound
    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
};

struct SolutionParseResult {
    std::vector<ContractCommand> commands;
    std::string error;
    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
};

// Text forms of a deal. A deck string is 52 entries "id:rank:suit:open" joined by '*' (the tableau
// piles 1 to 7 bottom to top, then the stock in draw order); a solution string is entries
// "action:idFrom:idTo" joined by '*'.
class CalendarParser {
public:
    static constexpr int DECK_SIZE = 52;
    static constexpr int TABLEAU_CARDS = 28;

    // Every fault of the text (malformed entry, wrong count, duplicate card, id that disagrees with its
    // rank and suit) comes back as an error; no card list is given then.
    DeckParseResult DeckParse(std::string_view deck) const;
    // Codes outside 0 to 6 are taken as written (the replay skips them).
    SolutionParseResult SolutionCommandsParse(std::string_view commands) const;

    std::string GetCardString(int rank, int suit, int isOpen) const;
    std::string CardStringSetOpen(std::string_view card, bool isOpen) const;
    // Writers: a deck with the faces the cards carry; a deck in deal order with the seven pile tops
    // marked open; one step; a whole solution.
    std::string GetDeckString(const std::vector<Card>& cards) const;
    std::string GetDeckStringOfOrder(const std::vector<int>& dealOrder) const;
    std::string GetCommandString(const ContractCommand& command) const;
    std::string GetSolutionString(const std::vector<ContractCommand>& commands) const;

    // A random deck string (no solution). Progress lines go to console when given.
    std::string Generate(Random& random, ListRandomize& shuffler = ListRandomize::Shared(),
                         const LogSink& console = {}) const;

    // True for the entry index (0-based) of a pile's top card.
    static bool IsPileTopEntry(int index);
};

} // namespace game
