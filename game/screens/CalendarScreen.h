#pragma once

// The daily-challenge calendar: a month as a grid of 42 cells with a medal on every won day, the
// month navigation between the calendar's first date and today, the ranking panel of the shown
// month or of all months, and Play, which starts the selected day's deal. Clicking a day only
// selects it: the game becomes that day's challenge when Play starts its deal. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/screens/CalendarIOManager.h"
#include "game/screens/PopUpManager.h"

namespace screens {

// What the calendar asks of the game around it.
struct CalendarActions {
    std::function<void(bool)> visibleLayout;      // the HUD's layout
    std::function<void()> showInterstitial;       // a standard interstitial
    std::function<void()> forgetGameInProgress;   // the stored game and its deal
    std::function<void()> dealCalendarGame;       // the game flow from the calendar to the game
    std::function<game::DealPair(bool)> drawDeal; // a library deal of the draw mode (none: the game's libraries)
};

class CalendarScreen {
public:
    static constexpr int kCells = 42;

    void Build(engine::Engine& engine, PopUpManager& windows, CalendarActions actions);
    // Opens the calendar on today's month (the stack's ShowCalendar).
    void Open();
    // Every step of showing it, without the window stack (Open runs it).
    void Show();

    // The handlers of its buttons (also reached by clicks on the named nodes).
    void OnPrevMonthClick();
    void OnNextMonthClick();
    void OnCellClick(int cell);
    void OnPlay();
    void BackToMenu();
    void OnRanking(bool isMonth);
    // The player's name on the ranking panel: OnEdit opens the editor with it, OnInputField keeps
    // the typed text, OnSave accepts it when every character is a Latin letter or a digit (an empty
    // name keeps the old one) and stores it under "Name"; an invalid name changes nothing.
    void OnEdit();
    void OnInputField(const std::string& text) { _editName = text; }
    bool OnSave();
    static bool IsValidName(const std::string& name);
    // Marks the day in play won, when it has no result yet (the record window of a won challenge).
    void StoreWin();

    engine::GameObject* Window() const { return _window; }
    int ShownMonth() const { return _month; }
    int ShownYear() const { return _year; }
    int CellBaseShift() const { return _cellBaseShift; }
    // The selected day of the shown month (none: nothing is selected).
    std::optional<int> SelectedDay() const { return _selected; }
    bool CellActive(int cell) const;
    bool CellHasMedal(int cell) const;
    bool CellHasHalo(int cell) const;
    int MedalAnimations() const { return _medalAnimations; }
    std::string Text(const std::string& node) const;
    const CalendarIOManager& IO() const { return *_io; }

    // Runs the medal animation of a freshly won day.
    void Update(float dt);

private:
    void Refresh();
    void ShowRankingPanel();
    void ShowSelectedDate(int day);
    void SetHalo(int cell, bool on);
    void ResetCell(int cell);
    engine::GameObject* Cell(int cell) const;
    void Layout(bool portrait);
    void MakeIO();
    void BuildNameEditor(engine::Engine& engine);

    engine::Engine* _engine = nullptr;
    PopUpManager* _windows = nullptr;
    CalendarActions _actions;
    std::unique_ptr<CalendarIOManager> _io;
    engine::GameObject* _window = nullptr;
    engine::GameObject* _panel = nullptr;
    engine::GameObject* _nameWindow = nullptr;
    std::string _editName;
    std::vector<CalendarMonthData> _tournament;
    std::array<int, CalendarIOManager::kMonthSlots> _ranking{};
    int _month = 1, _year = 2020;
    int _cellBaseShift = 0;
    std::optional<int> _selected;
    int _haloCell = -1;
    bool _isMonthRanking = true;
    bool _portrait = true;
    int _medalAnimations = 0;
    int _animatedCell = -1;
    float _animationLeft = 0;
};

} // namespace screens
