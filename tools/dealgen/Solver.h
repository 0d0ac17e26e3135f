#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/dealgen/Deal.h"
#include "tools/dealgen/Solution.h"

namespace dealgen {

struct SolverOptions {
    int drawCount = 1;           // 1 or 3
    int maxRecycles = -1;        // recycles of the stock allowed; -1 for any number
    uint64_t nodeLimit = 0;      // 0: no limit; a node limit keeps results reproducible
    double timeLimitSeconds = 0; // 0: no limit; CPU time of the solving thread, as the times below
    // After a win, this many more nodes look for a win in fewer steps (0: none).
    uint64_t shortenNodes = 0;
    // Then a quarter of this many nodes re-solve stretches of the best win between two positions
    // along it, and all of them those of a first win with fewer recycles, when the best win
    // recycles twice or more; -1: a quarter of shortenNodes.
    int64_t windowNodes = -1;
    // Before those, an A* search of this many nodes ordered by the sure bound alone: when it ends
    // within them, the best win is the shortest within the shortening's moves and the first win's
    // recycles, and the stretches, the first win with fewer recycles and the rollout are left out
    // (0: none; the passes reach the shortest win mostly, and its proof often takes longer).
    uint64_t exactNodes = 0;
    // Last, this many nodes judge the moves along the best win by whole wins through each (a
    // rollout: see the README); -1: as many as shortenNodes, 0: none.
    int64_t rolloutNodes = -1;
    // False: only the search whose end proves a deal lost (to test its move set on its own).
    bool fastSearch = true;
    // Positions the dead-end check (IsDeadEnd) proves lost are not searched.
    bool deadEnds = true;
    // Drawing more with a time budget: a search drawing one first tries to prove the whole deal
    // lost. False: it only answers for the proof's positions (to test those answers on their own).
    bool drawingOneFirst = true;
    // Drawing more with a time budget: the nodes of the search drawing one that the proof's search
    // gives a question about one of its positions; below a position whose question was cut, four
    // times as many, up to 64 times (see the README).
    uint64_t askDrawingOneNodes = 8'000;
};

enum class SolveStatus {
    Solved,
    Unsolvable, // every position reachable under the full rules was searched
    OutOfBudget,
    InvalidPosition, // a position given from outside does not hold the 52 cards in a legal layout
};

// A position in play, to solve from the middle of a game.
struct Position {
    std::array<std::vector<int>, 7> piles; // card ids, bottom first
    std::array<int, 7> faceDown{};         // face-down cards at the bottom of each pile
    std::array<int, 4> foundation{};       // cards home per suit (the suit of the ids)
    std::vector<int> talon;                // stock and waste cards in draw order
    int waste = 0;                         // talon[0..waste) are turned, talon[waste - 1] is the top
};

// The position a deal starts from.
Position DealtPosition(const Deal& deal);

// True when the position holds each of the 52 cards once (the foundations hold their suit from
// the Ace up), fits the solver's limits and every pile's face-up cards form a run.
bool IsValidPosition(const Position& position);

// True when a card on the tableau can never leave the card it lies on, or a talon card never
// leaves the talon, whatever is played, so no win exists: an optimistic relaxation of the rules,
// with no search. Drawing `drawCount` cards, with or without a recycle left (drawing one with a
// recycle left reaches every talon card). False for invalid positions.
bool IsDeadEnd(const Position& position, int drawCount = 1, bool recycleAllowed = true);

// Drawing `drawCount` cards (more than one) with any number of recycles, from a talon of `length`
// cards: true when the draws can bring to the waste top every talon position from a waste of
// `waste` cards that they can bring there from one of `other`, and more. Taking a talon card
// leaves the same position whatever the waste was, so the position with the `other` waste wins
// whenever the one with `waste` does.
bool WasteReachesMore(int drawCount, int length, int other, int waste);

// The fewest steps (moves, turns, draws, recycles) any win from the position can take: a bound the
// shortening prunes by, never above the steps of a real win. -1 for invalid positions.
int StepsLeftAtLeast(const Position& position, int drawCount = 1, bool recycleAllowed = true);

struct SolveResult {
    SolveStatus status = SolveStatus::OutOfBudget;
    std::vector<Step> steps; // in the game's step convention, when solved
    uint64_t nodes = 0;
    double seconds = 0; // CPU time of the solving thread
    int recycles = 0;
    // The first win found, before any shortening: its length in steps and the time to find it.
    int firstSteps = 0;
    double firstSeconds = 0;
    // The fast search (which moves a partial run only when that frees a card for its foundation)
    // ran out of positions without a win; the search with every move decided the deal.
    bool fastSearchExhausted = false;
    // Proven lost by the dead-end check at the start, without a search; and the positions the
    // check proved lost during the searches.
    bool deadAtStart = false;
    uint64_t deadEnds = 0;
    // Drawing more than one: proven lost by a search drawing one with any number of recycles
    // (which can play whatever drawing more can).
    bool lostDrawingOne = false;
    // Drawing one with any number of recycles: won by a search drawing three (a win drawing three is
    // one drawing one), replayed drawing one.
    bool wonDrawingThree = false;
    // The shortening's A* search ended within its budget: no win in fewer steps exists within the
    // shortening's moves and the first win's recycles.
    bool shortest = false;
    // Drawing more with a time budget: positions of the proof's search proven lost by a search
    // drawing one from them.
    uint64_t lostDrawingOnePositions = 0;
};

// A solver of thoughtful Klondike (every card known) under the game's rules. One object may
// solve many deals one after another; it keeps its tables between them. Not thread-safe: use one
// per thread.
class Solver {
public:
    explicit Solver(SolverOptions options);
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    SolveResult Solve(const Deal& deal);
    SolveResult Solve(const Position& position);

    // Drawing one card with any number of recycles, a win drawing three from the position played
    // card by card: a win drawing one (every talon card it takes is within reach), in the game's
    // step convention; empty when its card moves do not win so.
    static std::vector<Step> DrawingOneWinOf(const Position& position, const std::vector<Step>& drawingThreeWin);

    const SolverOptions& Options() const { return _options; }
    void SetOptions(SolverOptions options) { _options = options; }

private:
    struct Impl;
    SolverOptions _options;
    std::unique_ptr<Impl> _impl;
};

// Tries no recycle, then one, ... up to maxRecycles, and returns the first win: the solution with
// the fewest recycles found. The solver's node limit is the budget of the last attempt; each
// earlier one gets a quarter of it.
SolveResult SolveFewestRecycles(Solver& solver, const Deal& deal, int maxRecycles);

// As SolveFewestRecycles up to the preferred limit (so the deal also wins under Vegas scoring)
// and, when that finds nothing within budget, with any number of recycles.
SolveResult SolvePreferFewRecycles(const Deal& deal, int drawCount, uint64_t nodeLimit, int preferredRecycles = 2,
                                   uint64_t shortenNodes = 0);

} // namespace dealgen
