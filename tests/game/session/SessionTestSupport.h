/*
 * Lets a test run the whole game scene by hand and compare the rules model with the board on
 * screen. StageRun builds the scene in its own engine with services that count or store their
 * calls, and time moves when the test steps frames. A typical test constructs a run, waits with
 * Ready, plays with PlaySolutionUntil, then looks at the recorders or asks ModelMatchesBoard.
 * SetScoring writes to the shared GameSettings instance, so its choice outlasts a single run.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PlayerPrefs.h"
#include "game/session/GameSettings.h"
#include "game/session/SessionPorts.h"
#include "kit/startup/MainThreadDispatcher.h"

namespace session::testing {

// Recording fakes of the services around a game session.
struct RecordingScores : IScoreSender {
    // The values stay optional, so a test can tell an argument that was left out from one sent as
    // zero.
    struct Record {
        std::optional<int> amount;
        std::optional<int> milestone;
    };
    std::vector<Record> records;
    void SubmitData(std::optional<int>, std::optional<int> amount, std::optional<bool>, std::optional<bool>,
                    std::optional<int> milestone) override {
        records.push_back({amount, milestone});
    }
    // Keeps one entry per submission in call order, with -1 standing for a missing amount:
    // submissions of 5, nothing and 0 give {5, -1, 0}.
    std::vector<int> Amounts() const {
        std::vector<int> out;
        for (const Record& r : records) out.push_back(r.amount.value_or(-1));
        return out;
    }
};

struct RecordingTracker : IEventTracker {
    int starts = 0;
    std::vector<int> completes;
    std::vector<int> scores;
    void GameStart(Difficulty) override { ++starts; }
    void GameComplete(int score, bool, Difficulty) override { completes.push_back(score); }
    void ReportScore(int score, bool) override { scores.push_back(score); }
};

struct RecordingAds : IAdsService {
    int standard = 0, midgame = 0, early = 0;
    // Set by the test. ShowEarlyInter only counts and leaves this flag alone, so the answer of
    // IsEarlyInterShowedAlready changes only when a test changes it.
    bool earlyShown = false;
    void ShowInterstitialStandard() override { ++standard; }
    void ShowInterstitialMidgame() override { ++midgame; }
    bool IsEarlyInterShowedAlready() const override { return earlyShown; }
    void ShowEarlyInter() override { ++early; }
};

struct FixedUser : IPlatformUser {
    // Read again on every UserId call, so a test may switch the user while the scene is running.
    std::string id;
    std::string UserId() const override { return id; }
};

struct CountingEvent : IGameEvent {
    int raised = 0;
    void Raise() override { ++raised; }
};

struct RecordingRateUs : IRateUs {
    int checks = 0;
    void ShowReviewCheck(bool, float) override { ++checks; }
};

// Queued preference writes of the kit reach the store.
inline void Drain() {
    kit::MainThreadDispatcher::Drain();
}

} // namespace session::testing

#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "game/rules/SolutionAsset.h"
#include "game/session/BoardView.h"
#include "game/session/ContinueModeGame.h"
#include "game/session/GameFlow.h"
#include "game/session/ResumeRecords.h"
#include "game/session/StageScene.h"

namespace session::testing {

enum class Scoring {
    Standard,
    Vegas,
    Cumulative
};

// Writes all three flags from one value, so exactly one is true afterwards and nothing remains
// from an earlier choice.
inline void SetScoring(Scoring scoring) {
    GameSettings& s = GameSettings::Instance();
    s.isStandardSet = scoring == Scoring::Standard;
    s.isVegasSet = scoring == Scoring::Vegas;
    s.isCumulativeVegasSet = scoring == Scoring::Cumulative;
}

// An unreadable asset gives a default DealPair and no error, so a caller that needs a real deal
// has to check the result.
inline game::DealPair LibraryDeal(bool oneCard, int index) {
    auto text = game::ReadTextAsset(std::string(TX_SOURCE_DIR) + "/assets/deals/" +
                                    (oneCard ? "textAssetOneCard.txt" : "textAssetThreeCards.txt"));
    return text ? game::SolutionAsset(*text).GetPair(index) : game::DealPair{};
}

inline game::DealPair BuiltInDeal(bool oneCard, int index) {
    game::CData builtIn;
    if (auto text = game::ReadTextAsset(std::string(TX_SOURCE_DIR) + "/assets/deals/CData.txt"))
        builtIn.LoadSolutions(*text);
    return builtIn.Get(oneCard, index);
}

// The game scene in an engine of its own, with recording services, stepped by hand.
struct StageRun {
    engine::Engine engine;
    RecordingScores scores;
    RecordingTracker tracker;
    RecordingAds ads;
    FixedUser user;
    CountingEvent started;
    RecordingRateUs rateUs;
    std::vector<std::string> lines;
    StageObjects stage;

    // The scene receives pointers to the recorders and a callback holding this object's address,
    // so a run has to stay where it was constructed; copying or moving it would leave the scene
    // writing to the old one.
    explicit StageRun(GameOptions game = {}, AutoplayOptions autoplay = {}, bool debugHarness = false) {
        engine.GetResources().SetRoot(std::string(TX_SOURCE_DIR) + "/assets");
        StageOptions options;
        options.services.scores = &scores;
        options.services.tracker = &tracker;
        options.services.ads = &ads;
        options.services.user = &user;
        options.services.gameStarted = &started;
        options.services.rateUs = &rateUs;
        options.game = std::move(game);
        // A game without a seed gets 7, which keeps runs repeatable; a seed chosen by the test is
        // left as it is.
        if (!options.game.seed) options.game.seed = 7;
        options.autoplay = autoplay;
        options.paintArt = false;
        options.showControls = false;
        options.debugHarness = debugHarness;
        options.out = [this](const std::string& line) { lines.push_back(line); };
        // The options are captured by copy because the builder stays registered in the engine
        // after this local is gone. Each build of the scene replaces the pointers in stage.
        engine.AddScene(kStageScene, [this, options](engine::Engine& e) { stage = BuildStage(e, options); });
        engine.LoadScene(kStageScene);
    }
    void Step(int frames = 1) {
        for (int k = 0; k < frames; ++k) engine.Step(1.0 / 60);
    }
    // Steps until the predicate holds; false when it did not within the frames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        // The predicate is asked before each step, so a condition that already holds costs no
        // frame, and the call after the loop sees the effect of the last step. The default of
        // 20000 frames is about 333 seconds of game time.
        for (int k = 0; k < maxFrames; ++k) {
            if (done()) return true;
            engine.Step(1.0 / 60);
        }
        return done();
    }
    // Dealt, loaded and with every card at rest.
    bool Ready() {
        return RunUntil([this] {
            return stage.controller->IsReady() && !stage.board->AnyInFlight() &&
                   !stage.board->Object(game::DECK_PIVOT)->IsFlipping();
        });
    }
    GameController& Controller() { return *stage.controller; }
    BoardView& Board() { return *stage.board; }
    game::Solitaire& Model() { return *stage.controller->GetSolitaire(); }
    game::Board& Graph() { return stage.board->Graph(); }
};

} // namespace session::testing

namespace session::testing {

// Model and board hold every card in the same pile with the same face.
inline bool ModelMatchesBoard(game::Solitaire& model, const game::Board& board) {
    // Follows the childCard chain from the pile's base and compares it with the beginning of the
    // model's pile. Surplus model cards pass here, so the callers compare the pile sizes first.
    auto same = [](const std::vector<game::Card>& cards, const game::CardNode* base, bool reversed) {
        std::vector<const game::CardNode*> shown;
        for (const game::CardNode* n = base->childCard; n; n = n->childCard) shown.push_back(n);
        if (reversed) std::reverse(shown.begin(), shown.end());
        if (cards.size() < shown.size()) return false;
        for (size_t k = 0; k < shown.size(); ++k)
            if (cards[k].id != shown[k]->Id || cards[k].isOpened != shown[k]->isOppened) return false;
        return true;
    };
    for (int k = 0; k < 4; ++k) {
        const auto& pile = model.data.holder[1 + k].element;
        if (pile.size() != board.PileIds(game::THRON_PIVOTS[k]).size() ||
            !same(pile, board.GetFoundationStacks()[k], false))
            return false;
    }
    for (int k = 0; k < 7; ++k) {
        const auto& pile = model.data.holder[5 + k].element;
        if (pile.size() != board.PileIds(game::COMMUNITY_PIVOTS[k]).size() ||
            !same(pile, board.GetTableuStacks()[k], false))
            return false;
    }
    std::vector<int> deck;
    std::vector<int> stock = board.PileIds(game::DECK_PIVOT);
    // The model keeps stock and waste in one pile: the board's stock backwards, then the waste
    // forwards. Stock {3, 2, 1} and waste {9} must match {1, 2, 3, 9}.
    deck.insert(deck.end(), stock.rbegin(), stock.rend());
    std::vector<int> waste = board.PileIds(game::WASTE_PIVOT);
    deck.insert(deck.end(), waste.begin(), waste.end());
    const auto& pile0 = model.data.holder[0].element;
    if (pile0.size() != deck.size()) return false;
    for (size_t k = 0; k < deck.size(); ++k)
        if (pile0[k].id != deck[k]) return false;
    return true;
}

// Plays the deal's solution as the player would, one action every ten frames, until the predicate
// holds after an action or the solution ends; the number of actions played.
inline int PlaySolutionUntil(StageRun& run, const std::function<bool()>& stop, int maxActions = 100000) {
    using State = game::ContractCommand::State;
    int actions = 0;
    // Taken once before the first action, so the loop walks a list of its own while the moves
    // change the game.
    const auto solution = run.Model().GetSolution();
    for (const game::ContractCommand& step : solution) {
        if (actions >= maxActions || stop()) break;
        // These steps need no input from the player, so they neither take frames nor count as
        // actions.
        if (step.action == State::TurnCard || step.action == State::Nothing) continue;
        if (step.action == State::Move)
            run.Board().DropCard(step.idFrom, {step.idTo});
        else
            run.Board().PressStock();
        ++actions;
        // Ten frames are a sixth of a second, in which the action can take effect before the
        // predicate is asked again.
        run.Step(10);
    }
    return actions;
}

} // namespace session::testing
