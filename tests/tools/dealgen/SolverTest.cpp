#include <gtest/gtest.h>

#include "tools/dealgen/BuiltinDecks.h"
#include "tools/dealgen/Library.h"
#include "tools/dealgen/Replay.h"
#include "tools/dealgen/Solver.h"

namespace dealgen {
namespace {

constexpr uint64_t kNodes = 2'000'000;

struct SolveCase {
    const char* name;
    int drawCount;
    int maxRecycles;
    uint64_t dealIndex;
};

class SolverWins : public ::testing::TestWithParam<SolveCase> {};

// Random deals of a fixed series, in both draw modes and with the recycle limits the game knows
// (Standard: any, Vegas: two, cumulative Vegas: none). Deals that the search proves lost are
// skipped: the property is that every reported win replays to a win.
TEST_P(SolverWins, EveryReportedWinReplaysUnderTheGameRules) {
    const SolveCase& c = GetParam();
    Solver solver(SolverOptions{c.drawCount, c.maxRecycles, kNodes, 0});
    int wins = 0;
    for (uint64_t i = c.dealIndex; i < c.dealIndex + 6; ++i) {
        Deal deal = ShuffledDeal(7, i);
        SolveResult result = solver.Solve(deal);
        if (result.status != SolveStatus::Solved) continue;
        ++wins;
        ReplayReport report = ReplaySolution(deal, result.steps, c.drawCount);
        EXPECT_TRUE(report.won) << "deal " << i << ": step " << report.failedStep << ": " << report.error;
        EXPECT_EQ(report.turns, 21) << "deal " << i;
        if (c.maxRecycles >= 0) {
            EXPECT_LE(report.recycles, c.maxRecycles) << "deal " << i;
        }
        EXPECT_EQ(result.recycles, report.recycles);
    }
    // Most thoughtful deals are won; a solver that wins none of six is broken.
    EXPECT_GE(wins, 3);
}

INSTANTIATE_TEST_SUITE_P(Deals, SolverWins,
                         ::testing::Values(SolveCase{"DrawOneAnyRecycles", 1, -1, 0},
                                           SolveCase{"DrawOneVegas", 1, 2, 10},
                                           SolveCase{"DrawThreeAnyRecycles", 3, -1, 0},
                                           SolveCase{"DrawThreeVegas", 3, 2, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Drawing one with any number of recycles plays whatever drawing three plays: the wins drawing
// three of a row of deals, played card by card, replay as wins drawing one under the game's rules
// (deciding a deal drawing one, the solver takes such a win when a look drawing three finds one).
TEST(SolverTest, WinsDrawingThreeReplayAsWinsDrawingOne) {
    Solver three(SolverOptions{3, -1, 200'000, 0});
    int wins = 0;
    for (uint64_t i = 0; i < 40; ++i) {
        const Deal deal = ShuffledDeal(7, i);
        const SolveResult result = three.Solve(deal);
        if (result.status != SolveStatus::Solved) continue;
        ++wins;
        const std::vector<Step> steps = Solver::DrawingOneWinOf(DealtPosition(deal), result.steps);
        ASSERT_FALSE(steps.empty()) << "deal " << i;
        const ReplayReport report = ReplaySolution(deal, steps, 1);
        EXPECT_TRUE(report.won) << "deal " << i << ": step " << report.failedStep << ": " << report.error;
        EXPECT_EQ(report.turns, 21) << "deal " << i;
    }
    EXPECT_GE(wins, 20);
}

TEST(SolverTest, SolvesTheSixBuiltinDecksInTheGameConvention) {
    for (int drawCount : {1, 3}) {
        for (int index = 0; index < kBuiltinDealsPerMode; ++index) {
            auto deal = ParseDeckString(BuiltinDeckString(drawCount, index));
            ASSERT_TRUE(deal);
            SolveResult result = SolvePreferFewRecycles(*deal, drawCount, kNodes);
            ASSERT_EQ(result.status, SolveStatus::Solved) << drawCount << "/" << index;
            ReplayReport report = ReplaySolution(*deal, result.steps, drawCount);
            EXPECT_TRUE(report.won) << drawCount << "/" << index << ": " << report.error;
            EXPECT_EQ(report.turns, 21);
            EXPECT_LE(report.recycles, 2);
            // Each face-down card turns directly before the move of the card lying on it, and an
            // Ace always goes to the base of its own suit.
            for (size_t k = 0; k < result.steps.size(); ++k) {
                const Step& step = result.steps[k];
                if (step.action == StepCode::TurnCard) {
                    ASSERT_LT(k + 1, result.steps.size());
                    EXPECT_EQ(result.steps[k + 1].action, StepCode::Move);
                }
                if (step.action == StepCode::Move && step.idTo <= -101 && step.idTo >= -104) {
                    EXPECT_EQ(step.idTo, FoundationBase(CardSuit(step.idFrom)));
                }
                if (drawCount == 1) {
                    EXPECT_NE(step.action, StepCode::ShiftDeckThird);
                }
            }
        }
    }
}

TEST(SolverTest, DrawThreeTurnsTheLastOneOrTwoStockCardsWithCodesThreeAndFour) {
    // Over a few deals the stock length and removals leave every remainder; the replay check
    // refuses any draw that does not turn min(3, stock) cards.
    Solver solver(SolverOptions{3, -1, kNodes, 0});
    bool sawShort = false;
    for (uint64_t i = 0; i < 8; ++i) {
        Deal deal = ShuffledDeal(11, i);
        SolveResult result = solver.Solve(deal);
        if (result.status != SolveStatus::Solved) continue;
        EXPECT_TRUE(ReplaySolution(deal, result.steps, 3).won);
        for (const Step& step : result.steps)
            sawShort |= step.action == StepCode::ShiftDeckOnece || step.action == StepCode::ShiftDeckTwice;
    }
    EXPECT_TRUE(sawShort);
}

TEST(SolverTest, SinglePassSolutionsNeverRecycle) {
    // Cumulative Vegas allows no recycle; about a quarter of draw-one deals are won so.
    Solver solver(SolverOptions{1, 0, 300'000, 0});
    int wins = 0;
    for (uint64_t i = 0; i < 24 && wins < 2; ++i) {
        Deal deal = ShuffledDeal(13, i);
        SolveResult result = solver.Solve(deal);
        if (result.status != SolveStatus::Solved) continue;
        ++wins;
        ReplayReport report = ReplaySolution(deal, result.steps, 1);
        EXPECT_TRUE(report.won) << report.error;
        EXPECT_EQ(report.recycles, 0);
    }
    EXPECT_EQ(wins, 2);
}

TEST(SolverTest, ShorteningKeepsAWinWithNoMoreStepsOrRecycles) {
    int shorter = 0;
    for (int drawCount : {1, 3}) {
        Solver plain(SolverOptions{drawCount, 2, 300'000, 0});
        Solver shortening(SolverOptions{drawCount, 2, 300'000, 0, 300'000});
        for (uint64_t i = 0; i < 6; ++i) {
            Deal deal = ShuffledDeal(17, i);
            SolveResult first = plain.Solve(deal);
            if (first.status != SolveStatus::Solved) continue;
            SolveResult second = shortening.Solve(deal);
            ASSERT_EQ(second.status, SolveStatus::Solved);
            ReplayReport report = ReplaySolution(deal, second.steps, drawCount);
            EXPECT_TRUE(report.won) << report.error;
            EXPECT_EQ(report.turns, 21);
            EXPECT_LE(second.steps.size(), first.steps.size());
            EXPECT_LE(second.recycles, first.recycles);
            // The first win is the one the plain search finds, and is reported with its length.
            EXPECT_EQ(second.firstSteps, static_cast<int>(first.steps.size()));
            EXPECT_EQ(first.firstSteps, static_cast<int>(first.steps.size()));
            shorter += second.steps.size() < first.steps.size();
        }
    }
    // The first win is rarely the shortest one; a shortening that never finds one is broken.
    EXPECT_GE(shorter, 1);
}

struct PolishCase {
    const char* name;
    int drawCount;
    int maxRecycles;
};

class PolishedWins : public ::testing::TestWithParam<PolishCase> {
protected:
    // Solves deals of a fixed series with both options: every win of `options` must replay under
    // the game's rules and be no longer, nor recycle more, than the win of `reference`, found
    // from the same first win. Counts the wins and the ones that got shorter.
    void CompareWins(const SolverOptions& reference, const SolverOptions& options) {
        const PolishCase& c = GetParam();
        Solver before(reference);
        Solver solver(options);
        for (uint64_t i = 0; i < 8; ++i) {
            Deal deal = ShuffledDeal(19, i);
            SolveResult first = before.Solve(deal);
            SolveResult result = solver.Solve(deal);
            ASSERT_EQ(result.status, first.status) << "deal " << i;
            if (result.status != SolveStatus::Solved) continue;
            ++wins;
            EXPECT_EQ(result.firstSteps, first.firstSteps) << "deal " << i;
            EXPECT_LE(result.recycles, first.recycles) << "deal " << i;
            ReplayReport report = ReplaySolution(deal, result.steps, c.drawCount);
            EXPECT_TRUE(report.won) << "deal " << i << ": step " << report.failedStep << ": " << report.error;
            EXPECT_EQ(report.turns, 21) << "deal " << i;
            EXPECT_EQ(report.recycles, result.recycles) << "deal " << i;
            EXPECT_LE(result.steps.size(), first.steps.size()) << "deal " << i;
            EXPECT_LE(static_cast<int>(result.steps.size()), result.firstSteps) << "deal " << i;
            if (c.maxRecycles >= 0) {
                EXPECT_LE(report.recycles, c.maxRecycles) << "deal " << i;
            }
            shorter += result.steps.size() < first.steps.size();
        }
    }

    int wins = 0;
    int shorter = 0;
};

// With a shortening budget of one node the search does next to nothing, so what shortens the
// first win is the pass that edits it (moves left out, moved earlier or later) and replays it.
TEST_P(PolishedWins, EditedWinsReplayAndAreNeverLongerNorRecycleMore) {
    const PolishCase& c = GetParam();
    CompareWins(SolverOptions{c.drawCount, c.maxRecycles, 300'000, 0},
                SolverOptions{c.drawCount, c.maxRecycles, 300'000, 0, 1});
    ASSERT_GE(wins, 3);
    // First wins of the depth-first search carry moves a replay can do without.
    EXPECT_GE(shorter, wins / 2);
}

// Re-solving stretches of the edited win between two positions along it (the fewest steps from
// one to the other, or to a position from which the rest still replays) finds roads that single
// edits do not: it shortens most of the barely shortened first wins.
TEST_P(PolishedWins, ReSolvedStretchesReplayAndShortenTheEditedWins) {
    const PolishCase& c = GetParam();
    SolverOptions resolved{c.drawCount, c.maxRecycles, 300'000, 0, 1};
    resolved.windowNodes = 100'000;
    CompareWins(SolverOptions{c.drawCount, c.maxRecycles, 300'000, 0, 1}, resolved);
    ASSERT_GE(wins, 3);
    EXPECT_GE(shorter, wins / 2);
}

// The rollout along the best win judges each of its early moves by a whole win through every
// move there, completed by a short search: it finds shorter wins than the passes and the edits
// left, and never gives a longer one.
TEST_P(PolishedWins, RolloutsReplayAndShortenTheWinsOfThePasses) {
    const PolishCase& c = GetParam();
    SolverOptions passes{c.drawCount, c.maxRecycles, 300'000, 0, 20'000};
    passes.windowNodes = 0;
    passes.rolloutNodes = 0;
    SolverOptions rollout = passes;
    rollout.rolloutNodes = 400'000;
    CompareWins(passes, rollout);
    ASSERT_GE(wins, 3);
    EXPECT_GE(shorter, 1);
}

INSTANTIATE_TEST_SUITE_P(Deals, PolishedWins,
                         ::testing::Values(PolishCase{"DrawOneAnyRecycles", 1, -1},
                                           PolishCase{"DrawOneSinglePass", 1, 0},
                                           PolishCase{"DrawThreeAnyRecycles", 3, -1},
                                           PolishCase{"DrawThreeVegas", 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// After weak passes, the A* search by the sure bound alone ends within its budget on deals whose
// shortest wins it reaches soon (drawing three, deals of the benchmark's series): it finds a shorter
// win than the passes and proves it the shortest, and the win replays with no more recycles.
TEST(SolverTest, ExactSearchFindsAndProvesTheShortestWin) {
    SolverOptions passes{3, -1, 300'000, 0, 20'000};
    passes.windowNodes = 0;
    passes.rolloutNodes = 0;
    SolverOptions exact = passes;
    exact.exactNodes = 400'000;
    Solver weak(passes);
    Solver solver(exact);
    int proven = 0, shorter = 0;
    for (uint64_t i : {27, 33, 46, 51}) {
        const Deal deal = ShuffledDeal(20261227, i);
        const SolveResult before = weak.Solve(deal);
        const SolveResult result = solver.Solve(deal);
        ASSERT_EQ(result.status, SolveStatus::Solved) << "deal " << i;
        EXPECT_FALSE(before.shortest);
        EXPECT_EQ(result.firstSteps, before.firstSteps) << "deal " << i;
        ReplayReport report = ReplaySolution(deal, result.steps, 3);
        EXPECT_TRUE(report.won) << "deal " << i << ": step " << report.failedStep << ": " << report.error;
        EXPECT_EQ(report.recycles, result.recycles) << "deal " << i;
        EXPECT_LE(result.recycles, before.recycles) << "deal " << i;
        EXPECT_LE(result.steps.size(), before.steps.size()) << "deal " << i;
        proven += result.shortest ? 1 : 0;
        shorter += result.steps.size() < before.steps.size() ? 1 : 0;
    }
    EXPECT_GE(proven, 3);
    EXPECT_GE(shorter, 2);
}

TEST(SolverTest, FirstWinsWithManyRecyclesGiveWayToShorterOnesWithFewer) {
    // With any number of recycles the depth-first search's first wins often recycle again and
    // again; each recycle draws the stock anew, so a win with fewer is shorter by far.
    for (int drawCount : {1, 3}) {
        Solver plain(SolverOptions{drawCount, -1, 300'000, 0});
        SolverOptions options{drawCount, -1, 300'000, 0, 1};
        options.windowNodes = 100'000;
        Solver solver(options);
        int many = 0;
        for (uint64_t i = 0; i < 4; ++i) {
            Deal deal = ShuffledDeal(19, i);
            SolveResult first = plain.Solve(deal);
            if (first.status != SolveStatus::Solved || first.recycles < 3) continue;
            ++many;
            SolveResult result = solver.Solve(deal);
            ASSERT_EQ(result.status, SolveStatus::Solved);
            ReplayReport report = ReplaySolution(deal, result.steps, drawCount);
            EXPECT_TRUE(report.won) << drawCount << "/" << i << ": " << report.error;
            EXPECT_EQ(report.recycles, result.recycles);
            EXPECT_LT(result.recycles, first.recycles) << drawCount << "/" << i;
            EXPECT_LT(result.steps.size(), first.steps.size()) << drawCount << "/" << i;
        }
        EXPECT_GE(many, 2) << drawCount;
    }
}

TEST(SolverTest, ShortenedWinIsTheSameAfterOtherDeals) {
    // The shortening, the edits and the window search leave nothing behind that changes the
    // next deal's result.
    Solver solver(SolverOptions{1, -1, 300'000, 0, 20'000});
    Deal deal = ShuffledDeal(19, 1);
    SolveResult first = solver.Solve(deal);
    ASSERT_EQ(first.status, SolveStatus::Solved);
    for (uint64_t i = 2; i < 5; ++i) solver.Solve(ShuffledDeal(19, i));
    SolveResult again = solver.Solve(deal);
    EXPECT_EQ(first.steps, again.steps);
    EXPECT_EQ(first.nodes, again.nodes);
}

TEST(SolverTest, NodeBudgetStopsTheSearch) {
    // No deal is won in ten moves.
    Solver solver(SolverOptions{3, -1, 10, 0});
    SolveResult result = solver.Solve(ShuffledDeal(7, 0));
    EXPECT_EQ(result.status, SolveStatus::OutOfBudget);
    EXPECT_LE(result.nodes, 10u);
    EXPECT_TRUE(result.steps.empty());
}

TEST(SolverTest, SameDealSameSolutionAfterOtherDeals) {
    // The tables kept between deals must not change the result.
    Solver solver(SolverOptions{1, 2, kNodes, 0});
    Deal deal = ShuffledDeal(3, 1);
    SolveResult first = solver.Solve(deal);
    for (uint64_t i = 2; i < 5; ++i) solver.Solve(ShuffledDeal(3, i));
    SolveResult again = solver.Solve(deal);
    EXPECT_EQ(first.status, again.status);
    EXPECT_EQ(first.steps, again.steps);
    EXPECT_EQ(first.nodes, again.nodes);
}

} // namespace
} // namespace dealgen
