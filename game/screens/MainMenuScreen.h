#pragma once

// The main menu: play, settings, the daily-challenge calendar and statistics. The calendar is
// played with Standard scoring: with another mode a dialog offers to switch to Standard with draw
// one. Debug builds (NDEBUG not defined) add two entries: the full wipe of stored data and the
// calendar opened back to November 2016. Main thread only.

#include <functional>

#include "engine/core/Engine.h"
#include "game/screens/PopUpManager.h"

namespace session {
class GameFlowDispatcher;
}

namespace screens {

struct MainMenuActions {
    std::function<session::GameFlowDispatcher*()> flow; // the game flow (none: the menu only opens windows)
    std::function<void()> showSettings;
    std::function<void()> showStats;
    std::function<void()> showCalendar;
};

class MainMenuScreen {
public:
    void Build(engine::Engine& engine, PopUpManager& windows, MainMenuActions actions);
    void Open();

    // Its buttons (also reached by clicks on the named nodes).
    void PlayGame();
    void ShowSettings();
    void ShowCallendar();
    void ShowStats();
    static bool IsCalendarApproveGame();
#ifndef NDEBUG
    // Debug builds only.
    void OnDebug();
    void OnDebugSettingsClear();
#endif

    engine::GameObject* Window() const {
        return _window;
    }

private:
    void PopUpChangeScoring();
    void OnOk();
    void FromMenuToCalendar();

    engine::Engine* _engine = nullptr;
    PopUpManager* _windows = nullptr;
    MainMenuActions _actions;
    engine::GameObject* _window = nullptr;
};

} // namespace screens
