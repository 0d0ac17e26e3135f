/*
 * Assembles the playable scene in code and wires its parts together. BuildStage creates the
 * canvas, table, board and manager objects, picks a HUD, and then runs the Setup calls in an order
 * where each part receives objects that already exist. The controller drives the HUD through
 * IGameHud, and taps on the built-in MinimalHud go back to the controller. Settings are shared
 * through GameSettings::Instance(), which the HUD's buttons change and its labels read. FindStage
 * gathers the same set of objects from an engine whose scene is already built.
 */
#include "game/session/StageScene.h"

#include <iostream>
#include <memory>

#include "engine/render/Fonts.h"
#include "engine/raster/TextureStore.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/session/BackGround.h"
#include "game/session/BoardView.h"
#include "game/session/CommandPlayers.h"
#include "game/session/ContinueModeGame.h"
#include "game/session/DebugGame.h"
#include "game/session/GameFlow.h"
#include "game/session/GameHud.h"
#include "game/session/GameSettings.h"
#include "game/session/StageLayout.h"
#include "game/rules/StringsConvert.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/fx/Effects.h"
#include "game/ui/fx/Sound.h"
#include "game/ui/layout/DeviceOrientationHandler.h"
#include "kit/utils/SafeAreaAdjust.h"

namespace session {

using namespace engine;

namespace {

// Paints on the first call only and keeps the result for the rest of the process, so the reference
// stays valid for every stage built later. The fonts and the painter are needed just while
// painting.
const gameui::ArtSet& PaintedArt() {
    static std::unique_ptr<gameui::ArtSet> art;
    if (!art) {
        Fonts fonts;
        gameui::CardArtPainter painter(fonts);
        art = std::make_unique<gameui::ArtSet>(painter.PaintAll(Textures()));
    }
    return *art;
}

// A label in the status bar's font.
Text* Label(NodeBuilder node, const std::string& text, int size) {
    return node.Text(text, size).Font("DejaVuSans-Bold").Get<Text>();
}

// A status line and a row of buttons for the game's actions: enough to play in the window until
// the HUD and its windows take their place.
class MinimalHud : public Component, public IGameHud {
public:
    // Creates the nodes that the other methods write to. It runs after the controller's Setup, and
    // the button actions read _controller only when tapped.
    void Build(GameObject* canvas, GameController* controller) {
        UiBuilder ui(GetEngine(), canvas);
        _controller = controller;
        NodeBuilder top = ui.Node("Status").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size({0, 70});
        top.Image(nullptr, Color(0, 0, 0, 0.35f)).NoRaycast();
        _status = Label(top.Child("Text").Fill(), "", 34);
        _message =
            Label(ui.Node("Message").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Position({0, -70}).Size({0, 56}), "", 32);
        _bar = ui.Node("Actions")
                   .Anchors({0, 0}, {1, 0})
                   .Pivot({0.5f, 0})
                   .Size({0, 120})
                   .Image(nullptr, Color(0, 0, 0, 0.35f))
                   .Row(10)
                   .Padding(RectOffset{12, 12, 14, 14})
                   .ExpandChildren(true, true);
        Add("New", [this] { _controller->OnNewGamePressed(); });
        Add("Restart", [this] { _controller->OnRestartPressed(); });
        Add("Undo", [this] { _controller->OnUndoPressed(); });
        Add("Hint", [this] { _controller->OnHintsPressed(); });
        Add("Solve", [this] { _controller->OnSolutionPressed(); });
        _auto = Add("Auto", [this] { _controller->OnAuto(); });
        // Until the settings screen exists: the scoring and draw modes, each change dealing anew.
        _mode = Add(ModeText(), [this] {
            GameSettings& s = GameSettings::Instance();
            // Both flags are read before any is written, so one tap moves exactly one step:
            // standard to Vegas, Vegas to cumulative, cumulative back to standard. From Vegas, for
            // example, standard and Vegas become false and cumulative true.
            bool standard = s.isStandardSet, vegas = !standard && s.isVegasSet;
            s.isStandardSet = !standard && !vegas;
            s.isVegasSet = standard;
            s.isCumulativeVegasSet = vegas;
            ChangeSettings();
        });
        _draw = Add(DrawText(), [this] {
            GameSettings::Instance().isOneCardSet = !GameSettings::Instance().isOneCardSet;
            ChangeSettings();
        });
        _pause = Add("Pause", [this] {
            _paused = !_paused;
            _controller->SetSolutionPaused(_paused);
            // The caption names what the next tap will do, not the present state.
            SetLabel(_pause, _paused ? "Play" : "Pause");
        });
        _speed = Add("1x", [this] {
            // Cycles 1, 2, 3, 1: at 2 it gives 2 % 3 + 1 = 3, and at 3 it gives 3 % 3 + 1 = 1.
            _speedIndex = _speedIndex % 3 + 1;
            _controller->SetSolutionSpeed(_speedIndex);
            SetLabel(_speed, std::to_string(_speedIndex) + "x");
        });
        // The two choice slots start without a caption; Offer fills them in, and Choose looks up
        // the action by slot number when tapped.
        _choice1 = Add("", [this] { Choose(0); });
        _choice2 = Add("", [this] { Choose(1); });
        _auto->SetActive(false);
        // This call and the next use the pause, speed and choice buttons without a null check, so
        // they must follow the Add calls above.
        SetSolutionLayout(false);
        HideChoices();
        ResetStatusBars();
    }

    void SetScore(int score) override {
        _score = score;
        Show();
    }
    void SetTime(int seconds) override {
        _seconds = seconds;
        Show();
    }
    void SetMove(int moves) override {
        _moves = moves;
        Show();
    }
    void ResetStatusBars() override {
        _score = _seconds = _moves = 0;
        Show();
    }
    void VisibleButtonComplete(bool visible) override {
        // The player's auto-complete setting can keep the button hidden even when the game asks
        // for it.
        if (_auto) _auto->SetActive(visible && GameSettings::Instance().isAutoCompleteSet);
    }
    void SetSolutionLayout(bool solution) override {
        _pause->SetActive(solution);
        _speed->SetActive(solution);
        // Entering or leaving the replay puts both buttons back to running at 1x, so a pause or
        // speed from an earlier replay does not carry over to the captions.
        _paused = false;
        _speedIndex = 1;
        SetLabel(_pause, "Pause");
        SetLabel(_speed, "1x");
    }
    void VisibleLayout(bool) override {}
    void SetDeckImage(bool) override {}
    void ShowWin(std::function<void()> onClosed) override {
        _message->SetText("You won!");
        // There is no window to close here, so the callback runs at once and the flow behind it
        // goes on.
        if (onClosed) onClosed();
    }
    void ShowResult(const ResultWindowData& data) override {
        std::string text = data.awarded ? "You won! " : "Game over. ";
        // The lines are taken by position: score, time, moves. A shorter list just leaves out the
        // later parts.
        if (!data.lines.empty()) text += "Score " + data.lines[0].first;
        if (data.lines.size() > 1) text += ", time " + data.lines[1].first;
        if (data.lines.size() > 2) text += ", moves " + data.lines[2].first;
        _message->SetText(text);
        Offer(data.buttons);
    }
    // The two strings passed in are ignored in favour of a fixed message; only the buttons are
    // used.
    void ShowDialog(const std::string&, const std::string&, const std::vector<ResultButtonData>& buttons) override {
        _message->SetText("Replay ended: a new game or the same deal again?");
        Offer(buttons);
    }
    void CloseTopWindow() override {
        _message->SetText("");
        HideChoices();
    }
    void ApplyLayout(const gameui::ScreenLayout& layout) override {
        RectTransform& bar = RectTransform::Ensure(*_bar);
        // Lifts the action bar by the banner height so that the banner does not cover it; the
        // height set in Build gives way to the layout's panel height.
        bar.SetAnchoredPosition({0, layout.banner});
        bar.SetSizeDelta({0, layout.panel});
    }

private:
    static std::string ModeText() {
        const GameSettings& s = GameSettings::Instance();
        // Standard is tested first and cumulative is what remains, the same precedence the mode
        // button uses for its cycle.
        return s.isStandardSet ? "Std" : s.isVegasSet ? "Vegas" : "Cumul";
    }
    static std::string DrawText() { return GameSettings::Instance().isOneCardSet ? "Draw 1" : "Draw 3"; }
    // Call it after the settings are changed: both captions are read back from them before the new
    // game is requested.
    void ChangeSettings() {
        PlayerPrefAPI::Set();
        SetLabel(_mode, ModeText());
        SetLabel(_draw, DrawText());
        _controller->OnNewGamePressed();
    }
    // Returns the button object. Its caption sits in a child that must be named "Label", because
    // SetLabel finds it by that name.
    GameObject* Add(const std::string& text, std::function<void()> action) {
        NodeBuilder button = UiBuilder(GetEngine())
                                 .Node(text.empty() ? "Choice" : text, _bar)
                                 .Anchor({0, 0})
                                 .Size({120, 90})
                                 .Image(nullptr, Color(0.2f, 0.45f, 0.85f))
                                 .Button(std::move(action))
                                 .Add<gameui::SoundButton>();
        Label(button.Child("Label").Fill(), text, 30);
        return button;
    }
    static void SetLabel(GameObject* button, const std::string& text) {
        // Accepts a button that has not been created yet and does nothing for it.
        if (!button) return;
        if (GameObject* label = button->FindChild("Label")) label->GetComponent<Text>()->SetText(text);
    }
    void Offer(const std::vector<ResultButtonData>& buttons) {
        // A copy, since the buttons are tapped after the caller's list may be gone.
        _choices = buttons;
        GameObject* slots[] = {_choice1, _choice2};
        // Only two slots exist, so further buttons are not shown, and with a single button the
        // second slot is hidden. The caption depends on the text key alone: "txt_restart" reads
        // "Same deal", anything else "New deal".
        for (size_t k = 0; k < 2; ++k) {
            slots[k]->SetActive(k < buttons.size());
            if (k < buttons.size()) SetLabel(slots[k], buttons[k].text == "txt_restart" ? "Same deal" : "New deal");
        }
    }
    void HideChoices() {
        _choice1->SetActive(false);
        _choice2->SetActive(false);
    }
    void Choose(size_t index) {
        if (index >= _choices.size()) return;
        // The action is copied and the old offer cleared before it runs. An action that opens a
        // new offer replaces _choices, which would destroy the function being run, and hiding the
        // slots afterwards would remove the new offer.
        auto action = _choices[index].action;
        HideChoices();
        _message->SetText("");
        if (action) action();
    }
    void Show() {
        // The controller receives this HUD before Build has made the status text. Values set until
        // then are stored and appear with the next call after it.
        if (!_status) return;
        const GameSettings& s = GameSettings::Instance();
        std::string text;
        // The score and the moves with time each have their own setting; with both off the line is
        // empty.
        if (s.isScoreSet) text += "Score " + std::to_string(_score) + "    ";
        if (s.isMoveTimeSet)
            text += "Moves " + std::to_string(_moves) + "    Time " +
                    game::StringsConvert::ConvertToMinutesSeconds(_seconds);
        _status->SetText(text);
    }

    GameController* _controller = nullptr;
    Text* _status = nullptr;
    Text* _message = nullptr;
    GameObject* _bar = nullptr;
    GameObject* _auto = nullptr;
    GameObject* _mode = nullptr;
    GameObject* _draw = nullptr;
    GameObject* _pause = nullptr;
    GameObject* _speed = nullptr;
    GameObject* _choice1 = nullptr;
    GameObject* _choice2 = nullptr;
    std::vector<ResultButtonData> _choices;
    bool _paused = false;
    // Runs from 1 to 3 and is passed to the controller as the replay speed.
    int _speedIndex = 1;
    int _score = 0, _seconds = 0, _moves = 0;
};

} // namespace

// Builds the whole stage and returns pointers to its main components, which belong to objects
// created in the engine.
StageObjects BuildStage(Engine& engine, const StageOptions& options) {
    // The settings are handed over as queries rather than values, so a change is seen the next
    // time a query runs.
    gameui::Sound::SetEnabledQuery([] { return GameSettings::Instance().isSoundSet; });
    gameui::SaluteAnimator::SetEnabledQuery([] { return GameSettings::Instance().isEffectSet; });
    gameui::EnsureSoundSystem(engine);
    StageObjects stage;
    GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    // Halfway between matching width and matching height, so neither side alone decides the scale.
    scaler->matchWidthOrHeight = 0.5f;

    // Null when painting is turned off; the background and the board are then both set up without
    // art.
    const gameui::ArtSet* art = options.paintArt ? &PaintedArt() : nullptr;
    UiBuilder ui(engine, canvas);
    GameObject* table = ui.Node("Table").Fill();
    table->AddComponent<BackGround>()->Setup(art);

    // These are starting values only: SmartOrientationStage::RefreshUi later sets the anchors,
    // position and offsets of this same object.
    GameObject* boardObject =
        ui.Node("Stage Vew Helper").Fill().Position({0, 30}).Size({0, options.showControls ? -260.0f : 0.0f});
    stage.board = boardObject->AddComponent<BoardView>();
    GameObject* managerObject = engine.CreateObject("StageManager");
    stage.resume = managerObject->AddComponent<ContinueModeGame>();
    auto* listPlayer = managerObject->AddComponent<CommandListUpdater>();
    stage.controller = managerObject->AddComponent<GameController>();
    // Kept apart from hud because only the built-in HUD needs the Build call further down. A HUD
    // from makeHud wins over it, and with showControls off both stay null.
    MinimalHud* minimal = nullptr;
    IGameHud* hud = nullptr;
    if (options.showControls && options.makeHud)
        hud = options.makeHud(canvas, stage.controller);
    else if (options.showControls)
        hud = minimal = canvas->AddComponent<MinimalHud>();
    stage.controller->Setup(*stage.board, *stage.resume, *listPlayer, options.services, hud, options.game);
    stage.board->Setup(
        stage.controller, options.services, [resume = stage.resume] { return resume->LoadSuccess(); }, art);
    if (minimal) minimal->Build(canvas, stage.controller);
    gameui::DeviceOrientationHandler::SetSettingQuery([] { return GameSettings::Instance().orientationType; });
    stage.layout = canvas->AddComponent<SmartOrientationStage>();
    // Comes after the board and the HUD are chosen, as both pointers are stored here. Without a
    // height function in the options, the safe-area helper's banner height is used.
    stage.layout->Setup(
        stage.board, hud,
        options.bannerHeight ? options.bannerHeight : [] { return kit::SafeAreaAdjust::BannerHeight(); });
    if (options.debugHarness) stage.controller->SetDebugGame(managerObject->AddComponent<DebugGame>());
    // The flow takes gameStarted by reference, so a null entry has to be replaced first. The local
    // struct may go out of scope: its pointers lead to the caller's services or to static
    // defaults.
    SessionServices services = options.services.WithDefaults();
    stage.flow = engine.CreateObject("TX_GameFlowDispatcher")->AddComponent<GameFlowDispatcher>();
    stage.flow->Setup(*stage.controller, *services.gameStarted);
    if (options.autoplay.enabled) {
        stage.autoplay = managerObject->AddComponent<Autoplay>();
        // Autoplay lines go to standard output, flushed one by one, unless the options name
        // another receiver.
        auto out = options.out ? options.out : [](const std::string& line) { std::cout << line << std::endl; };
        stage.autoplay->Setup(*stage.controller, *stage.board, options.autoplay, out);
    }
    return stage;
}

// Looks each component up by type, so it relies on the engine holding a single stage; with two,
// the results could come from different ones.
StageObjects FindStage(Engine& engine) {
    StageObjects stage;
    stage.controller = engine.FindObjectOfType<GameController>();
    stage.board = engine.FindObjectOfType<BoardView>();
    stage.resume = engine.FindObjectOfType<ContinueModeGame>();
    stage.flow = engine.FindObjectOfType<GameFlowDispatcher>();
    stage.autoplay = engine.FindObjectOfType<Autoplay>();
    stage.layout = engine.FindObjectOfType<SmartOrientationStage>();
    return stage;
}

} // namespace session
