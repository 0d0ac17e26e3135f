#pragma once

#include <string>
#include <vector>

#include "tools/dealgen/Deal.h"
#include "tools/dealgen/Solution.h"

namespace dealgen {

// An independent check of a solution: it keeps the position the way the game's rules model does
// (stock and waste in one list, stock first) and plays every step under the game's drop and
// stock rules, stricter than a replay: only face-up pile tops move, a waste move takes the
// waste's top card, a draw of three turns exactly min(3, stock) cards, a recycle needs an empty
// stock, and every face-down card is turned by a turn step directly before the move that uncovers
// it.
struct ReplayReport {
    bool won = false;
    int failedStep = -1; // index of the first bad step, -1 when every step was legal
    std::string error;
    int turns = 0;
    int recycles = 0;
};

ReplayReport ReplaySolution(const Deal& deal, const std::vector<Step>& steps, int drawCount);

} // namespace dealgen
