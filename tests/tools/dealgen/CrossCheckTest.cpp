#include <gtest/gtest.h>

#include "game/rules/SolutionReplay.h"
#include "tools/dealgen/BuiltinDecks.h"
#include "tools/dealgen/Library.h"
#include "tools/dealgen/Solver.h"

namespace dealgen {
namespace {

// The solver's output, replayed through the game's own model and view commands (game/rules), must
// win: the two sides were written apart, so this catches a misreading of the step convention on
// either side.
TEST(CrossCheckTest, SolutionsWinThroughTheGameCommands) {
    for (int drawCount : {1, 3}) {
        for (int maxRecycles : {-1, 2}) {
            Solver solver(SolverOptions{drawCount, maxRecycles, 500'000, 0});
            int wins = 0;
            for (uint64_t i = 0; i < 5; ++i) {
                Deal deal = ShuffledDeal(31, i);
                SolveResult result = solver.Solve(deal);
                if (result.status != SolveStatus::Solved) continue;
                ++wins;
                game::ReplayResult replay =
                    game::ReplaySolution(WriteDeckString(deal), WriteSolutionString(result.steps), drawCount == 1);
                EXPECT_TRUE(replay.won) << "draw " << drawCount << " deal " << i << ": " << replay.error;
                EXPECT_EQ(replay.turns, 21);
                EXPECT_EQ(replay.recycles, result.recycles);
            }
            EXPECT_GE(wins, 2) << "draw " << drawCount;
        }
    }
}

TEST(CrossCheckTest, BuiltinSolutionsWinThroughTheGameCommands) {
    auto pairs = SolveBuiltinDeals(2'000'000, 500'000);
    ASSERT_EQ(pairs.size(), 6u);
    for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(pairs[k].deck, BuiltinDeckString(k < 3 ? 1 : 3, static_cast<int>(k % 3)));
        game::ReplayResult replay = game::ReplaySolution(pairs[k].deck, pairs[k].solution, k < 3);
        EXPECT_TRUE(replay.won) << k << ": " << replay.error;
        EXPECT_LE(replay.recycles, 2);
    }
}

} // namespace
} // namespace dealgen
