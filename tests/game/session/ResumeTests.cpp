// Resume of an interrupted game inside one process: what a run stored is rebuilt by the next run
// from its deal, a corrupt or unplayable record deals anew, undo after a restore.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/session/GameProgress.h"
#include "game/session/ScoreSubmitLogic.h"
#include "game/session/StatsSettings.h"
#include "tests/game/session/SessionTestSupport.h"

namespace session {
namespace {

using namespace testing;

// Fixes both the draw mode and the deal, so a run started with these options is repeatable.
GameOptions Deal(bool oneCard, game::DealPair pair) {
    GameOptions options;
    options.isOneCardSet = oneCard;
    options.dealPair = std::move(pair);
    return options;
}

// What a new process starts from: the settings and caches read again from the store.
void NewProcess() {
    // The store is reopened first because everything after it reads from there. The settings are
    // reset before they are loaded, so a field missing from the store shows its asset value and
    // not what the last run left in memory.
    engine::PlayerPrefs::Reopen();
    GameSettings::ResetToAsset();
    GameProgress::InitPlayerPref();
    ScoreSubmitLogic::ForgetCache();
    StatsSettings::Instance().Load();
}

// What a stopped run left behind, kept by value so it can be compared after that run has been
// destroyed.
struct Played {
    std::vector<DataCardResumeGroup> position;
    int moves = 0, score = 0, seconds = 0;
    size_t steps = 0;
    std::string deck;
};

// Plays the given number of solution steps, stops without finishing the game and returns what was
// stored. The stage is destroyed on return, so the next StageRun has only the store to go by.
Played PlayAndStop(bool oneCard, game::DealPair pair, int solutionSteps, Scoring scoring) {
    SetScoring(scoring);
    // Without this, a game left in the store by an earlier test could be resumed in place of the
    // requested deal.
    ResumeStore::Clear();
    StageRun run(Deal(oneCard, std::move(pair)), AutoplayOptions{true, solutionSteps});
    EXPECT_TRUE(run.RunUntil([&] { return run.stage.autoplay->Paused(); }));
    run.Step(30);
    Played played;
    played.position = ResumeStore::Snapshot(run.Graph());
    // The counters as stored with the last action (the clock has run on since).
    std::optional<StoredGame> stored = ResumeStore::Load();
    EXPECT_TRUE(stored);
    // A fatal ASSERT cannot be used in a function that returns a value, so the check above is an
    // EXPECT and the access is guarded here.
    if (stored) {
        played.moves = stored->status.move;
        played.score = stored->status.score;
        played.seconds = stored->status.timer;
    }
    EXPECT_EQ(played.moves, run.Controller().GetManagerLogic().moves);
    played.steps = run.Controller().Steps().dataCardResumes.size();
    played.deck = run.Controller().Deal().data1;
    EXPECT_EQ(run.lines.back(), "autoplay: paused at step " + std::to_string(run.stage.autoplay->PlayedSteps()));
    return played;
}

TEST(StageResume, RestoreRebuildsPositionCountersAndUndoHistoryFromTheDeal) {
    Played played = PlayAndStop(false, LibraryDeal(false, 6), 45, Scoring::Vegas);
    ASSERT_GT(played.steps, 5u);
    NewProcess();
    SetScoring(Scoring::Vegas);
    // Taken after the first run was counted and before the second starts, so a resumed game that
    // counts itself again shows up as a difference.
    int gamesPlayed = StatsSettings::Instance().Get(3, StatsType::gamesPlayed);
    StageRun run; // no deal given: the stored game comes back
    ASSERT_TRUE(run.Ready());
    EXPECT_TRUE(run.Controller().WasResumed());
    // The pending data is used up by the restore, so it cannot be applied a second time in this
    // run.
    EXPECT_FALSE(run.stage.resume->HasDataInMatch());
    EXPECT_EQ(run.Controller().Deal().data1, played.deck);
    EXPECT_FALSE(GameSettings::Instance().isOneCardSet);
    EXPECT_EQ(ResumeStore::Snapshot(run.Graph()), played.position);
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
    ManagerLogic& logic = run.Controller().GetManagerLogic();
    EXPECT_EQ(logic.moves, played.moves);
    EXPECT_EQ(logic.score, played.score);
    // The clock is stored in whole seconds, so the fraction is cut off before the comparison.
    EXPECT_EQ(static_cast<int>(logic.timer), played.seconds);
    EXPECT_EQ(run.Controller().UndoCount(), played.steps);
    EXPECT_EQ(run.tracker.starts, 0); // not a new game
    EXPECT_EQ(run.tracker.scores.back(), played.score);
    run.Controller().OnClickAnywhere();
    EXPECT_EQ(StatsSettings::Instance().Get(3, StatsType::gamesPlayed), gamesPlayed); // not counted again

    // Undo after the restore takes back the last stored step; playing it again earns its points
    // once, as before the restore.
    DataCardResume last = run.Controller().Steps().dataCardResumes.back();
    // The last step was copied beforehand because undo removes it from the list.
    run.Controller().OnUndoPressed();
    run.Step(30);
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
    EXPECT_EQ(run.Controller().Steps().dataCardResumes.size(), played.steps - 1);
    // Stock steps are not card moves, so they are repeated by pressing the stock; any other step
    // is a drop of its card on the recorded place.
    if (last.ShiftDeck() || last.TurnDeck())
        run.Board().PressStock();
    else
        run.Board().DropCard(last.id, {last.bestPlaceId});
    run.Step(30);
    EXPECT_EQ(ResumeStore::Snapshot(run.Graph()), played.position);
    EXPECT_EQ(logic.score, played.score);
    // Undo everything: back to the deal, every point given back.
    while (run.Controller().UndoCount() > 0) {
        // The 12 frames after each undo give the board time to take the move back before the next
        // one is asked for.
        run.Controller().OnUndoPressed();
        run.Step(12);
    }
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
    // Each card in a foundation pile is worth 5 points, and undoing the game must return exactly
    // those: four such cards take 20 off the stored score.
    EXPECT_EQ(
        logic.score, played.score - [&] {
            int points = 0;
            for (const auto& group : played.position)
                if (game::IsFoundationBase(group.id)) points += 5 * static_cast<int>(group.dataCardResumes.size());
            return points;
        }());
}

// The daily challenge fields travel with the stored game and not with the settings, as the check
// right after NewProcess shows: the flag is false until the stage resumes the game.
TEST(StageResume, DailyChallengeFieldsAndDrawModeComeBackWithTheGame) {
    SetScoring(Scoring::Standard);
    {
        // Set before the run, because the game stores the challenge date together with its deal.
        GameSettings& s = GameSettings::Instance();
        s.isCalendarGame = true;
        s.calendarGameDay = 5;
        s.calendarGameMonth = 6;
        s.calendarGameYear = 2026;
        PlayAndStop(true, BuiltInDeal(true, 2), 12, Scoring::Standard);
    }
    NewProcess();
    EXPECT_FALSE(GameSettings::Instance().isCalendarGame);
    GameOptions other;
    other.isOneCardSet = false; // a run's draw mode applies to new games, not to the resumed one
    StageRun run(other);
    ASSERT_TRUE(run.Ready());
    EXPECT_TRUE(run.Controller().WasResumed());
    const GameSettings& s = GameSettings::Instance();
    EXPECT_TRUE(s.isCalendarGame);
    EXPECT_EQ(s.calendarGameDay, 5);
    EXPECT_EQ(s.calendarGameMonth, 6);
    EXPECT_EQ(s.calendarGameYear, 2026);
    EXPECT_TRUE(s.isOneCardSet);
    EXPECT_EQ(s.calendarData[0], BuiltInDeal(true, 2)[0]);
    // Restart deals the same game.
    run.Controller().OnRestartPressed();
    ASSERT_TRUE(run.Ready());
    EXPECT_EQ(run.Controller().Deal().data1, BuiltInDeal(true, 2)[0]);
}

// One stored record to overwrite, the text to put there and whether the original deal should
// survive.
struct CorruptCase {
    const char* name;
    const char* key;
    std::string text;
    bool sameDeal; // the stored deal is dealt again (the steps alone were bad)
};

class StageResumeCorrupt : public ::testing::TestWithParam<CorruptCase> {};

// Damages one key of a properly stored game and starts again. The stage has to fall back to a
// playable new game: no steps, no undo, no moves, a cleared snapshot and a warning in the log.
TEST_P(StageResumeCorrupt, IsDiscardedWithALogLineAndTheGameDealsAnew) {
    const CorruptCase& c = GetParam();
    game::DealPair pair = LibraryDeal(true, 8);
    PlayAndStop(true, pair, 20, Scoring::Standard);
    engine::PlayerPrefs::SetString(c.key, c.text);
    // Needed because NewProcess reopens the store; the damaged text must have been written by
    // then.
    engine::PlayerPrefs::Save();
    NewProcess();
    std::vector<std::string> warnings;
    // Installed before the stage is built, since the records are read while it gets ready. Info
    // lines are left out, so the expected line must be logged at another level.
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info) warnings.emplace_back(line);
    });
    StageRun run;
    ASSERT_TRUE(run.Ready());
    EXPECT_FALSE(run.Controller().WasResumed());
    EXPECT_TRUE(run.Controller().Steps().dataCardResumes.empty());
    EXPECT_EQ(run.Controller().UndoCount(), 0u);
    EXPECT_EQ(run.Controller().GetManagerLogic().moves, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString(ResumeStore::kDataInMatch), "");
    // Checks both directions: the bad step list must lead to the same deck again, and the other
    // cases must lead to a different one.
    EXPECT_EQ(run.Controller().Deal().data1 == pair[0], c.sameDeal);
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("[ContinueModeGame]") != std::string::npos; }));
    EXPECT_TRUE(run.Board().AcceptsInput());
}

// StepNotPlayable parses without error and fails only when its step is replayed, so the deal is
// known to be good and is used again. The name field becomes the test's suffix, where gtest
// accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Records, StageResumeCorrupt,
    ::testing::Values(CorruptCase{"SnapshotNotJson", ResumeStore::kDataInMatch, "{\"private_ad\":[", false},
                      CorruptCase{"StepsNotJson", ResumeStore::kClickCard, "[[[", false},
                      CorruptCase{"DealUnreadable", ResumeStore::kDealInMatch, "{\"data1\":\"1:2:3\",\"data2\":\"x\"}",
                                  false},
                      CorruptCase{"StepNotPlayable", ResumeStore::kClickCard,
                                  "{\"id\":0,\"dataCardResumes\":[{\"id\":52,\"bestPlaceId\":-101,\"parentID\":0,"
                                  "\"isOpen\":false}]}",
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The steps replayed from the deal decide the position; the snapshot is only compared with it. A
// mismatch does not cancel the resume.
TEST(StageResume, APositionThatDiffersFromTheStepsIsNotTaken) {
    Played played = PlayAndStop(true, LibraryDeal(true, 9), 25, Scoring::Standard);
    // Another position with the same steps: the snapshot is rejected, the replayed one kept.
    std::vector<DataCardResumeGroup> other = played.position;
    // Swapping two groups gives a snapshot that still parses but that the stored steps do not lead
    // to.
    std::swap(other[0], other[6]);
    engine::PlayerPrefs::SetString(ResumeStore::kDataInMatch, ResumeStore::SnapshotText(other));
    engine::PlayerPrefs::Save();
    NewProcess();
    StageRun run;
    ASSERT_TRUE(run.Ready());
    EXPECT_TRUE(run.Controller().WasResumed());
    EXPECT_EQ(ResumeStore::Snapshot(run.Graph()), played.position);
}

} // namespace
} // namespace session
