/*
 * Builds the in-game overlay in code and turns its button presses into calls on the game
 * controller. Build creates the status bar, button bars, pop-up menu, windows and dance screen
 * once; Start then links the windows to the game flow, and Update runs the timed parts. Hint, undo
 * and solution presses pass through the action gate, while new deals and restarts pass through the
 * human check. Session objects such as the board and the flow are looked up on the stage at the
 * moment of use rather than kept.
 */
#include "game/screens/GameHud.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/raster/TextureStore.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/rules/Card.h"
#include "game/screens/CardDanceScreen.h"
#include "game/screens/Widgets.h"
#include "game/session/BoardView.h"
#include "game/session/CardObject.h"
#include "game/session/ContinueModeGame.h"
#include "game/session/GameFlow.h"
#include "game/session/GameSettings.h"
#include "game/session/StageScene.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/fx/Effects.h"
#include "game/ui/fx/UIAnimation.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

namespace screens {

using namespace engine;
using session::GameSettings;

namespace {

// The largest count written in full: 999 shows as "999", 1000 as "999+".
constexpr int kMaxMoves = 999;
// The badges are polled at this period. The hint and undo handlers set the timer to this same
// value, so the next frame with time passing refreshes them at once.
constexpr float kBadgeSeconds = 0.33f;
constexpr float kNoHintSeconds = 1.5f;
const Color kBar(0, 0, 0, 0.35f);

// Any key other than "HintsMax" reads the undo limit, so a further limit needs its own static
// value and its own branch here.
int RemoteInt(const char* key) {
    // One cached value per key for the whole run, as the remote configuration declares its types once.
    static kit::FirebaseRemoteCachedValue<int> hints("HintsMax", 5);
    static kit::FirebaseRemoteCachedValue<int> undo("UndoMax", 5);
    return std::string(key) == "HintsMax" ? hints.Value() : undo.Value();
}

} // namespace

std::string MovesText(int moves) {
    std::string count = moves > kMaxMoves ? std::to_string(kMaxMoves) + "+" : std::to_string(moves);
    return Tr("txt_moves") + ":" + count;
}

// Minutes do not roll over into hours: 3725 seconds reads 62:05. A negative time shows as 00:00.
std::string TimeText(int seconds) {
    if (seconds < 0) seconds = 0;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d", seconds / 60, seconds % 60);
    return Tr("txt_time") + ":" + clock;
}

std::string ScoreText(int score) {
    return Tr("txt_score") + ":" + std::to_string(score);
}

// Creates the whole overlay, and the order matters: the services and the gate come before the
// widgets whose handlers use them, and the window manager comes before the screens built on it.
// The other layout methods rely on this having run.
void GameHud::Build(GameObject* canvas, session::GameController* controller, const HudServices& services) {
    Engine& e = GetEngine();
    _controller = controller;
    _services = services;
    if (!_services.hintsMax) _services.hintsMax = [] { return RemoteInt("HintsMax"); };
    if (!_services.undoMax) _services.undoMax = [] { return RemoteInt("UndoMax"); };
    // The gate is given both limit functions, so their remote defaults have to be filled in above.
    // Without a rewarded video service it works with _noVideo.
    _gate = std::make_unique<ActionGate>(_services.rewarded ? *_services.rewarded : _noVideo, _services.hintsMax,
                                         _services.undoMax);

    _layout = FillNode(e, "HUD", canvas);
    _status = Node(e, "StatusBar", _layout, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 70});
    _status->AddComponent<Image>()->SetColor(kBar);
    _status->GetComponent<Image>()->raycastTarget = false;
    _moves = Label(Node(e, "Moves", _status, {0, 0}, {0.33f, 1}, {0.5f, 0.5f}, {}, {}), "", 34);
    _time = Label(Node(e, "Time", _status, {0.33f, 0}, {0.66f, 1}, {0.5f, 0.5f}, {}, {}), "", 34);
    _score = Label(Node(e, "Score", _status, {0.66f, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), "", 34);
    _mode =
        Label(Node(e, "PlayMode", _layout, {0, 1}, {1, 1}, {0.5f, 1}, {0, -70}, {0, 50}), "", 30, Color(1, 1, 1, 0.8f));
    _noHint = Label(Node(e, "NoHintsDetected", _layout, {0, 0}, {1, 0}, {0.5f, 0}, {0, 160}, {0, 60}),
                    Tr("txt_no_hints"), 36, Color(1, 0.9f, 0.4f));
    // Stays hidden until a hint press finds no hint; Update hides it again when its countdown runs
    // out.
    _noHint->GetGameObject().SetActive(false);

    GameObject* panel = _panel = Node(e, "BottomPanel", _layout, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 140});
    panel->AddComponent<Image>()->SetColor(kBar);
    _main = Bar("MainButtons", panel);
    AddButton(_main, "ButtonOptions", "txt_settings", [this] { OnOptionsPressed(); });
    AddButton(
        _main, "ButtonNew", "txt_play", [this] { OnNewPressed(); }, 1);
    AddButton(_main, "ButtonSolution", "txt_solution", [this] { OnSolutionPressed(); });
    GameObject* hint = AddButton(_main, "ButtonHint", "txt_hint", [this] { OnHintsPressed(); });
    GameObject* undo = AddButton(_main, "ButtonUndo", "txt_undo", [this] { OnUndoPressed(); });
    hint->GetComponent<gameui::SoundButton>()->buttonSoundType = gameui::ButtonSoundType::Hint;
    undo->GetComponent<gameui::SoundButton>()->buttonSoundType = gameui::ButtonSoundType::Undo;
    // Each of the two buttons gets a count circle and a video mark in the same corner, of which
    // RefreshBadges shows at most one. It finds them by the child names "Badge", "Video" and
    // "Count", so those names must stay in step. The slot keeps the button itself, not the circle.
    for (auto [button, slot] : {std::pair{hint, &_hintBadge}, std::pair{undo, &_undoBadge}}) {
        GameObject* badge = Node(e, "Badge", button, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-14, -14}, {44, 44});
        badge->AddComponent<Image>()->SetColor(Color(0.85f, 0.15f, 0.15f));
        Label(FillNode(e, "Count", badge), "", 26);
        GameObject* video = Node(e, "Video", button, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-14, -14}, {44, 44});
        video->AddComponent<Image>()->SetColor(Color(0.95f, 0.7f, 0.1f));
        Label(FillNode(e, "Icon", video), ">", 26, Color(0.1f, 0.1f, 0.1f));
        video->SetActive(false);
        *slot = button;
    }
    _solution = Bar("SolutionButtons", panel);
    AddButton(
        _solution, "ButtonExitSolution", "txt_exit", [this] { _controller->OnExitSolution(); }, 2);
    AddButton(_solution, "ButtonPause", "||", [this] { _controller->SetSolutionPaused(true); });
    // Play also puts the speed back to 1, so it ends an earlier x2 or x3 as well as a pause. The
    // faster buttons likewise lift the pause first.
    AddButton(_solution, "ButtonPlay", ">", [this] {
        _controller->SetSolutionPaused(false);
        _controller->SetSolutionSpeed(1);
    });
    AddButton(_solution, "ButtonX2", "x2", [this] {
        _controller->SetSolutionPaused(false);
        _controller->SetSolutionSpeed(2);
    });
    AddButton(_solution, "ButtonX3", "x3", [this] {
        _controller->SetSolutionPaused(false);
        _controller->SetSolutionSpeed(3);
    });
    // The handler reads _auto when it is pressed, by which time the assignment is done. It hides
    // the button before starting the automatic play, so a second press cannot start it again.
    _auto = MakeButton(e, "ButtonAutoComplete", _layout, "txt_auto_complete", 1, [this] {
        _auto->SetActive(false);
        _controller->OnAuto();
    });
    auto& autoRect = RectTransform::Ensure(*_auto);
    autoRect.SetAnchors({0.5f, 0}, {0.5f, 0});
    autoRect.SetAnchoredPosition({0, 240});
    autoRect.SetSizeDelta({420, 100});
    // The button breathes while it waits to be pressed.
    for (auto type : {gameui::UIAnimation::Type::ScaleX, gameui::UIAnimation::Type::ScaleY}) {
        auto* pulse = _auto->AddComponent<gameui::UIAnimation>();
        pulse->id = "pulse";
        pulse->type = type;
        pulse->fromValue = 1;
        pulse->toValue = 1.08f;
        pulse->duration = 0.6f;
        pulse->style = gameui::UIAnimation::Style::EaseOut;
        pulse->loopType = gameui::UIAnimation::LoopType::Reverse;
        pulse->playOnStart = true;
    }
    // Hidden until VisibleButtonComplete shows it.
    _auto->SetActive(false);

    TextButton(
        UiBuilder(e, _layout).Node("ButtonMenu").Anchor({0, 1}).Pivot({0, 1}).Position({12, -76}).Size({150, 60}),
        "txt_menu", 0, 28, {8, 8}, [this] {
            HideMenu();
            _controller->OnClickAnywhere();
            _controller->OnBackToMenuPressed();
        });

    // The height is tied to the five entries ShowMenu places: 5 * 110 + 20 = 570. The last one
    // starts 450 below the top and ends at 550, which leaves 20 free. Another entry needs another
    // 110 here.
    _menu = Node(e, "NewGameMenu", _layout, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {560, 5 * 110 + 20});
    _menu->AddComponent<Image>()->SetColor(Color(0.08f, 0.12f, 0.25f, 0.97f));
    _menu->SetActive(false);

    // The statistics, settings, calendar and main menu are all built on this manager, and
    // BuildDance takes its parent from the manager's holder, so it has to exist before them.
    GameObject* windows = e.CreateObject("PopUpManager", canvas);
    _windows = windows->AddComponent<PopUpManager>();
    _windows->Build(canvas, _services.humanCheck);
    _stats.Build(e, *_windows);
    // The settings screen reaches the HUD through these functions, so a changed setting can be
    // applied to the bars, the mode label and the score without the screen knowing this class.
    SettingsHost host;
    host.windows = _windows;
    host.showStats = [this] { _stats.Open(); };
    host.updateStatusBars = [this] { UpdateStatusBars(); };
    host.updateGameMode = [this] { UpdateGameMode(); };
    host.setScore = [this](int score) { SetScore(score); };
    host.danceToggle = _services.danceToggle;
    _settingsScreen.Build(e, std::move(host));
    BuildCalendarAndMenu();
    BuildDance();

    SetSolutionLayout(false);
    ResetStatusBars();
    UpdateGameMode();
}

// A bar fills its whole parent, so the main and solution bars lie on top of each other in the
// panel; SetSolutionLayout keeps just one of them active. The padding and spacing set here are
// replaced by ApplyLayout.
GameObject* GameHud::Bar(const std::string& name, GameObject* parent) {
    GameObject* bar = FillNode(GetEngine(), name, parent);
    auto* row = bar->AddComponent<HorizontalLayoutGroup>();
    row->padding = RectOffset{12, 12, 16, 16};
    row->spacing = 10;
    row->childForceExpandHeight = true;
    row->childForceExpandWidth = true;
    return bar;
}

GameObject* GameHud::AddButton(GameObject* bar, const std::string& name, const std::string& key,
                               std::function<void()> action, int color) {
    return MakeButton(GetEngine(), name, bar, key, color, std::move(action));
}

// The three setters keep the number even when the label does not exist yet, so they can be called
// before Build.
void GameHud::SetScore(int score) {
    _scoreValue = score;
    if (_score) _score->SetText(ScoreText(score));
}
void GameHud::SetTime(int seconds) {
    _timeValue = seconds;
    if (_time) _time->SetText(TimeText(seconds));
}
void GameHud::SetMove(int moves) {
    _moveValue = moves;
    if (_moves) _moves->SetText(MovesText(moves));
}

void GameHud::ResetStatusBars() {
    SetMove(0);
    SetTime(0);
    SetScore(0);
    UpdateStatusBars();
    UpdateGameMode();
}

// Moves and time share one setting, while the score has its own. Hidden labels still receive new
// texts, so they are up to date when the setting is turned on.
void GameHud::UpdateStatusBars() {
    const GameSettings& s = GameSettings::Instance();
    if (_moves) _moves->GetGameObject().SetActive(s.isMoveTimeSet);
    if (_time) _time->GetGameObject().SetActive(s.isMoveTimeSet);
    if (_score) _score->GetGameObject().SetActive(s.isScoreSet);
}

void GameHud::UpdateGameMode() {
    if (!_mode) return;
    const GameSettings& s = GameSettings::Instance();
    // A calendar game takes precedence: with randomDeal also set, the label still shows the daily
    // mode.
    _mode->SetText(Tr(s.isCalendarGame ? "txt_mode_daily" : s.randomDeal ? "txt_mode_random" : "txt_mode_winning"));
}

// The player's setting can veto showing the button, but a call with false hides it whatever the
// setting.
void GameHud::VisibleButtonComplete(bool visible) {
    if (_auto) _auto->SetActive(visible && GameSettings::Instance().isAutoCompleteSet);
}

void GameHud::SetSolutionLayout(bool solution) {
    if (_main) _main->SetActive(!solution);
    if (_solution) _solution->SetActive(solution);
    if (_status) _status->SetActive(!solution);
}

void GameHud::VisibleLayout(bool visible) {
    if (_layout) _layout->SetActive(visible);
}

// Stacks the overlay from both screen edges: the status bar and mode label down from the top, the
// button panel up from the banner strip. It uses the built widgets without checking for null, so
// it must follow Build, and it can be repeated whenever the measures change.
void GameHud::ApplyLayout(const gameui::ScreenLayout& layout) {
    RectTransform::Ensure(*_status).SetSizeDelta({0, layout.statusBar});
    auto& mode = RectTransform::Ensure(_mode->GetGameObject());
    mode.SetAnchoredPosition({0, -layout.statusBar});
    mode.SetSizeDelta({0, layout.modeLabel});
    if (GameObject* menu = _layout->FindChild("ButtonMenu")) {
        auto& rect = RectTransform::Ensure(*menu);
        // The x position and width stay as built. With a mode strip of 50 the button is 42 high
        // and leaves a gap of 4 above and below it.
        rect.SetAnchoredPosition({rect.AnchoredPosition().x, -layout.statusBar - 4});
        rect.SetSizeDelta({rect.SizeDelta().x, layout.modeLabel - 8});
    }
    // The panel and what stands on it sit on top of the banner strip.
    auto& panel = RectTransform::Ensure(*_panel);
    panel.SetAnchoredPosition({0, layout.banner});
    panel.SetSizeDelta({0, layout.panel});
    for (GameObject* bar : {_main, _solution})
        if (auto* row = bar->GetComponent<HorizontalLayoutGroup>()) {
            // The vertical padding is 11 % of the panel's height but at least 8: a panel of 140
            // gets 15.4, and one of 60 gets 8 instead of 6.6.
            float vertical = std::max(8.0f, layout.panel * 0.11f);
            row->padding = RectOffset{layout.sidePadding, layout.sidePadding, vertical, vertical};
            row->spacing = layout.buttonSpacing;
        }
    // The upper edge of the button panel, from which the floating parts are measured. With a
    // banner of 100 and a panel of 140 it is 240, which puts the menu at 250, the hint notice at
    // 260 and the auto-complete button at 340.
    float above = layout.banner + layout.panel;
    RectTransform::Ensure(_noHint->GetGameObject()).SetAnchoredPosition({0, above + 20});
    RectTransform::Ensure(*_auto).SetAnchoredPosition({0, above + 100});
    RectTransform::Ensure(*_menu).SetAnchoredPosition({0, above + 10});
    _windows->SetRoom(layout.banner, layout.WindowRoom());
}

void GameHud::ShowWin(std::function<void()> onClosed) {
    _windows->ShowWin(std::move(onClosed));
}
void GameHud::ShowResult(const session::ResultWindowData& data) {
    _windows->ShowResult(data);
}
void GameHud::ShowDialog(const std::string& header, const std::string& info,
                         const std::vector<session::ResultButtonData>& buttons) {
    _windows->ShowDialog(header, info, buttons);
}
void GameHud::CloseTopWindow() {
    _windows->Close();
}

// Hands the calendar and the main menu their actions as functions. Each looks up the stage when it
// is called, because the flow does not exist yet while the HUD is being built, and a missing flow,
// resume object or ad service simply makes the calendar's action do nothing.
void GameHud::BuildCalendarAndMenu() {
    Engine& e = GetEngine();
    CalendarActions calendar;
    calendar.visibleLayout = [this](bool visible) { VisibleLayout(visible); };
    calendar.showInterstitial = [this] {
        if (_services.ads) _services.ads->ShowInterstitialStandard();
    };
    calendar.forgetGameInProgress = [this] {
        if (session::ContinueModeGame* resume = session::FindStage(GetEngine()).resume) resume->ClearAllDataCard(true);
    };
    calendar.dealCalendarGame = [this] {
        if (session::GameFlowDispatcher* flow = session::FindStage(GetEngine()).flow) flow->FromCalendarToGame();
    };
    _calendar.Build(e, *_windows, std::move(calendar));

    MainMenuActions menu;
    menu.flow = [this] { return session::FindStage(GetEngine()).flow; };
    menu.showSettings = [this] { OnOptionsPressed(); };
    menu.showStats = [this] { _stats.Open(); };
    menu.showCalendar = [this] { _calendar.Open(); };
    _mainMenu.Build(e, *_windows, std::move(menu));
}

void GameHud::Start() {
    // The game flow is made after the HUD; it opens the menu and the calendar through it.
    if (session::GameFlowDispatcher* flow = session::FindStage(GetEngine()).flow)
        flow->SetWindows([this] { _mainMenu.Open(); },
                         [this] {
                             // The HUD's layout goes away before the calendar opens; the calendar
                             // holds the visibleLayout action, through which it can be shown
                             // again.
                             VisibleLayout(false);
                             _calendar.Open();
                         });
}

// Makes the dance screen as a full-size transparent button, so a tap anywhere while the cards move
// ends the dance early. The skip button on top of it is a separate way out: it lets the dance run
// on, only much faster. The card area takes no raycasts, so taps on it reach the screen behind.
void GameHud::BuildDance() {
    Engine& e = GetEngine();
    UiBuilder ui(e, _windows->Holder()->Parent());
    NodeBuilder screen = ui.Node("CardDanceScreen").Fill().Image(nullptr, Color(0, 0, 0, 0)).Button([this] {
        if (_dance->IsAnimating()) _danceIniter->Hide();
    });
    _danceScreen = screen;
    NodeBuilder place = screen.Child("DancePlace").Fill().NoRaycast();
    _dance = place.Object()->AddComponent<DanceManager>();
    _dance->Build([](int suit, int rank) {
        // A stored face style outside the known range is brought to the nearest valid one, so the
        // picture path always names an existing style number.
        int style = std::clamp(GameSettings::Instance().visualCardFacesSet, 0, gameui::kFaceStyles - 1);
        return engine::Textures().MakeSprite("art/faces" + std::to_string(style) + "/card" + std::to_string(suit) +
                                             "_" + std::to_string(rank));
    });
    _danceIniter = std::make_unique<DanceIniter>(*_dance);
    auto* overlay = _danceScreen->AddComponent<CardDanceScreen>();
    NodeBuilder skip =
        TextButton(screen.Child("ButtonSkip").Anchor({1, 0}).Pivot({1, 0}).Position({-30, 180}).Size({240, 90}),
                   "txt_skip", 0, 34, {8, 8}, [overlay] { overlay->OnClickSkip(); });
    overlay->Setup(skip, _services.danceSkipButton);
    // Left switched off so that ShowDance's activation runs the overlay's OnEnable, which starts
    // the wait for the skip button.
    _danceScreen->SetActive(false);
}

// Swaps the board's cards for the dancing ones and swaps them back when the dance ends. Without a
// board the four centres stay at the origin, the scale is 1 and no cards are hidden, but the end
// action is still passed on.
void GameHud::ShowDance(std::function<void()> end) {
    session::BoardView* board = session::FindStage(GetEngine()).board;
    std::array<Vector2, 4> foundations{};
    std::vector<int> hidden;
    if (board) {
        for (int i = 0; i < 4; ++i) {
            if (session::CardObject* base = board->Object(game::THRON_PIVOTS[i])) {
                // Corners 0 and 2 are opposite, so their mean is the centre: (100, 200) and (180,
                // 320) give (140, 260). A foundation without an object keeps (0, 0).
                auto corners = base->Rect().GetWorldCorners();
                foundations[i] = {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
            }
        }
        // The dancing cards take the place of the board's.
        for (int id = 1; id <= 52; ++id)
            if (session::CardObject* card = board->Object(id); card && card->GetGameObject().ActiveSelf()) {
                // Only cards that were active are hidden and noted, so the end does not reveal a
                // card the board itself had switched off.
                card->GetGameObject().SetActive(false);
                hidden.push_back(id);
            }
    }
    // The screen must be active before Show is called. A figure set that cannot run calls the end
    // action at once, and switching the screen on after that would leave it lying over the game.
    _danceScreen->SetActive(true);
    _danceScreen->SetAsLastSibling();
    // The list of ids is copied into the closure because this method returns long before a normal
    // dance ends.
    auto finish = [this, hidden, end = std::move(end)] {
        _danceScreen->SetActive(false);
        // Looked up again: a new deal may have made the board's cards anew meanwhile.
        if (session::BoardView* now = session::FindStage(GetEngine()).board)
            for (int id : hidden)
                if (session::CardObject* card = now->Object(id)) card->GetGameObject().SetActive(true);
        // Called last, so whatever the end action opens finds the dance screen gone and the
        // board's cards back.
        if (end) end();
    };
    _danceIniter->Show(foundations, board ? board->CardScale() : 1.0f, std::move(finish));
}

void GameHud::ShowDailyResult(const session::ResultWindowData& data) {
    const GameSettings& s = GameSettings::Instance();
    // The day in play is won: its medal is stored with the record window.
    if (s.isCalendarGame) _calendar.StoreWin();
    _windows->ShowResult(data);
}

// With a human check the action is handed over, and it may run later or not at all, so everything
// that depends on it belongs inside the action. Without one it runs immediately, and an empty
// action is ignored.
void GameHud::Check(std::function<void()> action) {
    if (_services.humanCheck)
        _services.humanCheck->DoCheck(std::move(action));
    else if (action)
        action();
}

void GameHud::ShowAds() {
    session::IAdsService* ads = _services.ads;
    if (!ads) return;
    // The service is passed as a parameter instead of being captured: a coroutine's parameters are
    // kept in its frame, whereas the lambda object with its captures is gone once this statement
    // ends, well before the one-second wait is over.
    StartRoutine([](session::IAdsService* a) -> Routine {
        co_await WaitSeconds(1.0);
        a->ShowEarlyInter();
    }(ads));
}

// The play button works as a toggle. _playClicked is true while the menu is open, and ShowMenu and
// HideMenu are what keep it in step.
void GameHud::OnNewPressed() {
    if (_playClicked) {
        HideMenu();
        return;
    }
    ShowMenu();
}

// Rebuilds the entries at every opening, so it first clears those of the last one.
void GameHud::ShowMenu() {
    Engine& e = GetEngine();
    // Works on a copy of the child list, as destroying children can change the original during the
    // loop. Each is also deactivated first, so it disappears even if its destruction comes later.
    std::vector<GameObject*> old = _menu->Children();
    for (GameObject* child : old) {
        child->SetActive(false);
        e.Destroy(child);
    }
    struct Entry {
        const char* name;
        const char* key;
        std::function<void()> action; // none: a grey entry that closes the menu
    };
    std::vector<Entry> entries = {
        {"MenuDaily", "txt_daily_challenge",
         [this] {
             // Closing the menu is part of the checked action, so the menu stays open until the
             // check lets the action through. The restart entry and NewDeal follow the same
             // pattern.
             Check([this] {
                 Log::Info("New Daily Challenge");
                 HideMenu();
                 _controller->OnDailyChallengePressed();
             });
         }},
        {"MenuRandom", "txt_random_shuffle", [this] { NewDeal(true); }},
        {"MenuWinning", "txt_winning_deal", [this] { NewDeal(false); }},
        {"MenuRestart", "txt_restart",
         [this] {
             Check([this] {
                 Log::Info("Restart");
                 ShowAds();
                 HideMenu();
                 _controller->OnRestartPressed();
             });
         }},
        {"MenuStats", "txt_statistics",
         [this] {
             HideMenu();
             _stats.Open();
         }},
    };
    for (size_t k = 0; k < entries.size(); ++k) {
        bool live = static_cast<bool>(entries[k].action);
        GameObject* b = MakeButton(e, entries[k].name, _menu, entries[k].key, live ? 0 : 0,
                                   live ? entries[k].action : std::function<void()>([this] { HideMenu(); }));
        auto& rt = RectTransform::Ensure(*b);
        rt.SetAnchors({0, 1}, {1, 1});
        rt.SetPivot({0.5f, 1});
        rt.SetSizeDelta({-20, 100});
        // Entries hang from the menu's top edge, 100 high at a pitch of 110: the first starts at
        // -10, the second at -120 and the fifth at -450.
        rt.SetAnchoredPosition({0, -10.0f - 110.0f * k});
        if (!live) {
            b->GetComponent<Image>()->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
            if (GameObject* label = b->FindChild("Label"))
                label->GetComponent<Text>()->SetColor(Color(0.8f, 0.8f, 0.8f));
        }
    }
    _menu->SetActive(true);
    _playClicked = true;
}

// Shared by the random and the winning entries. Both flags are set before the controller is told
// to deal, so the deal starts under the new mode, and the label is refreshed afterwards. Clearing
// isCalendarGame also keeps ShowDailyResult from storing a medal for this game.
void GameHud::NewDeal(bool random) {
    Check([this, random] {
        Log::Info(random ? "New Random Game" : "New Winning Game");
        ShowAds();
        HideMenu();
        GameSettings::Instance().randomDeal = random;
        GameSettings::Instance().isCalendarGame = false;
        _controller->OnNewGamePressed();
        UpdateGameMode();
    });
}

// Safe to call with the menu already closed, which is why the handlers call it first without
// asking.
void GameHud::HideMenu() {
    _playClicked = false;
    if (_menu) _menu->SetActive(false);
}

// Gives the gate three functions: a test for whether a hint exists, the hint itself, and the
// notice for when there is none.
void GameHud::OnHintsPressed() {
    HideMenu();
    _gate->Hint([this] { return _controller->HasHint(); },
                [this] {
                    _controller->OnClickAnywhere();
                    _controller->OnHintsPressed();
                },
                [this] {
                    _noHint->GetGameObject().SetActive(true);
                    // Each further press without a hint starts the 1.5 seconds again, so the
                    // notice stays up while the player keeps pressing.
                    _noHintLeft = kNoHintSeconds;
                });
    _badgeTimer = kBadgeSeconds;
}

void GameHud::OnUndoPressed() {
    HideMenu();
    _gate->Undo([this] {
        _controller->OnClickAnywhere();
        _controller->OnUndoPressed();
    });
    _badgeTimer = kBadgeSeconds;
}

void GameHud::OnSolutionPressed() {
    HideMenu();
    _gate->Solution([this] {
        _controller->OnClickAnywhere();
        // The mode flag is set before the controller starts the solution, and inside the gated
        // action, so a press the gate does not let through leaves the game in normal play.
        GameSettings::Instance().isSolutionMode = true;
        _controller->OnSolutionPressed();
    });
}

void GameHud::OnOptionsPressed() {
    HideMenu();
    _settingsScreen.ShowSettings();
}

// Decides per button between count, video mark and nothing. A limit of 5 with 3 left shows the
// circle with "3"; 5 with none left, or a limit of 0, shows the video mark; a negative limit shows
// neither.
void GameHud::RefreshBadges() {
    struct B {
        GameObject* button;
        int max;
        int available;
    };
    for (B b : {B{_hintBadge, _gate->HintsMax(), _gate->HintsAvailable()},
                B{_undoBadge, _gate->UndoMax(), _gate->UndoAvailable()}}) {
        if (!b.button) continue;
        GameObject* circle = b.button->FindChild("Badge");
        GameObject* video = b.button->FindChild("Video");
        bool showCircle = b.max > 0 && b.available > 0;
        circle->SetActive(showCircle);
        video->SetActive(b.max == 0 || (b.max > 0 && b.available <= 0));
        circle->FindChild("Count")->GetComponent<Text>()->SetText(showCircle ? std::to_string(b.available) : "");
    }
}

// Drives the calendar, the badge polling and the notice countdown from the same frame time.
// Polling means the gate need not report its changes to the HUD; a new count appears within about
// a third of a second.
void GameHud::Update() {
    float dt = static_cast<float>(GetEngine().DeltaTime());
    _calendar.Update(dt);
    _badgeTimer += dt;
    if (_badgeTimer > kBadgeSeconds) {
        _badgeTimer = 0;
        RefreshBadges();
    }
    // Zero or less means that no notice is up, so the label is switched off just once, in the
    // frame where the countdown crosses zero.
    if (_noHintLeft > 0) {
        _noHintLeft -= dt;
        if (_noHintLeft <= 0) _noHint->GetGameObject().SetActive(false);
    }
}

} // namespace screens
