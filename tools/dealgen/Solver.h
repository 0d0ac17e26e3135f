#pragma once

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
    double timeLimitSeconds = 0; // 0: no limit
    // After a win, this many more nodes look for a win in fewer steps (0: none).
    uint64_t shortenNodes = 0;
};

enum class SolveStatus {
    Solved,
    Unsolvable, // the whole search space was exhausted
    OutOfBudget,
};

struct SolveResult {
    SolveStatus status = SolveStatus::OutOfBudget;
    std::vector<Step> steps; // in the game's step convention, when solved
    uint64_t nodes = 0;
    double seconds = 0;
    int recycles = 0;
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
