#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/dealgen/Deal.h"
#include "tools/dealgen/Solution.h"

namespace dealgen {

// Uniform integers in [0, bound) from a 64-bit Mersenne Twister, by rejection, so the sequence
// is the same with every standard library (std::uniform_int_distribution is not).
class DealRandom {
public:
    explicit DealRandom(uint64_t seed);
    uint64_t Below(uint64_t bound);

private:
    uint64_t _state[312];
    int _index;
    uint64_t Next();
};

// Deal number `index` of the series `seed`: a Fisher-Yates shuffle of the 52 cards, pile tops
// marked open.
Deal ShuffledDeal(uint64_t seed, uint64_t index);

struct DealPair {
    std::string deck;
    std::string solution;
};

// Search nodes per won deal spent on a shorter win by the tool and the benchmark: about two seconds
// of a solving thread.
inline constexpr uint64_t kShortenNodes = 4'000'000;

struct LibraryOptions {
    int drawCount = 1;
    int pairs = 1000;
    uint64_t seed = 1;
    uint64_t nodeLimit = 2'000'000;        // per deal; a node limit (not a clock) keeps the output reproducible
    int maxRecycles = 2;                   // library deals also win under Vegas scoring
    uint64_t shortenNodes = kShortenNodes; // per won deal, to look for a shorter win
    int threads = 4;
};

struct LibraryStats {
    uint64_t dealsTried = 0;
    uint64_t nodes = 0;
};

// Solves the deals of the series in index order and keeps the first `pairs` that are won within
// the budget; the result does not depend on the number of threads.
std::vector<DealPair> GenerateLibrary(const LibraryOptions& options, LibraryStats* stats = nullptr,
                                      const std::function<void(int done)>& progress = {});

// The six built-in first-game pairs: draw one 0..2, then draw three 0..2, each deck as the game
// holds it and a solution found with as few recycles as the budget allows. Empty when one of
// them is not solved.
std::vector<DealPair> SolveBuiltinDeals(uint64_t nodeLimit, uint64_t shortenNodes = kShortenNodes);

// The library text: every line ends in CR LF.
std::string WriteLibraryText(const std::vector<DealPair>& pairs);

// The pairs of a library text, read the way the game reads it (a line's trailing CR is dropped
// when it is there).
std::vector<DealPair> ReadLibraryText(const std::string& text);

} // namespace dealgen
