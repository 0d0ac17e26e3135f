// The game scene played in an engine stepped by hand: the deal, the board's refusals, the waste, undo,
// the automatic hint, auto-complete, the win and its reports, the game flow.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"
#include "game/session/ScoreSubmitLogic.h"
#include "game/session/StatsSettings.h"
#include "game/ui/fx/Sound.h"
#include "tests/game/session/SessionTestSupport.h"

namespace session {
namespace {

using namespace testing;

GameOptions Deal(bool oneCard, game::DealPair pair) {
    GameOptions options;
    options.isOneCardSet = oneCard;
    options.dealPair = std::move(pair);
    return options;
}

// The snapshot is returned by value, so one taken before an action stays as it was and can be
// compared with a later one using ==.
std::vector<DataCardResumeGroup> Position(StageRun& run) {
    return ResumeStore::Snapshot(run.Graph());
}

TEST(StageDeal, DealsTheStandardPositionAndReportsTheStart) {
    StageRun run(Deal(true, LibraryDeal(true, 3)));
    // Waits for the end of dealing and not for Ready(), to stop in the gap where the cards already
    // lie in place but input is still shut off.
    ASSERT_TRUE(run.RunUntil([&] { return run.Controller().HasGame() && !run.Board().IsDealing(); }));
    // Dealt before the load gate opens: the board takes no input yet.
    EXPECT_LT(run.engine.Time(), ContinueModeGame::kNewGameWait);
    EXPECT_FALSE(run.Board().AcceptsInput());
    ASSERT_TRUE(run.Ready());
    EXPECT_TRUE(run.Board().AcceptsInput());
    for (int pile = 0; pile < 7; ++pile) {
        // Ids run from the bottom card to the top one. Pile 6 has seven cards, and only the last
        // of them, at index 6, is face up.
        std::vector<int> ids = run.Graph().PileIds(game::COMMUNITY_PIVOTS[pile]);
        ASSERT_EQ(ids.size(), static_cast<size_t>(pile + 1));
        for (size_t k = 0; k < ids.size(); ++k)
            EXPECT_EQ(run.Graph().FindCardItem(ids[k])->isOppened, k + 1 == ids.size());
    }
    std::vector<int> stock = run.Graph().PileIds(game::DECK_PIVOT);
    // The piles take 1 + 2 + ... + 7 = 28 of the 52 cards, which leaves 24. Starting card 28 is
    // the first one after the piles, and it has to lie at the end of the stock's list, where cards
    // are drawn from.
    ASSERT_EQ(stock.size(), 24u);
    EXPECT_EQ(stock.back(), run.Model().GetStartingCards()[28].id); // the next card drawn
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
    EXPECT_EQ(run.tracker.starts, 1);
    EXPECT_EQ(run.started.raised, 1);
    EXPECT_EQ(run.ads.standard, 1);
    EXPECT_EQ(run.stage.flow->State(), TX_SolitaireState::Game);
    // Nothing is stored before the first counted action.
    EXPECT_EQ(engine::PlayerPrefs::GetString(ResumeStore::kDataInMatch), "");
}

// The rules' drop check reads no faces and does not ask for a pile top, so the board offers only
// the tops of other foundation and tableau piles, picks up only face-up cards (from the waste and
// the foundations only the top) and never draws from an empty stock.
TEST(StageDropCheck, IllegalDragsAndTapsAreRefusedWithBoardAndModelUnchanged) {
    StageRun run(Deal(true, LibraryDeal(true, 11)));
    ASSERT_TRUE(run.Ready());
    // Switched on so that the taps below are refused by the board's rules and not merely because
    // the option is off.
    GameSettings::Instance().isAutoTapMoveSet = true;
    BoardView& board = run.Board();
    // Three draws give a waste with cards under its top, which several of the attempts need.
    for (int k = 0; k < 3; ++k) {
        board.PressStock();
        run.Step(20);
    }
    std::vector<int> waste = run.Graph().PileIds(game::WASTE_PIVOT);
    ASSERT_EQ(waste.size(), 3u);
    int wasteTop = waste.back(), wasteUnder = waste[1];
    int stockTop = run.Graph().PileIds(game::DECK_PIVOT).back();
    std::vector<int> pile6 = run.Graph().PileIds(game::COMMUNITY_PIVOTS[6]);
    // With seven cards in the pile, pile6Under is index 5, the card just below the top, which is
    // face down like the bottom one.
    int faceDown = pile6.front(), pile6Top = pile6.back(), pile6Under = pile6[pile6.size() - 2];
    int tableauTop = run.Graph().PileIds(game::COMMUNITY_PIVOTS[2]).back();

    // The baseline is taken after the three draws, so their moves, undo entries and steps are part
    // of it and any later change comes from an attempt.
    auto before = Position(run);
    size_t undo = run.Controller().UndoCount();
    int moves = run.Controller().GetManagerLogic().moves;
    size_t steps = run.Controller().Steps().dataCardResumes.size();
    struct Attempt {
        const char* what;
        std::function<void()> act;
    };
    // The drops call DropCard directly with a list of target ids, with no drag before them, so
    // DropCard must refuse on its own and cannot rely on startDragCard having turned the card
    // away.
    const Attempt attempts[] = {
        {"drag a face-down card", [&] { board.startDragCard(*board.Object(faceDown)); }},
        {"drag a stock card", [&] { board.startDragCard(*board.Object(stockTop)); }},
        {"drag a waste card under the top", [&] { board.startDragCard(*board.Object(wasteUnder)); }},
        {"tap a face-down card", [&] { board.clickByCard(*board.Object(faceDown)); }},
        {"tap a waste card under the top", [&] { board.clickByCard(*board.Object(wasteUnder)); }},
        {"tap a pile base", [&] { board.clickByCard(*board.Object(game::THRON_PIVOTS[0])); }},
        {"drop onto a face-down card", [&] { board.DropCard(wasteTop, {faceDown}); }},
        {"drop onto the stock",
         [&] {
             board.DropCard(wasteTop, {stockTop, game::DECK_PIVOT});
         }},
        {"drop onto the waste top",
         [&] {
             board.DropCard(tableauTop, {wasteTop, game::WASTE_PIVOT});
         }},
        {"drop onto a card under a pile top", [&] { board.DropCard(wasteTop, {pile6Under}); }},
        {"drop onto the card's own pile",
         [&] {
             board.DropCard(pile6Top, {pile6Under, game::COMMUNITY_PIVOTS[6]});
         }},
        {"drop a stock card", [&] { board.DropCard(stockTop, {tableauTop}); }},
    };
    for (const Attempt& attempt : attempts) {
        attempt.act();
        // Half a second gives a wrongly accepted move time to start and land before the board is
        // compared.
        run.Step(30);
        EXPECT_FALSE(board.IsDragging()) << attempt.what;
        EXPECT_EQ(Position(run), before) << attempt.what;
        EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph())) << attempt.what;
        EXPECT_EQ(run.Controller().UndoCount(), undo) << attempt.what;
        EXPECT_EQ(run.Controller().GetManagerLogic().moves, moves) << attempt.what;
        EXPECT_EQ(run.Controller().Steps().dataCardResumes.size(), steps) << attempt.what;
    }
    // A press on a waste card under the top shakes it instead of selecting it.
    board.pressByCard(*board.Object(wasteUnder));
    // Read before any frame is stepped, since a shake is over after a while. The top card shakes
    // along with the pressed one.
    EXPECT_TRUE(board.Object(wasteUnder)->IsShaking());
    EXPECT_TRUE(board.Object(wasteTop)->IsShaking());
    run.Step(30);
    EXPECT_EQ(Position(run), before);
}

TEST(StageDropCheck, FoundationCardsUnderTheTopStayAndAnEmptyStockIsNeverDrawn) {
    StageRun run(Deal(true, BuiltInDeal(true, 0)));
    ASSERT_TRUE(run.Ready());
    // Eight cards on four foundations mean that at least one foundation holds two or more, so a
    // card under a top is sure to exist.
    PlaySolutionUntil(run, [&] { return run.Board().CardsInFoundation() >= 8; });
    run.Step(60);
    int underTop = game::NULL_CARD;
    for (int base : game::THRON_PIVOTS) {
        std::vector<int> ids = run.Graph().PileIds(base);
        // Keeps the last foundation that has a card below its top. For ids of size 3 that card is
        // index 1.
        if (ids.size() >= 2) underTop = ids[ids.size() - 2];
    }
    ASSERT_NE(underTop, game::NULL_CARD);
    auto before = Position(run);
    size_t undo = run.Controller().UndoCount();
    run.Board().startDragCard(*run.Board().Object(underTop));
    run.Board().clickByCard(*run.Board().Object(underTop));
    // The target is the pile's top card, or the pile base when the pile is empty, so it is a valid
    // place to aim at and the refusal has to come from the card being dropped.
    run.Board().DropCard(underTop, {run.Graph().PileIds(game::COMMUNITY_PIVOTS[0]).empty()
                                        ? game::COMMUNITY_PIVOTS[0]
                                        : run.Graph().PileIds(game::COMMUNITY_PIVOTS[0]).back()});
    run.Step(30);
    EXPECT_FALSE(run.Board().IsDragging());
    EXPECT_EQ(Position(run), before);
    EXPECT_EQ(run.Controller().UndoCount(), undo);

    // Empty the stock: a press on its spot then recycles, it never draws.
    while (!run.Graph().PileIds(game::DECK_PIVOT).empty()) {
        run.Board().PressStock();
        run.Step(5);
    }
    // A copy, because the press below appends to the very list that stepsAfter refers to. Two
    // references would show the same size.
    std::vector<DataCardResume> stepsBefore = run.Controller().Steps().dataCardResumes;
    run.Board().PressStock();
    run.Step(30);
    const auto& stepsAfter = run.Controller().Steps().dataCardResumes;
    // With an empty waste there is nothing to turn over and no step is recorded, so there is
    // nothing further to check.
    if (run.Graph().PileIds(game::WASTE_PIVOT).empty() && stepsAfter.size() == stepsBefore.size()) return;
    ASSERT_EQ(stepsAfter.size(), stepsBefore.size() + 1);
    EXPECT_TRUE(stepsAfter.back().TurnDeck());
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
}

TEST(StageWaste, FourDrawsFanTheTopThreeAndUndoRestoresTheFan) {
    StageRun run(Deal(true, LibraryDeal(true, 2)));
    ASSERT_TRUE(run.Ready());
    // Waits until no card is flying instead of for a fixed number of frames, so the test does not
    // depend on how long a flight takes.
    auto settle = [&] { ASSERT_TRUE(run.RunUntil([&] { return !run.Board().AnyInFlight(); })); };
    std::vector<engine::Vector2> afterThree;
    for (int k = 0; k < 4; ++k) {
        run.Board().PressStock();
        settle();
        // Keeps the places after the third draw, which undoing the fourth has to bring back
        // exactly.
        if (k == 2)
            for (int id : run.Graph().PileIds(game::WASTE_PIVOT)) afterThree.push_back(run.Board().Object(id)->Place());
    }
    std::vector<int> waste = run.Graph().PileIds(game::WASTE_PIVOT);
    ASSERT_EQ(waste.size(), 4u);
    float fan = BoardLayout::kWasteFan * run.Board().CardScale();
    // Index 0 is the bottom of the waste. Of four cards the lowest two share one x, the third lies
    // one fan step on and the fourth two, so the top three are the ones spread out.
    auto x = [&](int k) { return run.Board().Object(waste[k])->Place().x; };
    EXPECT_FLOAT_EQ(x(0), x(1));
    // The fan goes away from the stock.
    float away = run.Board().Object(game::DECK_PIVOT)->Place().x < x(0) ? 1.0f : -1.0f;
    EXPECT_NEAR(x(2) - x(1), away * fan, 0.01);
    EXPECT_NEAR(x(3) - x(2), away * fan, 0.01);
    EXPECT_TRUE(run.Board().Object(waste[3])->TargetFace());
    EXPECT_EQ(run.Controller().UndoCount(), 4u);
    run.Controller().OnUndoPressed();
    EXPECT_EQ(run.Controller().UndoCount(), 3u);
    // The card graph changes inside the undo call, so it is checked at once. The places are
    // compared after the card has flown back.
    EXPECT_FALSE(run.Graph().FindCardItem(waste[3])->isOppened);
    settle();
    std::vector<engine::Vector2> now;
    for (int id : run.Graph().PileIds(game::WASTE_PIVOT)) now.push_back(run.Board().Object(id)->Place());
    EXPECT_EQ(now, afterThree);
    EXPECT_FALSE(run.Board().Object(waste[3])->TargetFace());
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
}

struct UndoCase {
    const char* name;
    bool oneCard;
    int deal;
};

class StageUndo : public ::testing::TestWithParam<UndoCase> {};

// Moves with turns, draws of one to three cards and recycles, undone one by one back to the deal:
// board and model agree after every undo, the points go back and every undo counts a move.
TEST_P(StageUndo, EveryKindOfStepUndoesBackToTheDeal) {
    const UndoCase& c = GetParam();
    SetScoring(Scoring::Vegas);
    StageRun run(Deal(c.oneCard, LibraryDeal(c.oneCard, c.deal)));
    ASSERT_TRUE(run.Ready());
    auto dealt = Position(run);
    // The stop condition is never true, so play ends after 60 steps or with the solution. The
    // number of steps really played comes back and drives the undo loop.
    int played = PlaySolutionUntil(
        run, [] { return false; }, 60);
    ASSERT_TRUE(run.RunUntil([&] { return !run.Board().AnyInFlight(); }));
    ASSERT_EQ(run.Controller().UndoCount(), static_cast<size_t>(played));
    bool sawRecycle = false, sawTurn = false;
    for (const DataCardResume& step : run.Controller().Steps().dataCardResumes) sawRecycle |= step.TurnDeck();
    // Read before the undos, which take this counter back to 0.
    int recycles = GameSettings::Instance().countDeckTurn;
    for (int k = 0; k < played; ++k) {
        int faceDownBefore = 0;
        for (const auto& group : Position(run))
            for (const auto& card : group.dataCardResumes) faceDownBefore += card.isOpen ? 0 : 1;
        run.Controller().OnUndoPressed();
        // The undos follow each other every 12 frames without waiting for flights to end. The
        // model is compared with the card graph, not with where the cards are drawn.
        run.Step(12);
        int faceDownAfter = 0;
        for (const auto& group : Position(run))
            for (const auto& card : group.dataCardResumes) faceDownAfter += card.isOpen ? 0 : 1;
        sawTurn |= faceDownAfter > faceDownBefore && faceDownAfter - faceDownBefore == 1;
        ASSERT_TRUE(ModelMatchesBoard(run.Model(), run.Graph())) << "after undo " << k + 1;
    }
    EXPECT_EQ(Position(run), dealt);
    EXPECT_EQ(run.Controller().GetManagerLogic().score, 0);
    // Each step counted one move and each undo counts another, so 60 steps played and undone give
    // 120.
    EXPECT_EQ(run.Controller().GetManagerLogic().moves, 2 * played);
    EXPECT_EQ(GameSettings::Instance().countDeckTurn, 0);
    EXPECT_TRUE(run.Controller().Steps().dataCardResumes.empty());
    EXPECT_TRUE(sawTurn);
    // Whether the steps played include a recycle depends on the deal, so the counter is checked
    // only when one was seen.
    if (sawRecycle) {
        EXPECT_GT(recycles, 0);
    }
    // An empty history counts no move.
    run.Controller().OnUndoPressed();
    EXPECT_EQ(run.Controller().GetManagerLogic().moves, 2 * played);
}

INSTANTIATE_TEST_SUITE_P(Deals, StageUndo,
                         ::testing::Values(UndoCase{"DrawOne", true, 4}, UndoCase{"DrawThree", false, 4},
                                           UndoCase{"DrawThreeOther", false, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageHint, AutomaticHintBlinksOnceAfterTenSecondsWithoutAnAction) {
    StageRun run(Deal(true, BuiltInDeal(true, 1)));
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Controller().HasHint());
    run.Controller().OnClickAnywhere(); // the game starts counting
    int blinks = 0;
    bool shaking = false;
    for (int frame = 0; frame < 25 * 60; ++frame) {
        run.Step();
        bool any = false;
        for (const auto& [id, object] : run.Board().Objects()) any |= object->IsShaking();
        // Counts the start of a shake, not its frames: a blink that lasts many frames adds one, as
        // shaking then holds true from the frame before.
        if (any && !shaking) ++blinks;
        shaking = any;
        // Frame 540 is 9 s, one second before the hint is due.
        if (frame == 9 * 60) {
            EXPECT_EQ(blinks, 0);
        }
    }
    // The loop ran for 25 s, more than twice the ten-second wait, so a hint that repeated by
    // itself would have shown up as a second blink.
    EXPECT_EQ(blinks, 1);
    run.Controller().OnClickAnywhere(); // the next action re-arms it
    // 11 s leave a second of margin after the new wait. Both blinks and shaking carry over from
    // the first loop, so the expected total is 2.
    for (int frame = 0; frame < 11 * 60; ++frame) {
        run.Step();
        bool any = false;
        for (const auto& [id, object] : run.Board().Objects()) any |= object->IsShaking();
        if (any && !shaking) ++blinks;
        shaking = any;
    }
    EXPECT_EQ(blinks, 2);
}

TEST(StageHint, HintFlightLeavesTheBoardAsItWas) {
    StageRun run(Deal(true, BuiltInDeal(true, 2)));
    ASSERT_TRUE(run.Ready());
    auto before = Position(run);
    run.Controller().OnHintsPressed();
    // Two seconds for the hint to show itself. It must leave no undo entry and no counted move
    // behind, and the board must take input again.
    run.Step(120);
    EXPECT_EQ(Position(run), before);
    EXPECT_EQ(run.Controller().UndoCount(), 0u);
    EXPECT_EQ(run.Controller().GetManagerLogic().moves, 0);
    EXPECT_TRUE(run.Board().AcceptsInput());
}

TEST(StageAutoComplete, FinishesTheGameWhateverTheAutoTapOptionAndReportsNothingMoreBeforeTheEnd) {
    SetScoring(Scoring::Standard);
    StageRun run(Deal(true, BuiltInDeal(true, 0)));
    ASSERT_TRUE(run.Ready());
    // Stops as soon as the tableau has no face-down card left, which comes before the win, so
    // auto-complete still has cards to move.
    PlaySolutionUntil(run, [&] { return run.Model().IsCommunityHasAllOpenCard(); });
    ASSERT_TRUE(run.Model().IsCommunityHasAllOpenCard());
    EXPECT_FALSE(run.Model().IsComplete());
    run.Step(45); // the buttons come 0.5 s later and mark the game ended for the platform
    EXPECT_TRUE(ScoreSubmitLogic::IsGameEnded());
    // Taken after the game was marked ended, so every placement made by auto-complete falls after
    // it. Exactly one more record, the end amount, may follow.
    size_t reports = run.scores.records.size();
    GameSettings::Instance().isAutoTapMoveSet = false;
    bool won = false;
    // The listener is added before OnAuto, so the event cannot slip by unheard.
    run.Controller().GameEnded.Add([&](bool w) { won = w; });
    run.Controller().OnAuto();
    ASSERT_TRUE(run.RunUntil([&] { return won; }, 6000));
    EXPECT_TRUE(run.Model().IsComplete());
    ASSERT_EQ(run.scores.records.size(), reports + 1);
    EXPECT_EQ(run.scores.records.back().amount, ScoreSubmitLogic::kGameEndAmount);
}

TEST(StageWin, WinSequenceReportsAndForgetsTheGame) {
    SetScoring(Scoring::Vegas);
    StageRun run(Deal(true, BuiltInDeal(true, 1)));
    ASSERT_TRUE(run.Ready());
    int wonBefore = StatsSettings::Instance().GetGamesWonTotal();
    bool ended = false, won = false;
    // Two flags tell a game that has not ended from one that ended in a loss. With won alone both
    // would look the same.
    run.Controller().GameEnded.Add([&](bool w) {
        ended = true;
        won = w;
    });
    PlaySolutionUntil(run, [] { return false; });
    ASSERT_TRUE(run.RunUntil([&] { return ended; }, 600));
    EXPECT_TRUE(won);
    ManagerLogic& logic = run.Controller().GetManagerLogic();
    EXPECT_EQ(logic.score, 260 + ManagerLogic::TimeBonus(logic.timer));
    ASSERT_EQ(run.tracker.completes.size(), 1u);
    EXPECT_EQ(run.tracker.completes[0], logic.score);
    EXPECT_EQ(run.tracker.scores.back(), logic.score);
    // The start of a game accounts for one, as the deal test shows, and the win adds the second.
    EXPECT_EQ(run.ads.standard, 2);
    EXPECT_EQ(run.scores.records.back().amount, ScoreSubmitLogic::kGameEndAmount);
    // The milestone is the total of games won with this one included, so it is compared with the
    // count read before the game.
    EXPECT_EQ(run.scores.records.back().milestone, wonBefore + 1);
    EXPECT_TRUE(run.Controller().IsBestTime());
    EXPECT_EQ(engine::PlayerPrefs::GetString(ResumeStore::kDataInMatch), "");
    EXPECT_TRUE(GameSettings::Instance().calendarData[0].empty());
    EXPECT_TRUE(GameSettings::Instance().isGameWon);
    // The next new game asks the rate-us rules after a win.
    run.Controller().OnNewGamePressed();
    EXPECT_EQ(run.rateUs.checks, 1);
    ASSERT_TRUE(run.Ready());
    EXPECT_EQ(run.tracker.starts, 2);
    EXPECT_EQ(run.started.raised, 2);
}

TEST(StageFlow, StatesLinesRestartAndReturnFromTheMenu) {
    std::vector<std::string> lines;
    // Declared before the run, so it is already listening when the first state line is written and
    // is destroyed after the run.
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    StageRun run(Deal(true, LibraryDeal(true, 1)));
    ASSERT_TRUE(run.Ready());
    // Counts the lines that contain the text anywhere, so "SetState: " matches every state change
    // and "SetState: Game" those that enter the game.
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("SetState: Game"), 1);
    GameFlowDispatcher& flow = *run.stage.flow;
    // Back from the menu before any action: a new deal.
    flow.FromManagerToMenu();
    EXPECT_FALSE(GameSettings::Instance().isGameStarted);
    EXPECT_EQ(flow.State(), TX_SolitaireState::Menu);
    flow.FromMenuToGame();
    EXPECT_EQ(run.started.raised, 2);
    ASSERT_TRUE(run.Ready());
    // After one counted action the same game continues.
    run.Board().PressStock();
    run.Step(20);
    flow.FromManagerToMenu();
    flow.FromMenuToGame();
    // Still 2: the draw was a counted action, so coming back from the menu continues the game and
    // raises no start.
    EXPECT_EQ(run.started.raised, 2);
    // A restart keeps the state and still raises the event.
    run.Controller().OnRestartPressed();
    EXPECT_EQ(flow.State(), TX_SolitaireState::Game);
    EXPECT_EQ(run.started.raised, 3);
    ASSERT_TRUE(run.Ready());
    EXPECT_TRUE(run.Controller().Steps().dataCardResumes.empty());
    // Settings: no critical change continues, a critical change deals anew.
    flow.FromManagerToSettings();
    flow.FromSettingsToGame();
    EXPECT_EQ(run.started.raised, 3);
    // Set before leaving for the settings, and used up on the way back: the flag is cleared once
    // the new deal has been made.
    GameSettings::Instance().isCriticalChanges = true;
    flow.FromManagerToSettings();
    flow.FromSettingsToGame();
    EXPECT_EQ(run.started.raised, 4);
    EXPECT_FALSE(GameSettings::Instance().isCriticalChanges);
    // One line for the start, two for each of the two trips to the menu and two for each of the
    // two trips to the settings: 1 + 4 + 4 = 9. The restart stays in the same state and adds none.
    EXPECT_EQ(count("SetState: "), 9);
}

} // namespace
} // namespace session

namespace session {
namespace {

using namespace testing;

// The mouse through the engine's event system: a press, moves and a release drag a card onto its
// destination; a press and release on a card taps it.
TEST(StagePointer, DragAndTapWithTheMouse) {
    GameOptions options;
    options.isOneCardSet = true;
    options.dealPair = BuiltInDeal(true, 0);
    StageRun run(options);
    ASSERT_TRUE(run.Ready());
    const game::ContractCommand* first = nullptr;
    for (const auto& step : run.Model().GetSolution())
        if (step.action != game::ContractCommand::State::TurnCard) {
            // Turn steps are skipped because they are not something the player drags. The first
            // step left has to be a move, or this deal would not suit the test.
            first = &step;
            break;
        }
    ASSERT_TRUE(first && first->action == game::ContractCommand::State::Move);
    engine::Input& input = engine::UiSystem::Of(run.engine).GetInput();
    // Pointer positions count y down from the top of the screen while world y goes up, so y is
    // subtracted from the screen height: a world y of 700 on a screen 800 high becomes 100.
    auto screenOf = [&](int id) {
        engine::RectTransform& rect = run.Board().Object(id)->Rect();
        engine::Vector2 world = rect.TransformPoint({0, -60}); // a little below the card's top edge
        return engine::Vector2{world.x, static_cast<float>(input.ScreenHeight()) - world.y};
    };
    // The solution may name a card or a base that is covered by now, so the pile's present top is
    // looked up as the card to drop on.
    int top = game::Board::Top(run.Graph().FindCardItem(first->idTo))->Id;
    engine::Vector2 from = screenOf(first->idFrom);
    engine::Vector2 to = screenOf(top);
    // Adding to a screen y moves down, so the dragged card ends up 60 scaled units lower than the
    // top card, and so overlaps it without covering it exactly.
    to.y += 60 * run.Board().CardScale();
    input.PushPointerDown(0, from.x, from.y);
    run.Step();
    // Ten equal moves, one per frame. Dividing by 10.0f keeps the fraction, and the last move, k =
    // 10, lands exactly on the target.
    for (int k = 1; k <= 10; ++k) {
        engine::Vector2 at = from + (to - from) * (k / 10.0f);
        input.PushPointerMove(0, at.x, at.y);
        run.Step();
    }
    EXPECT_TRUE(run.Board().IsDragging());
    EXPECT_EQ(run.Board().DraggedId(), first->idFrom);
    // Asked while the card is still held, so a wrong offset between pointer and card shows here
    // before the release.
    std::vector<int> near = run.Board().FindPilesToDropOn(first->idFrom);
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near[0], top); // the card follows the pointer from where it was pressed
    input.PushPointerUp(0, to.x, to.y);
    run.Step();
    EXPECT_FALSE(run.Board().IsDragging());
    // The whole drag must count as one step, however many pointer moves it took.
    ASSERT_EQ(run.Controller().Steps().dataCardResumes.size(), 1u);
    EXPECT_EQ(run.Controller().Steps().dataCardResumes[0].id, first->idFrom);
    EXPECT_EQ(game::Board::PileOf(run.Graph().FindCardItem(first->idFrom)),
              game::Board::PileOf(run.Graph().FindCardItem(first->idTo)));
    // The card has to land before the tap, so that its flight does not mix with the next input.
    ASSERT_TRUE(run.RunUntil([&] { return !run.Board().AnyInFlight(); }));

    // A tap on the stock draws.
    engine::Vector2 stock = screenOf(run.Graph().PileIds(game::DECK_PIVOT).back());
    input.PushPointerDown(0, stock.x, stock.y);
    run.Step();
    input.PushPointerUp(0, stock.x, stock.y);
    run.Step();
    ASSERT_EQ(run.Controller().Steps().dataCardResumes.size(), 2u);
    EXPECT_TRUE(run.Controller().Steps().dataCardResumes[1].ShiftDeck());
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
}

} // namespace
} // namespace session

namespace session {
namespace {

using namespace testing;

// The consistency harness agrees with the board and the model through play, and one card shown
// differently on the board gives one pair of records and a matched count of 51.
TEST(StageDebugHarness, BoardAndModelAgreeThroughPlayAndOneDifferenceIsReported) {
    std::vector<std::string> lines;
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    GameOptions options;
    options.isOneCardSet = false;
    options.dealPair = LibraryDeal(false, 21);
    StageRun run(options, {}, true);
    ASSERT_TRUE(run.Ready());
    PlaySolutionUntil(
        run, [] { return false; }, 40);
    // Four seconds of standing still give the harness time to compare. Neither of its messages may
    // have appeared by then.
    run.Step(4 * 60);
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Cards not equal"), 0);
    EXPECT_EQ(count("Mached Cards"), 0);
    int faceDown = run.Graph().PileIds(game::COMMUNITY_PIVOTS[6]).front();
    ASSERT_FALSE(run.Graph().FindCardItem(faceDown)->isOppened);
    // Turns the card in the graph alone, without telling the model, so the two differ in one card
    // out of 52 and 51 still match.
    run.Graph().TurnCard(faceDown, true);
    // 70 frames are about 1.17 s. The same difference must have been written once by then, not
    // again and again.
    run.Step(70);
    EXPECT_EQ(count("Cards not equal"), 1);
    EXPECT_EQ(count("DEBUG: Mached Cards Test Error: matched count 51"), 1);
    // From the deal, the solution played at once but for its last five steps.
    run.Graph().TurnCard(faceDown, false);
    // The card was turned back first, so that the restart begins with board and model in agreement
    // and the count of messages stays at 1.
    run.Controller().OnRestartPressed();
    ASSERT_TRUE(run.Ready());
    run.Controller().OnComplete80();
    run.Step(4 * 60);
    EXPECT_GT(run.Board().CardsInFoundation(), 30);
    EXPECT_FALSE(run.Model().IsComplete());
    EXPECT_EQ(count("Cards not equal"), 1);
    EXPECT_TRUE(ModelMatchesBoard(run.Model(), run.Graph()));
}

} // namespace
} // namespace session

namespace session {
namespace {

using namespace testing;

// Returns the first burst that is active, or null when none shows. Board objects without a Salute
// child are passed over.
engine::GameObject* ShownSalute(StageRun& run) {
    for (const auto& [id, object] : run.Board().Objects())
        if (engine::GameObject* salute = object->GetGameObject().FindChild("Salute"))
            if (salute->ActiveSelf()) return salute;
    return nullptr;
}

TEST(StageSalute, ACardLandingOnAFoundationBurstsItsSuitOnlyWithEffectsOn) {
    for (bool effects : {false, true}) {
        engine::PlayerPrefs::DeleteAll(); // no game to resume: each run deals anew
        ScoreSubmitLogic::ForgetCache();
        StageRun run(Deal(true, BuiltInDeal(true, 0)));
        ASSERT_TRUE(run.Ready());
        // Set after the stage is ready and before the first solution step, so the option is in
        // place before any card reaches a foundation.
        GameSettings::Instance().isEffectSet = effects;
        bool seen = false;
        // The stop condition doubles as a probe: it looks for a burst each time it is asked, so
        // one that appears during play is not missed. The result is kept with |=, as a later look
        // may find it gone.
        PlaySolutionUntil(run, [&] {
            seen |= ShownSalute(run) != nullptr;
            return run.Board().CardsInFoundation() >= 1;
        });
        ASSERT_GE(run.Board().CardsInFoundation(), 1);
        // The first foundation card may still be flying, so the search goes on until a burst is
        // seen or all cards have landed. With effects off the landing ends the wait.
        run.RunUntil([&] { return (seen |= ShownSalute(run) != nullptr) || !run.Board().AnyInFlight(); }, 600);
        run.Step(2);
        seen |= ShownSalute(run) != nullptr;
        EXPECT_EQ(seen, effects);
        if (effects) {
            // The burst runs out and hides itself.
            EXPECT_TRUE(run.RunUntil([&] { return ShownSalute(run) == nullptr; }, 120));
        }
    }
    // The settings are one shared object that outlives the test. The loop already ends with
    // effects on, and this keeps them on for later tests even if the order of the loop is changed.
    GameSettings::Instance().isEffectSet = true;
}

} // namespace
} // namespace session
