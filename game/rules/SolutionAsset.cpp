/*
 * Supplies the deck and solution strings of a new game and turns them into cards and commands. A
 * library text is split into lines once, and pairs are taken from those lines on request. The
 * built-in decks are compiled in without solutions, so LoadSolutions must find these in a library
 * text before CData can give out complete deals. ChooseDeal picks between a built-in deal, the
 * stored pair and the library, and ParseDeal parses the pair it is given. An index out of range
 * gives empty strings, not an error.
 */
#include "game/rules/SolutionAsset.h"

#include <fstream>
#include <sstream>

namespace game {

namespace {

// Cards are separated by '*', and the first number of a card is 13 times the third plus the
// second: 19:6:1 is 13 * 1 + 6. The last number is 1 on cards 1, 3, 6, 10, 15, 21 and 28, the tops
// of piles of one to seven cards. LoadSolutions compares these strings character by character, so
// an edited deck no longer finds its solution.
constexpr std::array<std::string_view, 3> kDrawOne = {
    "19:6:1:1*44:5:3:0*40:1:3:1*4:4:0:0*42:3:3:0*49:10:3:1*3:3:0:0*6:6:0:0*37:11:2:0*16:3:1:1*12:12:0:0*52:13:3:0*7:7:0:0*11:11:0:0*51:12:3:1*38:12:2:0*43:4:3:0*13:13:0:0*23:10:1:0*46:7:3:0*45:6:3:1*8:8:0:0*18:5:1:0*10:10:0:0*5:5:0:0*41:2:3:0*36:10:2:0*17:4:1:1*31:5:2:0*50:11:3:0*48:9:3:0*39:13:2:0*9:9:0:0*33:7:2:0*14:1:1:0*30:4:2:0*1:1:0:0*47:8:3:0*20:7:1:0*24:11:1:0*26:13:1:0*25:12:1:0*27:1:2:0*21:8:1:0*32:6:2:0*22:9:1:0*15:2:1:0*34:8:2:0*29:3:2:0*2:2:0:0*28:2:2:0*35:9:2:0",
    "34:8:2:1*28:2:2:0*41:2:3:1*12:12:0:0*11:11:0:0*40:1:3:1*9:9:0:0*5:5:0:0*30:4:2:0*48:9:3:1*18:5:1:0*31:5:2:0*43:4:3:0*4:4:0:0*3:3:0:1*36:10:2:0*45:6:3:0*25:12:1:0*19:6:1:0*50:11:3:0*22:9:1:1*35:9:2:0*47:8:3:0*23:10:1:0*32:6:2:0*33:7:2:0*39:13:2:0*16:3:1:1*26:13:1:0*2:2:0:0*6:6:0:0*17:4:1:0*24:11:1:0*20:7:1:0*52:13:3:0*51:12:3:0*42:3:3:0*38:12:2:0*21:8:1:0*8:8:0:0*10:10:0:0*13:13:0:0*1:1:0:0*49:10:3:0*14:1:1:0*46:7:3:0*15:2:1:0*7:7:0:0*27:1:2:0*37:11:2:0*44:5:3:0*29:3:2:0",
    "28:2:2:1*14:1:1:0*31:5:2:1*43:4:3:0*37:11:2:0*32:6:2:1*33:7:2:0*5:5:0:0*36:10:2:0*41:2:3:1*6:6:0:0*27:1:2:0*22:9:1:0*13:13:0:0*45:6:3:1*20:7:1:0*29:3:2:0*19:6:1:0*18:5:1:0*16:3:1:0*1:1:0:1*15:2:1:0*49:10:3:0*25:12:1:0*11:11:0:0*9:9:0:0*42:3:3:0*52:13:3:1*2:2:0:0*38:12:2:0*10:10:0:0*24:11:1:0*46:7:3:0*4:4:0:0*7:7:0:0*26:13:1:0*8:8:0:0*21:8:1:0*39:13:2:0*23:10:1:0*48:9:3:0*34:8:2:0*12:12:0:0*47:8:3:0*3:3:0:0*30:4:2:0*44:5:3:0*35:9:2:0*51:12:3:0*50:11:3:0*17:4:1:0*40:1:3:0",
};
// Same layout as the draw-one decks; their solutions take slots 3 to 5 of the solution array.
constexpr std::array<std::string_view, 3> kDrawThree = {
    "33:7:2:1*29:3:2:0*41:2:3:1*45:6:3:0*37:11:2:0*23:10:1:1*46:7:3:0*22:9:1:0*2:2:0:0*32:6:2:1*21:8:1:0*51:12:3:0*5:5:0:0*14:1:1:0*1:1:0:1*44:5:3:0*19:6:1:0*49:10:3:0*30:4:2:0*24:11:1:0*39:13:2:1*10:10:0:0*4:4:0:0*50:11:3:0*31:5:2:0*16:3:1:0*26:13:1:0*20:7:1:1*38:12:2:0*8:8:0:0*48:9:3:0*52:13:3:0*9:9:0:0*11:11:0:0*35:9:2:0*36:10:2:0*47:8:3:0*13:13:0:0*12:12:0:0*42:3:3:0*27:1:2:0*34:8:2:0*43:4:3:0*7:7:0:0*28:2:2:0*15:2:1:0*18:5:1:0*17:4:1:0*6:6:0:0*25:12:1:0*3:3:0:0*40:1:3:0",
    "52:13:3:1*49:10:3:0*14:1:1:1*23:10:1:0*22:9:1:0*27:1:2:1*20:7:1:0*12:12:0:0*44:5:3:0*43:4:3:1*47:8:3:0*36:10:2:0*18:5:1:0*34:8:2:0*5:5:0:1*6:6:0:0*48:9:3:0*16:3:1:0*15:2:1:0*28:2:2:0*4:4:0:1*8:8:0:0*9:9:0:0*19:6:1:0*31:5:2:0*13:13:0:0*41:2:3:0*32:6:2:1*10:10:0:0*33:7:2:0*42:3:3:0*35:9:2:0*17:4:1:0*7:7:0:0*2:2:0:0*11:11:0:0*39:13:2:0*37:11:2:0*38:12:2:0*50:11:3:0*24:11:1:0*30:4:2:0*40:1:3:0*51:12:3:0*45:6:3:0*25:12:1:0*21:8:1:0*1:1:0:0*46:7:3:0*3:3:0:0*29:3:2:0*26:13:1:0",
    "23:10:1:1*44:5:3:0*3:3:0:1*50:11:3:0*49:10:3:0*25:12:1:1*2:2:0:0*28:2:2:0*9:9:0:0*40:1:3:1*8:8:0:0*12:12:0:0*38:12:2:0*14:1:1:0*24:11:1:1*20:7:1:0*36:10:2:0*45:6:3:0*17:4:1:0*32:6:2:0*27:1:2:1*33:7:2:0*48:9:3:0*34:8:2:0*5:5:0:0*52:13:3:0*7:7:0:0*42:3:3:1*22:9:1:0*6:6:0:0*43:4:3:0*13:13:0:0*39:13:2:0*18:5:1:0*19:6:1:0*41:2:3:0*21:8:1:0*46:7:3:0*29:3:2:0*31:5:2:0*1:1:0:0*11:11:0:0*16:3:1:0*37:11:2:0*47:8:3:0*4:4:0:0*10:10:0:0*15:2:1:0*26:13:1:0*30:4:2:0*51:12:3:0*35:9:2:0",
};

// Lines are split at LF alone, so a CR LF text leaves a CR on each line. With the CR kept, no deck
// would equal its built-in string in LoadSolutions.
std::string WithoutTrailingCr(const std::string& line) {
    if (!line.empty() && line.back() == '\r') return line.substr(0, line.size() - 1);
    return line;
}

} // namespace

std::optional<std::string> ReadTextAsset(const std::string& path) {
    // Binary mode keeps the CR LF pairs as they are in the file on every platform.
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail state of text only, so the result is an
    // empty string, not nullopt.
    text << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return text.str();
}

// Copies the lines, so the text need not outlive the object.
SolutionAsset::SolutionAsset(std::string_view text) {
    size_t start = 0;
    while (true) {
        size_t at = text.find('\n', start);
        if (at == std::string_view::npos) {
            // The rest after the last LF is stored even when empty. "A\r\nB\r\n" gives "A\r",
            // "B\r" and "", and Count is (3 - 1) / 2 = 1. Count relies on this closing entry, so a
            // library text must end with a line break for its last pair to count.
            _lines.emplace_back(text.substr(start));
            break;
        }
        _lines.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

DealPair SolutionAsset::GetPair(int k) const {
    if (k < 0 || k >= Count()) return {};
    return {WithoutTrailingCr(_lines[2 * k]), WithoutTrailingCr(_lines[2 * k + 1])};
}

std::string SolutionAsset::Write(const std::vector<DealPair>& pairs) {
    std::string text;
    // The break after the last line gives the closing empty entry that Count expects when the text
    // is read back.
    for (const DealPair& pair : pairs) text += pair[0] + "\r\n" + pair[1] + "\r\n";
    return text;
}

DealPair SolutionAsset::Get(Random& random) const {
    // With a Count of 0, GetPair refuses any index, so an empty library gives an empty pair
    // whatever number is drawn.
    return GetPair(random.Next(0, Count()));
}

std::string_view CData::Deck(bool isOneCard, int index) {
    if (index < 0 || index >= COUNT) return {};
    // The view points into the constant tables and stays valid for the whole run.
    return isOneCard ? kDrawOne[index] : kDrawThree[index];
}

bool CData::LoadSolutions(std::string_view libraryText, std::string* error) {
    SolutionAsset library(libraryText);
    // Results are gathered here and moved to the member only when all six are found, so a failed
    // load keeps the earlier solutions.
    std::array<std::string, 6> found;
    for (int k = 0; k < library.Count(); ++k) {
        DealPair pair = library.GetPair(k);
        for (int slot = 0; slot < 6; ++slot) {
            // Slots 0 to 2 are the draw-one decks and 3 to 5 the draw-three decks: slot 4 is
            // Deck(false, 1). The first matching pair with a non-empty solution wins; one with an
            // empty solution leaves the slot open for a later match.
            if (found[slot].empty() && pair[0] == Deck(slot < COUNT, slot % COUNT)) found[slot] = pair[1];
        }
    }
    for (int slot = 0; slot < 6; ++slot) {
        if (found[slot].empty()) {
            if (error) {
                *error = std::string("no solution for the built-in draw-") + (slot < COUNT ? "one" : "three") +
                         " deck " + std::to_string(slot % COUNT);
            }
            return false;
        }
    }
    _solutions = std::move(found);
    return true;
}

// A new CData holds six empty strings, so this is false until a load succeeds.
bool CData::HasSolutions() const {
    for (const std::string& solution : _solutions) {
        if (solution.empty()) return false;
    }
    return true;
}

DealPair CData::Get(bool isOneCard, int index) const {
    if (index < 0 || index >= COUNT) return {};
    // Uses the slot order of LoadSolutions: draw three, index 1 reads slot 3 + 1 = 4. Before a
    // load the deck is returned with an empty solution.
    return {std::string(Deck(isOneCard, index)), _solutions[(isOneCard ? 0 : COUNT) + index]};
}

DealPair CData::GetData(bool isOneCard, Random& random) const {
    return Get(isOneCard, random.Next(0, COUNT));
}

DealChoice ChooseDeal(bool isFirstPlayed, const DealPair& stored, const SolutionAsset& library, const CData& builtIn,
                      bool isOneCardSet, Random& random) {
    DealChoice choice;
    // isFirstPlayed is false until the first game has been dealt, and that case overrides a stored
    // pair.
    if (stored[0].empty() || !isFirstPlayed) {
        choice.drawn = true;
        if (!isFirstPlayed) {
            choice.pair = GetWithAce(builtIn, isOneCardSet, random);
            choice.firstPlayed = true;
        } else {
            // The draw mode plays no part here, and an empty library gives an empty pair with
            // drawn still set.
            choice.pair = library.Get(random);
        }
    } else {
        choice.pair = stored;
    }
    return choice;
}

ParsedDeal ParseDeal(const DealPair& pair) {
    ParsedDeal parsed;
    CalendarParser parser;
    DeckParseResult deck = parser.DeckParse(pair[0]);
    if (!deck) {
        // The prefix keeps the error non-empty, which is what Ok() tests.
        parsed.error = "deck: " + deck.error;
        return parsed;
    }
    SolutionParseResult solution = parser.SolutionCommandsParse(pair[1]);
    if (!solution) {
        parsed.error = "solution: " + solution.error;
        return parsed;
    }
    // Both strings have parsed by now, so a failed result never carries half a deal.
    parsed.deck = std::move(deck.cards);
    parsed.solution = std::move(solution.commands);
    return parsed;
}

} // namespace game
