// Automated play of whole games: the six built-in deals and a sample of library deals, in both
// draw modes and all three scoring modes, checking the win, the score, the reports and the records.

#include <gtest/gtest.h>

#include "game/session/ScoreSubmitLogic.h"
#include "game/session/StatsSettings.h"
#include "tests/game/session/SessionTestSupport.h"

namespace session {
namespace {

using namespace testing;

// The same index means a different deal depending on builtIn and oneCard, since each source is
// asked with the draw mode as well.
struct AutoplayCase {
    bool builtIn;
    int index;
    bool oneCard;
    Scoring scoring;
};

// Test names have to be unique and made of letters, digits and underscores, so all four fields go
// in: {true, 0, true, Standard} gives "BuiltIn0Draw1Standard".
std::string Name(const ::testing::TestParamInfo<AutoplayCase>& info) {
    const AutoplayCase& c = info.param;
    const char* scoring = c.scoring == Scoring::Standard ? "Standard"
                          : c.scoring == Scoring::Vegas  ? "Vegas"
                                                         : "Cumulative";
    return std::string(c.builtIn ? "BuiltIn" : "Library") + std::to_string(c.index) + (c.oneCard ? "Draw1" : "Draw3") +
           scoring;
}

class Autoplayed : public ::testing::TestWithParam<AutoplayCase> {};

TEST_P(Autoplayed, PlaysTheSolutionToTheEndWithItsScoreAndRecords) {
    const AutoplayCase& c = GetParam();
    game::DealPair pair = c.builtIn ? BuiltInDeal(c.oneCard, c.index) : LibraryDeal(c.oneCard, c.index);
    ASSERT_FALSE(pair[0].empty());
    game::ParsedDeal parsed = game::ParseDeal(pair);
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    // Whether a solution can be played to its end depends on how often it turns the waste back
    // into the stock. With two recycles it is expected to win in Standard and Vegas but to lose in
    // Cumulative, where the limit is 0.
    int recycles = 0;
    for (const game::ContractCommand& step : parsed.solution)
        recycles += step.action == game::ContractCommand::State::ReverseDeck ? 1 : 0;
    int limit = c.scoring == Scoring::Standard ? 1000 : c.scoring == Scoring::Vegas ? 2 : 0;
    bool winnable = recycles <= limit;

    SetScoring(c.scoring);
    // A total other than zero shows that cumulative play adds to what was carried: the final score
    // must be -52 + 260 = 208 plus the time bonus.
    const int carried = -52;
    GameOptions options;
    options.isOneCardSet = c.oneCard;
    options.dealPair = pair;
    Autoplay::ResetExitCode();
    ResumeStore::Clear();
    GameSettings::Instance().isOneCardSet = c.oneCard;
    GameSettings::Instance().CumulativeVegasTotal() = carried;
    int type = ManagerLogic::GetSolitaireType();
    // The statistics outlive a single case, so the counts are read before the run and compared as
    // before + 1 instead of with fixed numbers.
    int won = StatsSettings::Instance().Get(type, StatsType::gamesWon);
    int played = StatsSettings::Instance().Get(type, StatsType::gamesPlayed);
    StageRun run(options, AutoplayOptions{true, -1});
    // The limit turns a game that gets stuck into a failed test instead of an endless loop.
    ASSERT_TRUE(run.RunUntil([&] { return run.stage.autoplay->Finished(); }, 60000));
    ManagerLogic& logic = run.Controller().GetManagerLogic();
    const char* scoring = c.scoring == Scoring::Standard ? "standard"
                          : c.scoring == Scoring::Vegas  ? "vegas"
                                                         : "cumulative";
    // Score, moves and seconds come from the game's own logic, so this checks that the printed
    // line agrees with the game. The score itself is checked further down. Seconds are cut to
    // whole numbers, not rounded.
    std::string expected = std::string("result: ") + (winnable ? "won" : "lost") +
                           ", resumed: no, restored-steps: 0, draw: " + (c.oneCard ? "1" : "3") +
                           ", scoring: " + scoring + ", score: " + std::to_string(logic.score) +
                           ", moves: " + std::to_string(logic.moves) +
                           ", seconds: " + std::to_string(static_cast<int>(logic.timer));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), expected);
    EXPECT_EQ(Autoplay::LastExitCode(), winnable ? 0 : 3);
    EXPECT_TRUE(run.engine.QuitRequested());
    EXPECT_EQ(run.Model().IsComplete(), winnable);
    // The end amount is reported last for a lost game as well, so this stands before the branch on
    // winnable.
    EXPECT_EQ(run.scores.records.back().amount, ScoreSubmitLogic::kGameEndAmount);
    EXPECT_EQ(run.tracker.scores.back(), logic.score);
    if (!winnable) {
        EXPECT_TRUE(run.tracker.completes.empty());
        return;
    }
    int bonus = ManagerLogic::TimeBonus(logic.timer);
    if (c.scoring == Scoring::Vegas) {
        EXPECT_EQ(logic.score, 260 + bonus);
    }
    if (c.scoring == Scoring::Cumulative) {
        EXPECT_EQ(logic.score, carried + 260 + bonus);
        EXPECT_EQ(GameSettings::Instance().CumulativeVegasTotal(), logic.score);
    }
    if (c.scoring == Scoring::Standard) {
        // A lower bound, not an exact score: two points go for each full ten seconds. A timer of
        // 125 s gives 12 such periods, so at least 520 - 24 = 496 plus the bonus.
        EXPECT_GE(logic.score, 520 + bonus - 2 * static_cast<int>(logic.timer / 10));
    }
    ASSERT_EQ(run.tracker.completes.size(), 1u);
    EXPECT_EQ(run.tracker.completes[0], logic.score);
    // Each card reached the foundations once: 52 first placements there are reported, those after
    // the game was marked ended (every card face up) excepted, and the end amount.
    std::vector<int> amounts = run.scores.Amounts();
    EXPECT_EQ(amounts.back(), ScoreSubmitLogic::kGameEndAmount);
    // The last entry is the end amount and is left out. Writing k + 1 < size() avoids subtracting
    // from an unsigned size.
    for (size_t k = 0; k + 1 < amounts.size(); ++k) {
        EXPECT_GE(amounts[k], 1);
        EXPECT_LE(amounts[k], 52);
    }
    EXPECT_EQ(StatsSettings::Instance().Get(type, StatsType::gamesWon), won + 1);
    EXPECT_EQ(StatsSettings::Instance().Get(type, StatsType::gamesPlayed), played + 1);
    // An earlier case of the same type may have been faster, so the record can be below this
    // game's time but not above it.
    EXPECT_LE(StatsSettings::Instance().Get(type, StatsType::shortestTime), static_cast<int>(logic.timer));
    EXPECT_EQ(engine::PlayerPrefs::GetString(ResumeStore::kDataInMatch), "");
}

// Three scoring modes, two draw modes and five deals (three built-in, two from the library) give
// 30 cases. The built-in indices 0 to 2 in both draw modes make up the six built-in deals.
std::vector<AutoplayCase> Cases() {
    std::vector<AutoplayCase> cases;
    for (Scoring scoring : {Scoring::Standard, Scoring::Vegas, Scoring::Cumulative}) {
        for (bool oneCard : {true, false}) {
            for (int index = 0; index < 3; ++index) cases.push_back({true, index, oneCard, scoring});
            for (int index : {17, 401}) cases.push_back({false, index, oneCard, scoring});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Deals, Autoplayed, ::testing::ValuesIn(Cases()), Name);

} // namespace
} // namespace session
