#pragma once

// The HUD over the board: the status bar (moves, time, score), the label of the kind of deal, the
// button panel (new game with its drop-up menu, undo and hint with their free-count badges, the
// solution replay, options, auto-complete), the solution controls while a replay runs, and the
// windows of the game over one window stack. Every press goes on to the game controller. Main
// thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/screens/ActionGate.h"
#include "game/screens/CalendarScreen.h"
#include "game/screens/CardDance.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/PopUpManager.h"
#include "game/screens/SettingsScreen.h"
#include "game/screens/StatsScreen.h"
#include "game/session/GameController.h"
#include "game/session/GameHud.h"
#include "game/session/SessionPorts.h"

namespace screens {

struct HudServices {
    session::IHumanCheck* humanCheck = nullptr; // none: every check passes
    session::IAdsService* ads = nullptr;        // the interstitials (none: no ads)
    IRewardedVideo* rewarded = nullptr;         // none: no video is available
    std::function<int()> hintsMax;              // none: the remote value "HintsMax" (default 5)
    std::function<int()> undoMax;               // none: the remote value "UndoMax" (default 5)
    std::function<bool()> danceToggle;          // the congratulation switch is offered (none: remote)
    std::function<bool()> danceSkipButton;      // the dance's skip button is offered (none: remote)
};

// The status bar's texts.
std::string MovesText(int moves);
std::string TimeText(int seconds);
std::string ScoreText(int score);

class GameHud : public engine::Component, public session::IGameHud {
public:
    void Build(engine::GameObject* canvas, session::GameController* controller, const HudServices& services);

    // IGameHud
    void SetScore(int score) override;
    void SetTime(int seconds) override;
    void SetMove(int moves) override;
    void ResetStatusBars() override;
    void VisibleButtonComplete(bool visible) override;
    void SetSolutionLayout(bool solution) override;
    void VisibleLayout(bool visible) override;
    void SetDeckImage(bool) override {}
    void ShowWin(std::function<void()> onClosed) override;
    void ShowResult(const session::ResultWindowData& data) override;
    void ShowDialog(const std::string& header, const std::string& info,
                    const std::vector<session::ResultButtonData>& buttons) override;
    void CloseTopWindow() override;
    void ShowDance(std::function<void()> end) override;
    void ShowDailyResult(const session::ResultWindowData& data) override;
    void ApplyLayout(const gameui::ScreenLayout& layout) override;

    // The label of the kind of deal in play.
    void UpdateGameMode();
    // Moves and time shown by their option, the score by its own; the values stay.
    void UpdateStatusBars();

    PopUpManager& Windows() { return *_windows; }
    ActionGate& Gate() { return *_gate; }
    StatsScreen& Stats() { return _stats; }
    CalendarScreen& Calendar() { return _calendar; }
    MainMenuScreen& MainMenu() { return _mainMenu; }
    DanceManager& Dance() { return *_dance; }
    SettingsScreen& Settings() { return _settingsScreen; }
    bool IsMenuOpen() const { return _playClicked; }
    engine::GameObject* Layout() const { return _layout; }

    // Handlers of the buttons (also reached by clicks on the named nodes).
    void OnNewPressed();
    void OnHintsPressed();
    void OnUndoPressed();
    void OnSolutionPressed();
    void OnOptionsPressed();

    void Update() override;

protected:
    void Start() override;

private:
    void BuildCalendarAndMenu();
    void BuildDance();
    engine::GameObject* Bar(const std::string& name, engine::GameObject* parent);
    engine::GameObject* AddButton(engine::GameObject* bar, const std::string& name, const std::string& key,
                                  std::function<void()> action, int color = 0);
    void ShowMenu();
    void HideMenu();
    // A random or a winning deal, after the human check.
    void NewDeal(bool random);
    void Check(std::function<void()> action);
    void ShowAds();
    void RefreshBadges();

    session::GameController* _controller = nullptr;
    HudServices _services;
    NoRewardedVideo _noVideo;
    std::unique_ptr<ActionGate> _gate;
    PopUpManager* _windows = nullptr;
    StatsScreen _stats;
    CalendarScreen _calendar;
    MainMenuScreen _mainMenu;
    DanceManager* _dance = nullptr;
    std::unique_ptr<DanceIniter> _danceIniter;
    engine::GameObject* _danceScreen = nullptr;
    SettingsScreen _settingsScreen;

    engine::GameObject* _layout = nullptr;
    engine::GameObject* _status = nullptr;
    engine::GameObject* _panel = nullptr;
    engine::Text* _moves = nullptr;
    engine::Text* _time = nullptr;
    engine::Text* _score = nullptr;
    engine::Text* _mode = nullptr;
    engine::Text* _noHint = nullptr;
    engine::GameObject* _main = nullptr;
    engine::GameObject* _solution = nullptr;
    engine::GameObject* _auto = nullptr;
    engine::GameObject* _menu = nullptr;
    engine::GameObject* _hintBadge = nullptr;
    engine::GameObject* _undoBadge = nullptr;
    bool _playClicked = false;
    int _moveValue = 0, _timeValue = 0, _scoreValue = 0;
    float _badgeTimer = 1;
    float _noHintLeft = 0;
};

} // namespace screens
