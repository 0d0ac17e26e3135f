#pragma once

// The stack of windows open over the game. A window slides in from 2000 units beside, below or
// above its resting place (or is shown in place), and the top one slides back out the way it came
// before it is hidden. Windows are never created or destroyed here: the stack borrows a window
// object from its owner between opening and hiding. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace screens {

enum class Direction : int {
    None = 0,
    FromLeft = 1,
    FromRight = 2,
    FromDown = 3,
    FromUp = 4,
    Central = 5
};

// One open window.
struct PopUpData {
    engine::GameObject* obj = nullptr;
    engine::RectTransform* rt = nullptr;
    engine::Vector2 position;       // where the slide starts
    std::function<void()> callback; // run when the window is hidden
    bool closableByBack = false;

    void SetInitPositionTransform() const { Place(position); }
    void SetZeroPositionTransform() const { Place({0, 0}); }

private:
    void Place(engine::Vector2 at) const;
};

class PopUpAnimator : public engine::Component {
public:
    static constexpr float kSpeed = 2.5f; // progress per second: a slide takes 0.4 s

    static engine::Vector2 StartPosition(Direction direction);

    // Pushes the window (which the caller has shown under the stack's holder). A slide that is
    // running ends at once by hiding its window.
    void Show(engine::GameObject* window, Direction direction, std::function<void()> callback,
              bool closableByBack = false);
    // Starts the top window's slide out (a window that did not slide is hidden at once).
    void CloseLastWindow();
    // Hides the top window at once and runs its callback.
    void DestroyLastWindow();
    // Whether a window of that name is on the stack.
    bool IsPresentWindowInPopUp(const engine::GameObject* window) const;

    int WindowsCount() const { return static_cast<int>(_window.size()); }
    const PopUpData* Top() const { return _window.empty() ? nullptr : &_window.back(); }
    bool IsAnimating() const { return _isAnimating; }

    void Update() override;

private:
    std::vector<PopUpData> _window; // bottom first
    bool _isAnimating = false;
    bool _isForvard = false;
    float _animationTime = 0;
};

} // namespace screens
