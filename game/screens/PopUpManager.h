#pragma once

// The windows over the game and the one stack they open on: the dialog, the result window and the
// win effect, plus any screen a caller registers (settings, statistics, calendar...). Each window
// is an object of the manager's, shown under the stack's holder when it opens and hidden when it
// closes. The back key (Escape) closes the top window when the player may close it that way, and
// leaves the game only when no window is open. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/screens/PopUpAnimator.h"
#include "game/session/GameHud.h"
#include "game/session/SessionPorts.h"

namespace screens {

class PopUpManager : public engine::Component {
public:
    // Builds the holder and the windows under canvas. humanCheck guards every window button (none:
    // every press passes).
    void Build(engine::GameObject* canvas, session::IHumanCheck* humanCheck);

    // The window stack.
    PopUpAnimator& Animator() { return *_animator; }
    engine::GameObject* Holder() const { return _holder; }

    // Opens a window of the caller's (already built under Holder()). Ignored when a window of that
    // name is open. closableByBack: the back key may close it.
    void Show(engine::GameObject* window, Direction direction, std::function<void()> callback = {},
              bool closableByBack = true);
    void ShowDialog(const std::string& header, const std::string& info,
                    const std::vector<session::ResultButtonData>& buttons);
    void ShowResult(const session::ResultWindowData& data);
    // The win effect, shown in place for kWinSeconds, then closed; callback runs when it closes.
    void ShowWin(std::function<void()> callback);
    // Closes the top window.
    void Close();

    // The back key: closes the top window when it may be closed that way, quits when none is open.
    void OnBack();
    // What quitting does (default: the engine quits).
    void SetQuitAction(std::function<void()> quit) { _quit = std::move(quit); }

    static constexpr float kWinSeconds = 4.0f;

    engine::GameObject* DialogWindow() const { return _dialog; }
    engine::GameObject* ResultWindow() const { return _result; }
    engine::GameObject* WinWindow() const { return _win; }

    // The room the windows have: from bottom (above the banner strip) up, of that size. Each
    // window's panel shrinks to fit it.
    void SetRoom(float bottom, engine::Vector2 room);

    void Update() override;

private:
    engine::GameObject* MakeWindow(const std::string& name, engine::Vector2 size, engine::Color color);
    void FillButtons(engine::GameObject* row, const std::vector<session::ResultButtonData>& buttons);
    void Press(std::function<void()> action);

    PopUpAnimator* _animator = nullptr;
    engine::GameObject* _holder = nullptr;
    engine::GameObject* _dialog = nullptr;
    engine::GameObject* _result = nullptr;
    engine::GameObject* _win = nullptr;
    session::IHumanCheck* _humanCheck = nullptr;
    std::function<void()> _quit;
    float _winLeft = -1;   // seconds until the win effect closes (< 0: not shown)
    engine::Vector2 _room; // none yet: no fitting
};

} // namespace screens
