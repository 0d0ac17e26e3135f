/*
 * Keeps the open windows as a stack and moves only the top one, a step per frame in Update. One
 * set of animation fields serves the whole stack, so a single slide runs at a time: opening or
 * closing during a slide first hides the window that is moving, whether it was coming or going.
 */
#include "game/screens/PopUpAnimator.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace screens {

using engine::Vector2;

void PopUpData::Place(Vector2 at) const {
    if (!rt) return;
    rt->SetAnchoredPosition(at);
    rt->SetSizeDelta({0, 0});
    rt->SetLocalScale({1, 1});
}

Vector2 PopUpAnimator::StartPosition(Direction direction) {
    switch (direction) {
    case Direction::FromLeft:
        return {-2000, 0};
    case Direction::FromRight:
        return {2000, 0};
    case Direction::FromDown:
        return {0, -2000};
    case Direction::FromUp:
        return {0, 2000};
    default:
        return {0, 0};
    }
}

void PopUpAnimator::Show(engine::GameObject* window, Direction direction, std::function<void()> callback,
                         bool closableByBack) {
    if (!window) return;
    if (_isAnimating) {
        DestroyLastWindow();
        _isAnimating = false;
    }
    PopUpData data;
    data.obj = window;
    data.rt = &engine::RectTransform::Ensure(*window);
    data.position = StartPosition(direction);
    data.callback = std::move(callback);
    data.closableByBack = closableByBack;
    data.SetInitPositionTransform();
    _window.push_back(std::move(data));
    if (direction != Direction::Central) {
        _animationTime = 0;
        _isAnimating = true;
        _isForvard = true;
    }
}

void PopUpAnimator::CloseLastWindow() {
    if (_window.empty()) return;
    if (_isAnimating) {
        DestroyLastWindow();
        _isAnimating = false;
    }
    // Checked again because the window just hidden may have been the last one.
    if (_window.empty()) return;
    // A start at the resting place means there is no path to slide back along.
    if (_window.back().position == Vector2{0, 0}) {
        DestroyLastWindow();
        return;
    }
    _animationTime = 0;
    _isAnimating = true;
    _isForvard = false;
}

void PopUpAnimator::DestroyLastWindow() {
    if (_window.empty()) return;
    // Taken off the stack before its callback runs, so the callback sees the stack without it and
    // may push onto the vector.
    PopUpData top = std::move(_window.back());
    _window.pop_back();
    if (top.obj) top.obj->SetActive(false);
    // Last: the callback may open the next window.
    if (top.callback) top.callback();
}

bool PopUpAnimator::IsPresentWindowInPopUp(const engine::GameObject* window) const {
    if (!window) return false;
    // Compared by name, not by pointer: two different windows with the same name count as one.
    return std::any_of(_window.begin(), _window.end(),
                       [window](const PopUpData& d) { return d.obj && d.obj->Name() == window->Name(); });
}

void PopUpAnimator::Update() {
    if (!_isAnimating) return;
    if (_window.empty()) {
        _isAnimating = false;
        engine::Log::Info("Stop animating due to no windows to animate!");
        return;
    }
    _animationTime += static_cast<float>(GetEngine().DeltaTime()) * kSpeed;
    if (_animationTime > 1) {
        // On overshoot the flag drops before the window is hidden below, so a window opened by its
        // callback can start its own slide.
        _isAnimating = false;
        _animationTime = 1;
    }
    const PopUpData& top = _window.back();
    float t = std::clamp(_animationTime, 0.0f, 1.0f);
    // A window from the right at progress 0.25 stands at x = 1500 on its way in and at x = 500 on
    // its way out.
    Vector2 at = _isForvard ? top.position + (Vector2{0, 0} - top.position) * t : top.position * t;
    if (top.rt) top.rt->SetAnchoredPosition(at);
    if (!_isForvard && _animationTime == 1) DestroyLastWindow();
}

} // namespace screens
