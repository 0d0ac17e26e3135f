#pragma once

// What the controller asks of the HUD and of the windows over the game. The HUD and the window
// stack implement it; until they exist a minimal one does (see StageScene).

#include <functional>
#include <string>
#include <vector>

#include "game/session/ManagerLogic.h"
#include "game/ui/layout/ScreenLayout.h"

namespace session {

// One line of a result window: two texts (a localization key or a figure).
struct ResultTextLineData {
    std::string first;
    std::string second;
};

// One button of a dialog or result window.
struct ResultButtonData {
    std::string text; // localization key
    int color = 0;
    std::function<void()> action;
};

struct ResultWindowData {
    std::string title;
    bool awarded = false;
    std::vector<ResultTextLineData> lines;
    std::vector<ResultButtonData> buttons;
};

class IGameHud : public IStatusBar {
public:
    virtual void ResetStatusBars() = 0;
    // The auto-complete buttons (the HUD shows them only with the option on).
    virtual void VisibleButtonComplete(bool visible) = 0;
    virtual void SetSolutionLayout(bool solution) = 0;
    virtual void VisibleLayout(bool visible) = 0;
    // The stock spot's picture: the recycle arrow or the lock.
    virtual void SetDeckImage(bool isRefresh) = 0;
    // The win screen; onClosed runs when it closes.
    virtual void ShowWin(std::function<void()> onClosed) = 0;
    virtual void ShowResult(const ResultWindowData& data) = 0;
    virtual void ShowDialog(const std::string& header, const std::string& info,
                            const std::vector<ResultButtonData>& buttons) = 0;
    virtual void CloseTopWindow() = 0;
    // The win card dance; end runs when the cards have flown off (at once without a dance).
    virtual void ShowDance(std::function<void()> end) {
        if (end) end();
    }
    // The record window of a won daily challenge.
    virtual void ShowDailyResult(const ResultWindowData& data) { ShowResult(data); }
    // The bars, buttons and windows for the screen's shape and the banner strip.
    virtual void ApplyLayout(const gameui::ScreenLayout&) {}
};

// No HUD: nothing is shown, the win screen closes at once.
class NoHud final : public IGameHud {
public:
    void SetScore(int) override {}
    void SetTime(int) override {}
    void SetMove(int) override {}
    void ResetStatusBars() override {}
    void VisibleButtonComplete(bool) override {}
    void SetSolutionLayout(bool) override {}
    void VisibleLayout(bool) override {}
    void SetDeckImage(bool) override {}
    void ShowWin(std::function<void()> onClosed) override {
        if (onClosed) onClosed();
    }
    void ShowResult(const ResultWindowData&) override {}
    void ShowDialog(const std::string&, const std::string&, const std::vector<ResultButtonData>&) override {}
    void CloseTopWindow() override {}
};

} // namespace session
