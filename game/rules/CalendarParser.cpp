/*
 * Turns deals and solutions into text and back, and makes up random deals. Both parsers split on
 * '*' and then on ':', check each entry, and stop at the first fault with a message that counts
 * entries from 1. The writers build the same forms from cards, ids or steps. Generate works on
 * finished card strings throughout, so a card's face is changed by editing its text. The parser
 * holds no state; randomness comes from the objects passed in.
 */
#include "game/rules/CalendarParser.h"

#include <array>
#include <charconv>

namespace game {

namespace {

// Gives one part more than there are separators, so empty text yields a single empty part and a
// trailing separator adds an empty one. The parts are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The plus sign is removed first because from_chars does not accept one. Requiring ptr to reach
// the end rejects text such as "12x", and a number too large for int fails through ec. After a
// failure value may already be overwritten, so callers must not use it.
bool ParseInt(std::string_view text, int& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

// Starting at -1 turns the running card count into a 0-based index: -1 + 1 = 0, 0 + 2 = 2, 2 + 3 =
// 5. Stock entries, from 28 on, match no top.
bool CalendarParser::IsPileTopEntry(int index) {
    // Piles of 1 to 7 cards: the tops are entries 0, 2, 5, 9, 14, 20, 27.
    int top = -1;
    for (int size = 1; size <= 7; ++size) {
        top += size;
        if (index == top) return true;
    }
    return false;
}

// Cards gather in a local list that moves into the result only after the last entry passes, so a
// failed parse returns none. In the open field only "1" means face up; other text counts as face
// down and is no error.
DeckParseResult CalendarParser::DeckParse(std::string_view deck) const {
    DeckParseResult result;
    std::vector<std::string_view> entries = Split(deck, '*');
    if (entries.size() != DECK_SIZE) {
        result.error = "deck string holds " + std::to_string(entries.size()) + " entries, not 52";
        return result;
    }
    std::array<bool, 53> seen{};
    std::vector<Card> cards;
    cards.reserve(DECK_SIZE);
    for (size_t k = 0; k < entries.size(); ++k) {
        const std::string where = "entry " + std::to_string(k + 1) + " " + Quote(entries[k]) + ": ";
        std::vector<std::string_view> fields = Split(entries[k], ':');
        if (fields.size() != 4) {
            result.error = where + "needs the four fields id:rank:suit:open";
            return result;
        }
        int id = 0, rank = 0, suit = 0;
        if (!ParseInt(fields[0], id) || !ParseInt(fields[1], rank) || !ParseInt(fields[2], suit)) {
            result.error = where + "id, rank and suit must be decimal integers";
            return result;
        }
        if (rank < 1 || rank > 13 || suit < 0 || suit > 3) {
            result.error = where + "rank or suit out of range";
            return result;
        }
        // Rank 5 of suit 2 must carry id 5 + 13 * 2 = 31. Together with the range check this holds
        // id to 1 to 52, which the index into seen relies on; slot 0 stays unused.
        if (id != CardId(rank, suit)) {
            result.error = where + "id disagrees with its rank and suit";
            return result;
        }
        if (seen[id]) {
            result.error = where + "duplicate card";
            return result;
        }
        seen[id] = true;
        cards.emplace_back(id, rank, suit, fields[3] == "1");
    }
    result.cards = std::move(cards);
    return result;
}

// Empty text is an error, not an empty solution, because Split still returns one entry and that
// entry lacks its three fields.
SolutionParseResult CalendarParser::SolutionCommandsParse(std::string_view commands) const {
    SolutionParseResult result;
    std::vector<std::string_view> entries = Split(commands, '*');
    std::vector<ContractCommand> steps;
    steps.reserve(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        std::vector<std::string_view> fields = Split(entries[k], ':');
        int action = 0, from = 0, to = 0;
        if (fields.size() != 3 || !ParseInt(fields[0], action) || !ParseInt(fields[1], from) ||
            !ParseInt(fields[2], to)) {
            result.error = "step " + std::to_string(k + 1) + " " + Quote(entries[k]) +
                           ": needs three decimal integers action:idFrom:idTo";
            return result;
        }
        steps.emplace_back(static_cast<ContractCommand::State>(action), from, to);
    }
    result.commands = std::move(steps);
    return result;
}

std::string CalendarParser::GetCardString(int rank, int suit, int isOpen) const {
    return std::to_string(CardId(rank, suit)) + ":" + std::to_string(rank) + ":" + std::to_string(suit) + ":" +
           std::to_string(isOpen);
}

// Replaces just the last character, so it relies on an open field one character long. Empty text
// comes back unchanged.
std::string CalendarParser::CardStringSetOpen(std::string_view card, bool isOpen) const {
    std::string text(card);
    const std::string_view wanted = isOpen ? ":1" : ":0";
    if (text.size() >= 2 && std::string_view(text).substr(text.size() - 2) == wanted) return text;
    if (text.empty()) return text;
    text.back() = isOpen ? '1' : '0';
    return text;
}

std::string CalendarParser::GetDeckString(const std::vector<Card>& cards) const {
    std::string text;
    for (const Card& card : cards) {
        if (!text.empty()) text += '*';
        text += std::to_string(card.id) + ":" + std::to_string(card.rank) + ":" + std::to_string(card.suit) + ":" +
                (card.isOpened ? "1" : "0");
    }
    return text;
}

// The face comes from the position in the order, not from a card. Id 31 gives suit 30 / 13 = 2 and
// rank 31 - 26 = 5, so at entry 5, a pile top, it is written "31:5:2:1".
std::string CalendarParser::GetDeckStringOfOrder(const std::vector<int>& dealOrder) const {
    std::string text;
    for (size_t k = 0; k < dealOrder.size(); ++k) {
        if (k > 0) text += '*';
        int id = dealOrder[k];
        text += GetCardString(RankOfId(id), SuitOfId(id), IsPileTopEntry(static_cast<int>(k)) ? 1 : 0);
    }
    return text;
}

std::string CalendarParser::GetCommandString(const ContractCommand& command) const {
    return std::to_string(static_cast<int>(command.action)) + ":" + std::to_string(command.idFrom) + ":" +
           std::to_string(command.idTo);
}

std::string CalendarParser::GetSolutionString(const std::vector<ContractCommand>& commands) const {
    std::string text;
    for (size_t k = 0; k < commands.size(); ++k) {
        if (k > 0) text += '*';
        text += GetCommandString(commands[k]);
    }
    return text;
}

// Merges the four suits, each from king down to ace, into one stack by random choice of suit, then
// draws 28 entries at random into random piles and shuffles the other 24 as the stock. The result
// depends on the order of the calls to random, so adding or moving one changes the deal a given
// random sequence produces.
std::string CalendarParser::Generate(Random& random, ListRandomize& shuffler, const LogSink& console) const {
    auto log = [&](const std::string& line) {
        if (console) console(line);
    };
    std::vector<std::vector<std::string>> piles;
    for (int k = 0; k < 7; ++k) {
        piles.emplace_back(static_cast<size_t>(k + 1));
        log("deck" + std::to_string(k) + " = " + std::to_string(k + 1));
    }
    std::array<std::vector<std::string>, 4> suits;
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 13; rank >= 1; --rank) suits[suit].push_back(GetCardString(rank, suit, 0));
    }
    std::vector<std::string> stack;
    while (stack.size() < 52) {
        // An empty suit passes its turn to the next one. The search ends because a stack below 52
        // means some suit still has cards; the search for a pile below ends likewise, as 28 cards
        // exactly fill the 28 slots.
        int suit = random.Next(0, 3);
        while (suits[suit].empty()) suit = (suit + 1) % 4;
        stack.push_back(suits[suit].front());
        suits[suit].erase(suits[suit].begin());
    }
    log("Stack = " + std::to_string(stack.size()));
    std::vector<size_t> filled(7, 0);
    int placed = 0;
    while (placed < TABLEAU_CARDS) {
        int index = stack.size() > 1 ? random.Next(0, static_cast<int>(stack.size()) - 1) : 0;
        std::string entry = stack[index];
        stack.erase(stack.begin() + index);
        int pile = random.Next(0, 6);
        while (filled[pile] >= piles[pile].size()) pile = (pile + 1) % 7;
        log(entry + " to deck " + std::to_string(pile) + " id " + std::to_string(filled[pile]));
        piles[pile][filled[pile]++] = entry;
        ++placed;
    }
    shuffler.Shuffle(stack);
    log("hand=" + std::to_string(stack.size()));
    std::string text;
    for (int k = 0; k < 7; ++k) {
        // Slots fill from 0 up, so the back entry is the pile's top card, the only one turned face
        // up.
        piles[k].back() = CardStringSetOpen(piles[k].back(), true);
        for (size_t slot = 0; slot < piles[k].size(); ++slot) {
            log(std::to_string(k) + "_" + std::to_string(slot) + " = " + piles[k][slot]);
            text += piles[k][slot] + "*";
        }
    }
    for (const std::string& entry : stack) text += entry + "*";
    // Drops the separator after the last entry; left in, it would make DeckParse count 53 entries.
    text.pop_back();
    return text;
}

} // namespace game
