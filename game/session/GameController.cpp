/*
 * Runs a solitaire game from deal to result: it deals or restores, turns board events into
 * commands, and watches each frame for idle hints, auto-complete and the win. A move, deck shift
 * or deck turn is recorded as a resume step, executed through the undo history, then counted and
 * saved. The commands call back into this controller, which changes the rules model only when
 * loading is done or a restore is replaying. Model and board share one graph. Setup must come
 * first, since the rest relies on the pointers it stores.
 */
#include "game/session/GameController.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "game/rules/StringsConvert.h"
#include "game/session/DebugGame.h"
#include "game/session/GameFlow.h"
#include "game/session/GameSettings.h"
#include "game/session/ScoreSubmitLogic.h"
#include "game/session/StatsSettings.h"
#include "game/ui/fx/Sound.h"
#include "kit/prefs/PlayerPrefsManager.h"

namespace session {

using game::CardNode;
using game::CommandPtr;
using Speeds = SmoothMovementManager::Speed;

namespace {

// Tells the shared delayed routine what to do when its wait ends: show the complete button or
// finish the game.
enum Delayed {
    kShowComplete,
    kWin
};

struct Libraries {
    game::SolutionAsset oneCard{""};
    game::SolutionAsset threeCards{""};
    game::CData builtIn;
};

// Loads the deal texts on the first call and keeps them for the rest of the run. The static is set
// before loading, so a text that fails is logged once, keeps its default library and is not tried
// again.
const Libraries& DealLibraries(engine::Engine& engine) {
    static std::unique_ptr<Libraries> libraries;
    if (!libraries) {
        libraries = std::make_unique<Libraries>();
        const GameSettings& s = GameSettings::Instance();
        std::string error;
        if (auto text = engine.GetResources().LoadText(s.textAssetOneCard, &error))
            libraries->oneCard = game::SolutionAsset(text->text);
        else
            engine::Log::Error("[StageManager] " + error);
        if (auto text = engine.GetResources().LoadText(s.textAssetThreeCards, &error))
            libraries->threeCards = game::SolutionAsset(text->text);
        else
            engine::Log::Error("[StageManager] " + error);
        if (auto text = engine.GetResources().LoadText("deals/CData", &error)) {
            if (!libraries->builtIn.LoadSolutions(text->text, &error)) engine::Log::Error("[StageManager] " + error);
        } else {
            engine::Log::Error("[StageManager] " + error);
        }
    }
    return *libraries;
}

} // namespace

const game::SolutionAsset& DealLibrary(engine::Engine& engine, bool isOneCardSet) {
    return isOneCardSet ? DealLibraries(engine).oneCard : DealLibraries(engine).threeCards;
}

void GameController::Setup(BoardView& board, ContinueModeGame& resume, CommandListUpdater& listPlayer,
                           const SessionServices& services, IGameHud* hud, GameOptions options) {
    _board = &board;
    _resume = &resume;
    _listPlayer = &listPlayer;
    _services = services.WithDefaults();
    _hud = hud ? hud : &_noHud;
    _options = std::move(options);
    // A given seed makes the drawn deals and the picked hints repeatable.
    _random = _options.seed ? game::Random(*_options.seed) : game::Random();
    _logic = std::make_unique<ManagerLogic>(*_services.tracker, _hud);
    // Undo also drops the last recorded step, so the steps saved afterwards lead to the position
    // after the undo.
    _executor.onUnexecuted = [this] { _resume->UndoCardInMatch(); };
    GameSettings::Instance().isGameStarted = false;
    ScoreSubmitLogic::SetSender(_services.scores);
    _board->Setup(
        this, _services, [this] { return _resume->LoadSuccess(); }, nullptr);
}

// Restore closes the load gate, so the restoring flag is what lets the replayed commands reach the
// model.
bool GameController::ActsOnModel() const {
    return _resume->LoadSuccess() || _restoring;
}

// Player input and the frame update wait until a model exists and no set-up, restore or dealing is
// under way.
bool GameController::IsReady() const {
    return _solitaire && !_setupPending && _resume->LoadSuccess() && !_restoring && !_board->IsDealing();
}

// A pile base does not count as an open parent, so a card lying directly on its base gives false,
// as does an unknown id.
bool GameController::ParentOpen(int parentId) const {
    const CardNode* parent = _board->Graph().FindCardItem(parentId);
    return parent && !parent->isRoot && parent->isOppened;
}

// ---- deal set-up ----

void GameController::OnNewGame() {
    _board->UnblinkAll();
    // A second request replaces a set-up that is still waiting, so two deals cannot follow each
    // other.
    if (_setup) StopRoutine(_setup);
    bool restoring = _resume->Stored().has_value();
    _setupPending = true;
    _setup = StartRoutine(DealSetup());
    // A game to be restored is not reported as a new start here; DealSetup reports it if the
    // restore fails.
    if (!restoring) _services.tracker->GameStart(Difficulty::None);
}

engine::Routine GameController::DealSetup() {
    co_await engine::NextFrame();
    if (!isFirstInitFixed) {
        isFirstInitFixed = true;
        co_await engine::NextFrame();
    }
    _setupPending = false;
    if (_resume->Stored()) {
        // A copy is needed: Restore resets the stored game on its way, which would leave a
        // reference dangling.
        StoredGame stored = *_resume->Stored();
        // True also covers a game dealt again from its start after a failed replay; only an
        // unreadable deal goes on to a new one.
        if (Restore(stored)) co_return;
        _services.tracker->GameStart(Difficulty::None);
    }
    if (!InitSolitaire()) co_return;
    _hud->ResetStatusBars();
    _logic->InitScoring();
    game::ConstantContainer ids = _solitaire->GetStackHolderId();
    _board->Init(ids.NULL_CARD(), ids.DECK_STACK_HOLDER(), ids.FOUNDATION_STACK_HOLDER(), ids.TABLEAU_STACK_HOLDER(),
                 _solitaire->GetStartingCards(), _dealContract);
    if (_resume->LoadSuccess()) PlayerPrefAPI::Set();
    SetDeckImage();
    RestartDebugGame();
    _services.ads->ShowInterstitialStandard();
}

void GameController::RestartDebugGame() {
    if (!_debug || !_solitaire) return;
    // Starting over gives the new deal the harness's start delay before the first comparison.
    _debug->StopTesting();
    _debug->StartTesting([this] { return BoardCards(*_board); }, [this] { return _solitaire->GetAllCards(); });
}

void GameController::OnComplete80() {
    if (!IsReady()) return;
    std::vector<CommandPtr> list =
        _builder->ConvertContractCommandToICommand(_solitaire->GetSolution(), GameSettings::Instance().isOneCardSet);
    if (list.size() <= 5) return;
    Speed(Speeds::Move);
    // All but the last five commands of the solution are played, each of them undoable: a list of
    // 80 runs 75, and one of five or fewer runs none.
    for (size_t k = 0; k + 5 < list.size(); ++k) _executor.Execute(list[k], true);
}

void GameController::BuildModel(const game::ParsedDeal& parsed) {
    _solitaire = std::make_unique<game::Solitaire>(parsed.deck, parsed.solution, _random.Next(0, 1 << 30));
    _solitaire->SetBoard(&_board->Graph());
    game::CommandBuilderContext context;
    context.isStandardSet = [] { return GameSettings::Instance().isStandardSet; };
    context.loadSuccess = [this] { return ActsOnModel(); };
    context.errorLog = [](const std::string& line) { engine::Log::Error(line); };
    // The builder refers to this very model, so the two are always replaced together.
    _builder = std::make_unique<game::CommandBuilder>(*_solitaire, *this, *_board, std::move(context));
    _dealContract = game::Board::StandardDealContract();
}

bool GameController::InitSolitaire() {
    ScoreSubmitLogic::ResetCounters();
    GameSettings& s = GameSettings::Instance();
    if (_options.isOneCardSet) s.isOneCardSet = *_options.isOneCardSet;
    const Libraries& libraries = DealLibraries(GetEngine());
    const game::SolutionAsset& library = s.isOneCardSet ? libraries.oneCard : libraries.threeCards;
    game::DealPair pair;
    if (_options.dealPair) {
        pair = *_options.dealPair;
    } else if (_options.dealIndex) {
        pair = library.GetPair(*_options.dealIndex);
        if (pair[0].empty())
            engine::Log::Warning("[StageManager] the library has no deal " + std::to_string(*_options.dealIndex) +
                                 "; a deal is drawn");
    }
    // Reached when no deal was asked for or the requested index has none; an explicit pair comes
    // first, then an index, then the choice by the game's own rules.
    if (pair[0].empty()) {
        bool firstPlayed = kit::PlayerPrefsManager::GetBool("isFirstPlayed", false);
        game::DealChoice choice =
            game::ChooseDeal(firstPlayed, s.calendarData, library, libraries.builtIn, s.isOneCardSet, _random);
        pair = choice.pair;
        if (choice.firstPlayed) {
            kit::PlayerPrefsManager::SetBool("isFirstPlayed", true);
            kit::PlayerPrefsManager::Save();
        }
    }
    // The requested deal serves once; the next new game draws its own.
    _options.dealPair.reset();
    _options.dealIndex.reset();
    game::ParsedDeal parsed = game::ParseDeal(pair);
    if (!parsed.Ok()) {
        // A stored or drawn deal that cannot be read: a library deal instead.
        engine::Log::Warning("[StageManager] the deal cannot be read (" + parsed.error + "); another is drawn");
        // One other deal is tried, and if that fails as well no model is built and the set-up
        // stops.
        pair = library.Get(_random);
        parsed = game::ParseDeal(pair);
        if (!parsed.Ok()) {
            engine::Log::Error("[StageManager] no playable deal in the library: " + parsed.error);
            return false;
        }
    }
    // Kept in the settings, where ChooseDeal receives it next time unless ClearAllDataCard(true)
    // empties it first.
    s.calendarData = pair;
    BuildModel(parsed);
    _deal = DealInMatch{
        pair[0], pair[1], s.isOneCardSet, s.isCalendarGame, s.calendarGameDay, s.calendarGameMonth, s.calendarGameYear};
    return true;
}

// ---- restore ----

bool GameController::Restore(const StoredGame& stored) {
    GameSettings& s = GameSettings::Instance();
    // A closed gate keeps saves from overwriting the stored game while it is being rebuilt.
    _resume->SetLoadSuccess(false);
    game::ParsedDeal parsed = game::ParseDeal({stored.deal.data1, stored.deal.data2});
    if (!parsed.Ok()) {
        engine::Log::Warning("[ContinueModeGame] the stored deal cannot be read (" + parsed.error +
                             "); a new game is dealt");
        _resume->ClearAllDataCard(false);
        return false;
    }
    engine::Log::Info("LoadContinueMatch");
    s.isOneCardSet = stored.deal.isOneCardSet;
    s.isCalendarGame = stored.deal.isCalendarGame;
    s.calendarGameDay = stored.deal.calendarGameDay;
    s.calendarGameMonth = stored.deal.calendarGameMonth;
    s.calendarGameYear = stored.deal.calendarGameYear;
    s.calendarData = {stored.deal.data1, stored.deal.data2};
    _deal = stored.deal;
    BuildModel(parsed);
    _hud->ResetStatusBars();
    _logic->InitScoring();
    _executor.Reset();
    // ReplayStep records each step again, so the list has to start empty.
    _resume->Steps().dataCardResumes.clear();
    s.countDeckTurn = 0;
    // From here commands reach the model in spite of the closed gate, while their sounds and
    // scores are held back.
    _restoring = true;
    _board->restoring = true;
    _board->DealInstantly(_solitaire->GetStartingCards(), _dealContract);
    size_t replayed = 0;
    for (const DataCardResume& step : stored.steps.dataCardResumes) {
        // Later steps build on this one, so the replay ends at the first that cannot be played.
        if (!ReplayStep(step)) break;
        ++replayed;
    }
    _board->restoring = false;
    _restoring = false;
    _board->SettleAll();
    if (replayed != stored.steps.dataCardResumes.size()) {
        // The steps do not replay from the deal: the game restarts from its deal.
        engine::Log::Warning("[ContinueModeGame] stored step " + std::to_string(replayed + 1) +
                             " cannot be played; the deal starts again");
        _resume->ClearAllDataCard(false);
        _resume->RestoreDone();
        _executor.Reset();
        s.countDeckTurn = 0;
        _logic->InitScoring();
        _board->Init(-1, -100, game::THRON_PIVOTS, game::COMMUNITY_PIVOTS, _solitaire->GetStartingCards(),
                     _dealContract);
        // The old model already carries the replayed moves; a fresh one is built from the same
        // parsed deal.
        _solitaire = nullptr;
        BuildModel(parsed);
        _services.tracker->GameStart(Difficulty::None);
        // The game is dealt, though from its beginning, so the caller must not deal another.
        return true;
    }
    if (ResumeStore::Snapshot(_board->Graph()) != stored.snapshot)
        engine::Log::Warning("[ContinueModeGame] the stored position differs from the replayed steps; the "
                             "replayed position is kept");
    // Moves, time and score come from the stored status after the replay, since replayed commands
    // add no score.
    _logic->SetBeginMove(stored.status.move);
    _logic->SetBeginTimer(stored.status.timer);
    _logic->SetScore(stored.status.score);
    // A resumed game has been counted as played when it started.
    s.isGameStarted = !stored.steps.dataCardResumes.empty();
    _resumed = true;
    // The gate must open before SaveProgress below, which stores nothing while it is closed.
    _resume->SetLoadSuccess(true);
    _resume->RestoreDone();
    PlayerPrefAPI::Set();
    SetDeckImage();
    SaveProgress();
    RestartDebugGame();
    return true;
}

// Plays one stored step, or returns false before anything is changed if it does not fit the
// position. The rules are checked again here, so damaged records cannot force an illegal move.
bool GameController::ReplayStep(const DataCardResume& step) {
    game::Board& graph = _board->Graph();
    GameSettings& s = GameSettings::Instance();
    CommandPtr command;
    if (step.ShiftDeck()) {
        int left = _solitaire->DeckRestCardsCount();
        int count = s.isOneCardSet ? 1 : std::min(3, left);
        // The recorded count must match the one worked out now: in the three-card game with two
        // cards left, only a step with count 2 fits.
        if (left == 0 || step.parentID != count) return false;
        command = s.isOneCardSet ? _builder->CreateShiftDeckCommand() : _builder->CreateShiftDeckCommand(count);
    } else if (step.TurnDeck()) {
        if (!_solitaire->IsDeckEmpty() || !graph.GetDeckStack()->hasChildCard()) return false;
        if (!s.isStandardSet && !_logic->HasDeckTurn()) return false;
        command = _builder->CreateTurnDeckCommand();
    } else {
        const CardNode* card = graph.FindCardItem(step.id);
        const CardNode* dest = graph.FindCardItem(step.bestPlaceId);
        if (!card || !dest || card->isRoot || !card->isOppened || !card->parentCard) return false;
        // The card must still lie on the recorded parent, and that parent must be open or closed
        // as it was when the step was made.
        if (card->parentCard->Id != step.parentID || ParentOpen(step.parentID) != step.isOpen) return false;
        const CardNode* from = game::Board::PileOf(card);
        const CardNode* to = game::Board::PileOf(dest);
        // A move must go from outside the stock to the last card, or the bare base, of another
        // tableau or foundation pile.
        if (from == graph.GetStockStack() || dest->hasChildCard() || from == to || !to ||
            !(to->isTableu || to->isFoundation))
            return false;
        // Only a tableau gives up a whole run; from the waste or a foundation just the last card
        // may go.
        if ((from == graph.GetDeckStack() || from->isFoundation) && card->hasChildCard()) return false;
        if (!_solitaire->CanAttach(step.id, step.bestPlaceId)) return false;
        command = _builder->CreateMoveCardAndTryOpenParentCommand(step.id, step.bestPlaceId, step.parentID, step.isOpen,
                                                                  false);
    }
    _resume->AddDataStep(step.id, step.bestPlaceId, step.parentID, step.isOpen);
    _executor.Execute(command, true);
    return true;
}

// ---- restart, new game, leaving ----

void GameController::OnRestartGame() {
    if (!_solitaire) return;
    ScoreSubmitLogic::ResetCounters();
    _services.tracker->GameStart(Difficulty::None);
    _logic->InitScoring();
    _hud->ResetStatusBars();
    _solitaire->Restart();
    // Steps count from the start of the deal, so after a restart the old ones no longer apply.
    _resume->Steps().dataCardResumes.clear();
    _board->UnblinkAll();
    _hud->SetSolutionLayout(false);
    _board->Restart(_solitaire->GetStartingCardsId(), {});
    SetDeckImage();
    RestartDebugGame();
}

// Clears what the last game left running: undo history, list player, blinking, input block and
// auto-move. Both new game and restart pass through here.
void GameController::ResetActivity() {
    _isWinLastGame = false;
    _executor.Reset();
    _listPlayer->Reset();
    _solutionPlaying = false;
    _board->UnblinkAll();
    // Resetting the list player drops its final action, which would have lifted the block after a
    // hint, so it is lifted here.
    _board->SetInputBlocked(false);
    _board->activeAutoMove = false;
    _hud->SetSolutionLayout(false);
}

void GameController::NewGameFlow() {
    // Asked before ResetActivity, which clears the win flag.
    if (_isWinLastGame) _services.rateUs->ShowReviewCheck(true, 1.0f);
    ResetActivity();
    _hud->VisibleButtonComplete(false);
    // With a flow attached, that takes over the change of game; without one the deal starts
    // directly.
    if (_flow)
        _flow->FromManagerToNewGame();
    else
        OnNewGame();
}

void GameController::GeneralRestartGame() {
    ResetActivity();
    if (_flow)
        _flow->FromManagerToRestartGame();
    else
        OnRestartGame();
}

void GameController::OnNewGamePressed() {
    gameui::Sound::Instance().Up();
    _services.humanCheck->DoCheck([this] {
        // True also forgets the deal kept in the settings, so another is drawn; the restart below
        // passes false to keep it.
        _resume->ClearAllDataCard(true);
        NewGameFlow();
    });
}

void GameController::OnRestartPressed() {
    _services.humanCheck->DoCheck([this] {
        _resume->ClearAllDataCard(false);
        GeneralRestartGame();
    });
}

void GameController::OnBackToMenuPressed() {
    if (GameSettings::Instance().isCalendarGame) {
        BreakToCalendar();
        return;
    }
    ResetActivity();
    if (_flow) _flow->FromManagerToMenu();
}

void GameController::BreakToCalendar() {
    GameSettings& s = GameSettings::Instance();
    s.isCalendarGame = false;
    _hud->CloseTopWindow();
    _logic->SetStopStatsAndSetting();
    ResetActivity();
    s.isGameStarted = false;
    if (_flow) _flow->FromManagerToCalendar();
}

// ---- the player's actions ----

void GameController::OnClickAnywhere() {
    _board->UnblinkAll();
    if (_solitaire) _logic->StartCountGame();
}

void GameController::OnClickCard(int id, int parent_id) {
    if (!_solitaire) return;
    _logic->StartCountGame();
    // With tap-to-move off, a tap only starts the counting of the game.
    if (!GameSettings::Instance().isAutoTapMoveSet) return;
    OnAutoCompleteCard(id, parent_id);
}

void GameController::OnAutoCompleteCard(int id, int parent_id) {
    if (!_solitaire) return;
    _logic->StartCountGame();
    if (_solitaire->HasBetterPlace(id)) {
        PlayMove(id, _solitaire->GetBetterPlace(id), parent_id);
        return;
    }
    gameui::Sound::Instance().MissCard();
    // The shake changes no position, so it stays out of the undo history and is neither recorded
    // nor counted as a move.
    _executor.Execute(std::make_shared<game::ShakeCardCommand>(*_board, id), false);
}

void GameController::PlayMove(int id, int destination, int parentId) {
    Speed(Speeds::Move);
    // Read before the command runs, since the move may turn the parent over and both undo and
    // replay need its earlier state.
    bool open = ParentOpen(parentId);
    CommandPtr command = _builder->CreateMoveCardAndTryOpenParentCommand(id, destination, parentId, open, true);
    _resume->AddDataStep(id, destination, parentId, open);
    _executor.Execute(command, true);
    AfterCountedAction();
}

void GameController::OnDropCard(int id, int parent_id, const std::vector<int>& near_ids) {
    if (!_solitaire) return;
    _logic->StartCountGame();
    for (int near : near_ids) {
        // Reaching the card's own place first means it was let go over its old pile. The search
        // ends there without a move, even if a farther pile would take the card; the board's
        // relayout then flies it home.
        if (near == id || near == parent_id || near == game::NULL_CARD) {
            engine::Log::Info("Invalid near card!");
            return;
        }
        if (_solitaire->CanAttach(id, near)) {
            PlayMove(id, near, parent_id);
            return;
        }
    }
    gameui::Sound::Instance().MissCard();
    // No pile took the card, so it is sent back to its parent by a command that cannot be undone.
    _executor.Execute(std::make_shared<game::MoveCardCommand>(*_board, id, parent_id, game::NULL_CARD, true), false);
}

void GameController::OnClickDeck() {
    if (!_solitaire) return;
    gameui::Sound::Instance().TouchCard();
    // An empty stock is left to OnTurnDeck, which in turn does nothing while the stock still has
    // cards.
    if (_solitaire->IsDeckEmpty()) return;
    _logic->StartCountGame();
    Speed(Speeds::Deck);
    bool oneCard = GameSettings::Instance().isOneCardSet;
    // The three-card game takes what is left at the end: with two cards in the stock the count is
    // 2.
    int count = oneCard ? 1 : std::min(3, _solitaire->DeckRestCardsCount());
    CommandPtr command = oneCard ? _builder->CreateShiftDeckCommand() : _builder->CreateShiftDeckCommand(count);
    // The third field carries the number of cards shifted, which ReplayStep compares with its own
    // count.
    _resume->AddDataStep(-99, -99, count, false);
    _executor.Execute(command, true);
    std::string user = _services.user->UserId();
    // This holds for an id with no characters as well as for one of only blanks. The character is
    // taken as unsigned because isspace is undefined for negative values.
    if (std::all_of(user.begin(), user.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
        engine::Log::Info("###ADS: No midgame inter because userId is empty");
    else
        _services.ads->ShowInterstitialMidgame();
    AfterCountedAction();
}

void GameController::OnTurnDeck() {
    if (!_solitaire) return;
    gameui::Sound::Instance().TouchCard();
    if (!_solitaire->IsDeckEmpty()) return;
    _logic->StartCountGame();
    // Outside the standard setting the number of deck turns is limited, and a refused turn is
    // neither recorded nor counted.
    if (!GameSettings::Instance().isStandardSet && !_logic->HasDeckTurn()) {
        gameui::Sound::Instance().MissCard();
        return;
    }
    if (!_board->Graph().GetDeckStack()->hasChildCard()) return; // nothing to recycle
    Speed(Speeds::Deck);
    CommandPtr command = _builder->CreateTurnDeckCommand();
    _resume->AddDataStep(0, 0, 0, false);
    _executor.Execute(command, true);
    AfterCountedAction();
}

void GameController::OnUndoPressed() {
    if (!_solitaire || !IsReady()) return;
    gameui::Sound::Instance().Up();
    if (!_executor.HasCommands()) return;
    Speed(Speeds::Undo);
    _executor.Unexecute();
    // Undo counts as a move too. The undone step is already gone from the list by now, so the save
    // matches the board.
    AfterCountedAction();
    StartRoutine(VisibleButtonCompleteRoutine());
}

void GameController::AfterCountedAction() {
    _logic->AddMoves();
    SaveProgress();
}

void GameController::SaveProgress() {
    if (!_solitaire) return;
    // The timer is cut to whole seconds, so 75.9 is stored as 75.
    _resume->Save(_deal, _board->Graph(), {_logic->score, static_cast<int>(_logic->timer), _logic->moves});
}

void GameController::SetDeckImage() {
    _hud->SetDeckImage(GameSettings::Instance().isStandardSet || _logic->HasDeckTurn());
}

// ---- model commands ----

void GameController::Move(int idFrom, int idTo) {
    if (ActsOnModel()) _solitaire->Move(idFrom, idTo);
}

void GameController::TurnCard(int id) {
    if (ActsOnModel()) _solitaire->TurnCard(id);
}

void GameController::ShiftDeck() {
    if (ActsOnModel()) _solitaire->ShiftDeck();
}

void GameController::UndoShiftDeck() {
    if (ActsOnModel()) _solitaire->UndoShiftDeck();
}

void GameController::ReverseDeck(bool isOpenCard) {
    if (!ActsOnModel()) return;
    GameSettings& s = GameSettings::Instance();
    // False counts a deck turn and true takes one back. The count changes before SetDeckImage,
    // which shows whether another turn is left.
    if (!isOpenCard) {
        if (!_restoring) gameui::Sound::Instance().Down();
        ++s.countDeckTurn;
    } else {
        if (!_restoring) gameui::Sound::Instance().Up();
        --s.countDeckTurn;
    }
    if (!_restoring) PlayerPrefAPI::Set();
    SetDeckImage();
    _solitaire->ReverseDeck(isOpenCard);
}

void GameController::Score(int score) {
    // A rebuilt game takes its stored score afterwards.
    if (!_restoring) _logic->AddScore(score);
}

void GameController::SetThronCardMove(int id, bool isMoved) {
    _solitaire->SetThronCardMove(id, isMoved);
}

void GameController::SetCommunityCardMove(int id, bool isMoved) {
    _solitaire->SetCommunityCardMove(id, isMoved);
}

// ---- every frame: clock, hint, auto-complete, win ----

void GameController::Update() {
    if (!_solitaire || !IsReady()) return;
    GameSettings& s = GameSettings::Instance();
    // Tick stands first in the condition so that the clock advances every frame, even when
    // automatic hints are off. HasHint ensures the random pick below has a list to draw from.
    if (_logic->Tick(GetEngine().DeltaTime()) && s.isAutoHintSet && _logic->isAllowBlinkHint && HasHint()) {
        std::vector<game::ContractCommand> hints = _solitaire->GetHints();
        _board->BlinkCard(hints[_random.Next(0, static_cast<int>(hints.size()))].idFrom);
        _logic->isAllowBlinkHint = false;
    }
    if (_logic->isAllowAutoComplete && _solitaire->IsCommunityHasAllOpenCard()) {
        // Cleared before the routine starts; the condition stays true over many frames and would
        // otherwise start a routine in each.
        _logic->isAllowAutoComplete = false;
        StartRoutine(Delayed(kCheckDelay, kShowComplete));
    }
    if (_logic->isAllowFinish && _solitaire->IsComplete()) {
        _logic->isAllowFinish = false;
        StartRoutine(Delayed(kCheckDelay, kWin));
    }
}

engine::Routine GameController::Delayed(double seconds, int what) {
    co_await engine::WaitSeconds(seconds);
    if (what == kShowComplete) {
        _hud->VisibleButtonComplete(true);
        if (GameSettings::Instance().isAutoCompleteSet) ScoreSubmitLogic::GameEnd();
    } else {
        OnGameCompleted();
    }
}

engine::Routine GameController::VisibleButtonCompleteRoutine() {
    co_await engine::WaitSeconds(0.7);
    // The wait lets the undo settle. If a card is face down again, the button goes and the check
    // in Update is armed for the next time.
    if (_solitaire && !_solitaire->IsCommunityHasAllOpenCard()) {
        _hud->VisibleButtonComplete(false);
        _logic->isAllowAutoComplete = true;
    }
}

void GameController::OnAuto() {
    if (!IsReady()) return;
    _logic->isAllowBlinkHint = false;
    _board->UnblinkAll();
    Speed(Speeds::AutoComplete);
    _board->StartAutoMove();
    _hud->VisibleButtonComplete(false);
}

// ---- win and game end ----

void GameController::OnGameCompleted() {
    StatsSettings& stats = StatsSettings::Instance();
    int type = ManagerLogic::GetSolitaireType();
    _logic->isGameWin = true;
    int seconds = static_cast<int>(_logic->timer);
    // Read before the statistics take in this game, or the game would be compared with its own
    // time.
    int shortest = stats.Get(type, StatsType::shortestTime);
    // Zero means no time is stored yet. Against a best of 180 s, 179 is a new best and 180 is not.
    _isBestTime = shortest == 0 || seconds < shortest;
    // The time bonus goes in before the statistics and the tracker receive the score.
    _logic->SetScore(_logic->score + ManagerLogic::TimeBonus(_logic->timer));
    _logic->SetStopStatsAndSetting();
    _logic->SetStatsStreak();
    _logic->SetStatsScoreAndTime(_logic->score, seconds, _logic->moves);
    _isWinLastGame = true;
    gameui::Sound::Instance().Win();
    _hud->VisibleLayout(false);
    _hud->SetSolutionLayout(false);
    // The win forgets the game in progress (and its deal): the next start deals anew.
    _resume->ClearAllDataCard(true);
    _services.tracker->GameComplete(_logic->score, false, Difficulty::None);
    _services.ads->ShowInterstitialStandard();
    _hud->ShowWin([this] { OnCardDance(); });
}

void GameController::OnCardDance() {
    if (!GameSettings::Instance().isCongratsScreenSet) {
        OnGameCompletedAction();
        return;
    }
    gameui::Sound::Instance().Claps();
    _hud->ShowDance([this] { OnGameCompletedAction(); });
}

void GameController::OnGameCompletedAction() {
    GetEngine().SetTimeScale(1);
    ScoreSubmitLogic::GameEnd();
    ScoreSubmitLogic::SendGameEndScore();
    // Kept in a local, so the event below reports the outcome as it stood before the windows were
    // shown.
    bool won = _logic->isGameWin;
    if (GameSettings::Instance().isCalendarGame) {
        engine::Log::Info("PopUpReturnToCalendar");
        if (won) ShowCalendarResult();
    } else {
        ShowMenuResult();
    }
    GameEnded.Raise(won);
}

void GameController::ShowMenuResult() {
    StatsSettings& stats = StatsSettings::Instance();
    int type = ManagerLogic::GetSolitaireType();
    ResultWindowData data;
    data.awarded = _logic->isGameWin;
    // Each line pairs this game's value with the stored one; a negative score is shown as 0.
    data.lines.push_back(
        {std::to_string(std::max(0, _logic->score)), std::to_string(stats.Get(type, StatsType::topScore))});
    data.lines.push_back({game::StringsConvert::ConvertToMinutesSeconds(static_cast<int>(_logic->timer)),
                          game::StringsConvert::ConvertToMinutesSeconds(stats.Get(type, StatsType::shortestTime))});
    data.lines.push_back({std::to_string(_logic->moves), std::to_string(stats.Get(type, StatsType::moves))});
    data.buttons.push_back({"txt_newgame", 2, [this] { OnWinDealGame(); }});
    _hud->ShowResult(data);
}

void GameController::ShowCalendarResult() {
    ResultWindowData data;
    data.title = "txt_total_score";
    data.awarded = true;
    data.lines.push_back({game::StringsConvert::ConvertToComaFormat(_logic->score), ""});
    data.lines.push_back({"", "txt_network"});
    // Breaking to the calendar closes this window and stores the outcome.
    data.buttons.push_back({"txt_continue", 1, [this] { BreakToCalendar(); }});
    _hud->ShowDailyResult(data);
}

void GameController::OnWinDealGame() {
    GameSettings::Instance().randomDeal = false;
    _hud->CloseTopWindow();
    _services.ads->ShowInterstitialStandard();
    _logic->SetStopStatsAndSetting();
    _hud->VisibleLayout(true);
    NewGameFlow();
}

void GameController::OnNoUsefulHintsPressed() {
    // Giving up ends the game as a loss: the scores are sent as after a win, but a calendar game
    // shows no result window.
    _logic->isGameWin = false;
    _logic->SetStopStatsAndSetting();
    _hud->SetSolutionLayout(false);
    GetEngine().SetTimeScale(1);
    ScoreSubmitLogic::GameEnd();
    ScoreSubmitLogic::SendGameEndScore();
    if (!GameSettings::Instance().isCalendarGame) ShowMenuResult();
    GameEnded.Raise(false);
}

// ---- hints and solution replay ----

bool GameController::HasHint() const {
    return _solitaire && !_solitaire->GetHints().empty();
}

void GameController::OnHintsPressed() {
    if (!IsReady()) return;
    _logic->StartCountGame();
    _listPlayer->Reset();
    std::vector<CommandPtr> list;
    for (const game::ContractCommand& hint : _solitaire->GetHints()) {
        // A hint to draw from the stock ends the search: its card blinks and the hints gathered so
        // far are not played.
        if (hint.action == game::ContractCommand::State::ShiftDeckOnece) {
            _board->BlinkCard(hint.idFrom);
            _logic->isAllowBlinkHint = false;
            return;
        }
        list.push_back(std::make_shared<game::MoveHintCommand>(*_board, hint.idFrom, hint.idTo));
    }
    // The list player runs its final action only after at least one command, so an empty list
    // would leave the input blocked for good.
    if (list.empty()) return;
    Speed(Speeds::Hint);
    _board->SetInputBlocked(true);
    // Hints go through the list player and not the undo history, so undo never meets them.
    _listPlayer->ExecuteList(list, nullptr, [this] { _board->SetInputBlocked(false); });
}

void GameController::OnSolutionPressed() {
    if (!IsReady()) return;
    gameui::Sound::Instance().Up();
    _board->UnblinkAll();
    StartRoutine(SolutionReplay());
}

engine::Routine GameController::SolutionReplay() {
    engine::Log::Info("ShowSolution");
    // The solution counts from the starting deal. The restart also lifts the input block and hides
    // the solution layout, so both are set only after it.
    GeneralRestartGame();
    _hud->SetSolutionLayout(true);
    _board->SetInputBlocked(true);
    co_await engine::WaitSeconds(kSolutionDealWait);
    Speed(Speeds::Solution1x);
    GameSettings::Instance().isSolutionMode = true;
    std::vector<CommandPtr> list =
        _builder->ConvertContractCommandToICommand(_solitaire->GetSolution(), GameSettings::Instance().isOneCardSet);
    _solutionPlaying = true;
    // The replay bypasses the undo history and the resume steps; at its end the player chooses
    // between a new game and a restart.
    _listPlayer->ExecuteList(list, nullptr, [this] {
        _solutionPlaying = false;
        OnExitSolution();
    });
    // Both checks are switched off so that a replay reaching the end is not taken for a win by the
    // player.
    _logic->isAllowAutoComplete = false;
    _logic->isAllowFinish = false;
}

void GameController::SetSolutionPaused(bool paused) {
    if (paused)
        _listPlayer->Pause();
    else
        _listPlayer->Continue();
}

void GameController::SetSolutionSpeed(int speed) {
    // Speeds of 3 and more give the fastest replay, 2 the middle one and anything lower the normal
    // one.
    Speed(speed >= 3 ? Speeds::Solution3x : speed == 2 ? Speeds::Solution2x : Speeds::Solution1x);
}

void GameController::OnExitSolution() {
    // Leaving early stops the commands while the dialog is open; the next ExecuteList clears the
    // pause.
    _listPlayer->Pause();
    _hud->ShowDialog(
        "txt_header_newgame", "txt_info_newgame",
        {{"txt_newgame", 2, [this] { OnSolutionNewGame(); }}, {"txt_restart", 0, [this] { OnSolutionRestart(); }}});
}

void GameController::OnSolutionNewGame() {
    _resume->ClearAllDataCard(true);
    _hud->CloseTopWindow();
    _logic->SetStopStatsAndSetting();
    NewGameFlow();
}

// OnRestartGame deals from the model's own starting cards, so forgetting the deal in the settings
// does not change which deal it lays out.
void GameController::OnSolutionRestart() {
    _resume->ClearAllDataCard(true);
    _hud->CloseTopWindow();
    GeneralRestartGame();
}

} // namespace session
