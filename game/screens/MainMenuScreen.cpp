/*
 * Builds the main menu as one window of the stack and turns its presses into calls to the game
 * flow and to the owner's actions. The handlers that need the flow ask for it at the press, so one
 * created after Build is still found. Without a flow, the handlers that leave the menu clear
 * isMenu themselves. The calendar takes a longer path: a scoring check, perhaps a dialog, then the
 * same leaving step either way.
 */
#include "game/screens/MainMenuScreen.h"

#include <string>

#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/screens/CalendarIOManager.h"
#include "game/screens/Widgets.h"
#include "game/session/GameFlow.h"
#include "game/session/GameProgress.h"
#include "game/session/GameSettings.h"

namespace screens {

using namespace engine;
using session::GameSettings;

void MainMenuScreen::Build(Engine& engine, PopUpManager& windows, MainMenuActions actions) {
    _engine = &engine;
    _windows = &windows;
    _actions = std::move(actions);
    UiBuilder ui(engine, windows.Holder());
    NodeBuilder window = ui.Node("MainMenuWindow").Fill().Image(nullptr, Color(0.04f, 0.08f, 0.16f, 0.97f));
    _window = window;
    window.Child("Title")
        .Anchors({0, 0.8f}, {1, 0.95f})
        .Size({-60, 0})
        .Text("Klondike", 96, Color(1, 0.85f, 0.3f))
        .Font("DejaVuSans-Bold");
    struct Entry {
        const char* name;
        std::string key;
        int color;
        std::function<void()> action;
    };
    std::vector<Entry> entries = {
        {"MenuPlay", "txt_play", 1, [this] { PlayGame(); }},
        {"MenuCalendar", "txt_daily_challenge", 0, [this] { ShowCallendar(); }},
        {"MenuStats", "txt_statistics", 0, [this] { ShowStats(); }},
        {"MenuSettings", "txt_settings", 0, [this] { ShowSettings(); }},
    };
#ifndef NDEBUG
    // Debug entries: plain texts, never shown to players.
    entries.push_back({"MenuDebugCalendar", "Debug: calendar from 2016", 2, [this] { OnDebug(); }});
    entries.push_back({"MenuDebugClear", "Debug: wipe data", 2, [this] { OnDebugSettingsClear(); }});
#endif
    // The list ends at 78% of the height and the title starts at 80%, so they do not meet. Four
    // entries of 120 with gaps of 24 take 552 units; the six of a debug build take 840.
    NodeBuilder list = window.Child("Entries").Anchors({0.5f, 0.1f}, {0.5f, 0.78f}).Size({640, 0}).Column(24);
    list.ExpandChildren(true, false).ChildAlignment(TextAnchor::UpperCenter);
    for (const Entry& entry : entries)
        TextButton(list.Child(entry.name).Preferred(640, 120), entry.key, entry.color, 40, {16, 12}, entry.action);
    _window->SetActive(false);
}

void MainMenuScreen::Open() {
    _windows->Show(_window, Direction::FromDown);
}

void MainMenuScreen::PlayGame() {
    _windows->Close();
    if (session::GameFlowDispatcher* flow = _actions.flow ? _actions.flow() : nullptr)
        flow->FromMenuToGame();
    else
        GameSettings::Instance().isMenu = false;
}

void MainMenuScreen::ShowSettings() {
    // Unlike PlayGame, this does not close the menu, and the flow is told before the settings are
    // shown.
    if (session::GameFlowDispatcher* flow = _actions.flow ? _actions.flow() : nullptr) flow->FromMenuToSettings();
    if (_actions.showSettings) _actions.showSettings();
}

bool MainMenuScreen::IsCalendarApproveGame() {
    // isOneCardSet is not looked at: a player on Standard with it off gets no dialog and keeps it
    // off.
    return GameSettings::Instance().isStandardSet;
}

void MainMenuScreen::ShowCallendar() {
    if (IsCalendarApproveGame())
        FromMenuToCalendar();
    else
        PopUpChangeScoring();
}

void MainMenuScreen::FromMenuToCalendar() {
    _windows->Close();
    if (session::GameFlowDispatcher* flow = _actions.flow ? _actions.flow() : nullptr)
        flow->FromMenuToCalendar();
    else
        GameSettings::Instance().isMenu = false;
    if (_actions.showCalendar) _actions.showCalendar();
}

void MainMenuScreen::PopUpChangeScoring() {
    _windows->ShowDialog("txt_header_mainmenu", "txt_info_mainmenu",
                         {{"txt_ok", 1, [this] { OnOk(); }}, {"txt_cancel", 2, [this] { _windows->Close(); }}});
}

void MainMenuScreen::OnOk() {
    GameSettings& s = GameSettings::Instance();
    // All the scoring flags are written, so that Standard is the only one left on when the
    // settings are stored.
    s.isStandardSet = true;
    s.isVegasSet = false;
    s.isCumulativeVegasSet = false;
    s.isOneCardSet = true;
    session::PlayerPrefAPI::Set();
    // Starts the dialog's slide out. The Close in FromMenuToCalendar normally comes while that
    // slide runs, so the stack hides the dialog at once and starts on the menu below it. With only
    // one of the two calls the menu would stay open.
    _windows->Close();
    FromMenuToCalendar();
}

void MainMenuScreen::ShowStats() {
    if (_actions.showStats) _actions.showStats();
}

#ifndef NDEBUG
void MainMenuScreen::OnDebug() {
    // Changes the settings in memory only; nothing is stored here.
    GameSettings& s = GameSettings::Instance();
    s.startMonth = 11;
    s.startYear = 2016;
}

void MainMenuScreen::OnDebugSettingsClear() {
    CalendarIOManager::ForgetDays(CalendarIOManager::kEarliestYear, Today());
    session::GameProgress::Clear();
}
#endif

} // namespace screens
