/*
 * Solves seeded draw-three deals until one is won with at least one recycle, then damages copies
 * of that win and expects the replay to reject each. The fixture keeps the deal and its steps
 * together, and the unbroken win must replay first, so a later refusal can only come from the
 * edit. A separate draw-one test feeds the replay a single draw-three step and checks where it
 * stops.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tools/dealgen/Library.h"
#include "tools/dealgen/Replay.h"
#include "tools/dealgen/Solver.h"

namespace dealgen {
namespace {

// The replay check is what keeps wrong pairs out of the libraries, so it must refuse every kind
// of broken solution. Each case breaks one step of a real winning solution.
class ReplayRefuses : public ::testing::Test {
protected:
    void SetUp() override {
        // Filling steps ends the loop, so deal stays the one they solve. An unsolved deal, or one
        // won without a recycle, leaves steps empty and the next index is tried.
        for (uint64_t i = 0; i < 20 && steps.empty(); ++i) {
            deal = ShuffledDeal(5, i);
            SolveResult result = Solver(SolverOptions{3, 2, 2'000'000, 0}).Solve(deal);
            if (result.status == SolveStatus::Solved && result.recycles > 0) steps = result.steps;
        }
        ASSERT_FALSE(steps.empty());
        ASSERT_TRUE(ReplaySolution(deal, steps, 3).won);
    }

public:
    // Public because the lambdas call it through a ReplayRefuses reference, which protected access
    // would forbid. Without a match it returns steps.size(), which is not a valid index.
    size_t Find(const std::function<bool(const Step&)>& match) const {
        for (size_t k = 0; k < steps.size(); ++k)
            if (match(steps[k])) return k;
        return steps.size();
    }

    Deal deal;
    std::vector<Step> steps;
};

TEST_F(ReplayRefuses, BrokenSolutions) {
    struct Case {
        const char* name;
        std::function<void(std::vector<Step>&, const ReplayRefuses&)> breakIt;
    };
    const Case cases[] = {
        {"missing turn step",
         [](auto& s, auto& t) {
             s.erase(s.begin() +
                     static_cast<long>(t.Find([](const Step& x) { return x.action == StepCode::TurnCard; })));
         }},
        {"turn not followed by its move",
         [](auto& s, auto& t) {
             size_t k = t.Find([](const Step& x) { return x.action == StepCode::TurnCard; });
             s.insert(s.begin() + static_cast<long>(k + 1), Step{StepCode::ShiftDeckThird, -1, -1});
         }},
        {"draw of three where fewer remain",
         [](auto& s, auto& t) {
             size_t k = t.Find([](const Step& x) {
                 return x.action == StepCode::ShiftDeckTwice || x.action == StepCode::ShiftDeckOnece;
             });
             // A win may hold no short draw. Clearing the copy then still makes it differ from the
             // original, and no steps cannot win.
             if (k < s.size())
                 s[k].action = StepCode::ShiftDeckThird;
             else
                 s.clear();
         }},
        {"draw of one card in draw three",
         [](auto& s, auto& t) {
             s[t.Find([](const Step& x) { return x.action == StepCode::ShiftDeckThird; })].action =
                 StepCode::ShiftDeckOnece;
         }},
        {"recycle with cards in the stock",
         [](auto& s, auto& t) {
             size_t k = t.Find([](const Step& x) { return x.action == StepCode::ShiftDeckThird; });
             s.insert(s.begin() + static_cast<long>(k + 1), Step{StepCode::ReverseDeck, -1, -1});
         }},
        {"ace to the base of another suit",
         [](auto& s, auto& t) {
             Step& ace = s[t.Find(
                 [](const Step& x) { return x.action == StepCode::Move && x.idTo <= -101 && x.idTo >= -104; })];
             ace.idTo = ace.idTo == -101 ? -102 : -101;
         }},
        {"black card onto a black card",
         [](auto& s, auto& t) {
             Step& move = s[t.Find([](const Step& x) {
                 // Differing suits leave out moves onto a foundation, where the suit must match.
                 // Adding 26 skips two suits of 13, so 5 becomes 31 and the rank stays right.
                 return x.action == StepCode::Move && x.idTo >= 1 && x.idTo <= 26 &&
                        CardSuit(x.idTo) != CardSuit(x.idFrom);
             })];
             move.idTo += 26; // the Club of the same rank
         }},
        {"last step missing", [](auto& s, auto&) { s.pop_back(); }},
    };
    for (const Case& c : cases) {
        std::vector<Step> broken = steps;
        c.breakIt(broken, *this);
        // An edit that changed nothing would leave a winning solution, and the refusal below would
        // be tested on nothing.
        ASSERT_NE(broken, steps) << c.name;
        EXPECT_FALSE(ReplaySolution(deal, broken, 3).won) << c.name;
    }
}

TEST(ReplayTest, DrawOneRefusesDrawThreeCodes) {
    Deal deal = ShuffledDeal(5, 0);
    std::vector<Step> steps{{StepCode::ShiftDeckThird, -1, -1}};
    ReplayReport report = ReplaySolution(deal, steps, 1);
    // Step indices count from zero, so 0 means the very first step was refused.
    EXPECT_EQ(report.failedStep, 0);
}

} // namespace
} // namespace dealgen
