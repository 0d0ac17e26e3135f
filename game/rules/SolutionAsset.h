#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/CalendarParser.h"
#include "game/rules/Random.h"

namespace game {

// A deal: [0] the deck string, [1] the solution string.
using DealPair = std::array<std::string, 2>;

// Reads a text asset whole; none when the file cannot be read.
std::optional<std::string> ReadTextAsset(const std::string& path);

// A deal library: a text of LF-separated lines, pair k on lines 2k (deck) and 2k+1 (solution), each
// line written with a trailing CR.
class SolutionAsset {
public:
    explicit SolutionAsset(std::string_view text);

    int Count() const { return (static_cast<int>(_lines.size()) - 1) / 2; }
    // Pair k; the trailing CR of a line is dropped only when it is there. Two empty strings for a k
    // outside the library.
    DealPair GetPair(int k) const;
    // A pair drawn with equal odds; two empty strings for an empty library.
    DealPair Get(Random& random) const;
    const std::vector<std::string>& Lines() const { return _lines; }

    // The library text of the pairs: each line followed by CR LF.
    static std::string Write(const std::vector<DealPair>& pairs);

private:
    std::vector<std::string> _lines;
};

// The built-in first-game deals: three decks per draw mode, each with an Ace among its pile tops.
// Their solutions come from the built-in solutions asset (library text holding these decks).
class CData {
public:
    static constexpr int COUNT = 3;
    static std::string_view Deck(bool isOneCard, int index);

    CData() = default;
    // Takes the solution of each built-in deck from the library pairs whose deck string is that deck.
    // False (with the reason) when a built-in deck has no solution there.
    bool LoadSolutions(std::string_view libraryText, std::string* error = nullptr);
    bool HasSolutions() const;

    DealPair Get(bool isOneCard, int index) const;
    // One of the three built-in deals of the draw mode, with equal odds.
    DealPair GetData(bool isOneCard, Random& random) const;

private:
    std::array<std::string, 6> _solutions;
};

// The first-game pick of a library: a built-in deal.
inline DealPair GetWithAce(const CData& builtIn, bool isOneCardSet, Random& random) {
    return builtIn.GetData(isOneCardSet, random);
}

// The deal of a new game. The very first game of an installation is a built-in deal whatever is
// stored; afterwards a stored pair is dealt again, and an empty one is replaced by a library pick.
struct DealChoice {
    DealPair pair;
    bool drawn = false;       // a new pair was chosen: store it with the settings
    bool firstPlayed = false; // the built-in deal was taken: set and save "isFirstPlayed"
};
DealChoice ChooseDeal(bool isFirstPlayed, const DealPair& stored, const SolutionAsset& library, const CData& builtIn,
                      bool isOneCardSet, Random& random);

// Both strings of a pair parsed; the error names the first fault, and the caller deals anew then.
struct ParsedDeal {
    std::vector<Card> deck;
    std::vector<ContractCommand> solution;
    std::string error;
    bool Ok() const { return error.empty(); }
};
ParsedDeal ParseDeal(const DealPair& pair);

} // namespace game
