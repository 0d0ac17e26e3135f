/*
 * Queues raw window events and turns them into the input state of one frame. The Push methods only
 * append; BeginFrame clears the per-frame data, replays the queue in arrival order and then tells
 * the resize handlers. Held pointers and held keys carry over from frame to frame, while the down
 * and up flags, typed text, scroll and pointer events last until the next BeginFrame. The readers
 * search these lists.
 */
#include "engine/ui/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Input::PushPointerDown(int pointerId, float x, float y) {
    // The position stays in window coordinates here, because the flip to y upwards needs the
    // height that applies when the event is replayed.
    _queue.push_back({Queued::Type::Pointer, PointerInput::Kind::Down, pointerId, x, y, KeyCode::None, {}, 0, 0});
}
void Input::PushPointerMove(int pointerId, float x, float y) {
    _queue.push_back({Queued::Type::Pointer, PointerInput::Kind::Move, pointerId, x, y, KeyCode::None, {}, 0, 0});
}
void Input::PushPointerUp(int pointerId, float x, float y) {
    _queue.push_back({Queued::Type::Pointer, PointerInput::Kind::Up, pointerId, x, y, KeyCode::None, {}, 0, 0});
}
void Input::PushKeyDown(KeyCode key) {
    _queue.push_back({Queued::Type::KeyDown, PointerInput::Kind::Move, 0, 0, 0, key, {}, 0, 0});
}
void Input::PushKeyUp(KeyCode key) {
    _queue.push_back({Queued::Type::KeyUp, PointerInput::Kind::Move, 0, 0, 0, key, {}, 0, 0});
}
void Input::PushText(const std::string& utf8) {
    _queue.push_back({Queued::Type::Text, PointerInput::Kind::Move, 0, 0, 0, KeyCode::None, utf8, 0, 0});
}
void Input::PushScroll(float dx, float dy) {
    _queue.push_back({Queued::Type::Scroll, PointerInput::Kind::Move, 0, dx, dy, KeyCode::None, {}, 0, 0});
}
void Input::PushResize(int width, int height) {
    _queue.push_back({Queued::Type::Resize, PointerInput::Kind::Move, 0, 0, 0, KeyCode::None, {}, width, height});
}

void Input::BeginFrame() {
    _mouseDownThisFrame = false;
    _mouseUpThisFrame = false;
    _keysDownThisFrame.clear();
    _keysUpThisFrame.clear();
    _textThisFrame.clear();
    _scrollThisFrame = {};
    _pointerEvents.clear();
    bool resized = false;

    std::vector<Queued> queue;
    // Swapping empties the member queue at once, so anything a resize handler pushes waits for the
    // next frame.
    queue.swap(_queue);
    for (const Queued& q : queue) {
        switch (q.type) {
        case Queued::Type::Resize:
            // Empty sizes and repeats of the current size are dropped. An accepted size applies at
            // once, so later pointer events in the same queue are flipped with the new height: at
            // height 1920, a window y of 100 becomes 1820.
            if (q.w > 0 && q.h > 0 && (q.w != _width || q.h != _height)) {
                _width = q.w;
                _height = q.h;
                resized = true;
            }
            break;
        case Queued::Type::Pointer: {
            PointerInput p{q.kind, q.pointerId, WindowToScreen(q.x, q.y)};
            const bool held = IsPointerDown(q.pointerId);
            if (p.kind == PointerInput::Kind::Down) {
                if (held) break; // a repeated down of a held pointer is noise
                // A touch refused here never enters the held list, so its later moves and its up
                // are dropped as well, except that pointer 0 may still move.
                if (!multiTouchEnabled && !_down.empty()) break;
                _down.push_back(q.pointerId);
            } else if (p.kind == PointerInput::Kind::Up) {
                if (!held) break;
                _down.erase(std::find(_down.begin(), _down.end(), q.pointerId));
            } else if (!held && q.pointerId != 0) {
                break; // touches exist only while down; the mouse may hover
            }
            _mousePosition = p.position; // the last accepted pointer stands for the mouse
            if (p.kind == PointerInput::Kind::Down) {
                _mouseHeld = true;
                _mouseDownThisFrame = true;
            }
            if (p.kind == PointerInput::Kind::Up) {
                // With several pointers down, the button counts as held until the last one lifts,
                // though each lift sets the up flag.
                _mouseHeld = !_down.empty();
                _mouseUpThisFrame = true;
            }
            _pointerEvents.push_back(p);
            break;
        }
        case Queued::Type::KeyDown:
            if (std::find(_keysHeld.begin(), _keysHeld.end(), q.key) == _keysHeld.end()) _keysHeld.push_back(q.key);
            // A repeated key down is reported again for this frame but is held only once, so a
            // single key up releases it.
            _keysDownThisFrame.push_back(q.key);
            break;
        case Queued::Type::KeyUp: {
            auto it = std::find(_keysHeld.begin(), _keysHeld.end(), q.key);
            if (it != _keysHeld.end()) _keysHeld.erase(it);
            _keysUpThisFrame.push_back(q.key);
            break;
        }
        case Queued::Type::Text:
            _textThisFrame += q.text;
            break;
        case Queued::Type::Scroll:
            _scrollThisFrame += Vector2{q.x, q.y};
            break;
        }
    }
    if (resized) {
        auto handlers = _onResize; // a handler may subscribe others
        for (auto& h : handlers)
            if (h) h(_width, _height);
    }
}

ScreenOrientation Input::Orientation() const {
    // A square window counts as portrait; the upside-down and right-hand values are not produced
    // here.
    return IsPortrait() ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

bool Input::GetKey(KeyCode key) const {
    return std::find(_keysHeld.begin(), _keysHeld.end(), key) != _keysHeld.end();
}
bool Input::GetKeyDown(KeyCode key) const {
    return std::find(_keysDownThisFrame.begin(), _keysDownThisFrame.end(), key) != _keysDownThisFrame.end();
}
bool Input::GetKeyUp(KeyCode key) const {
    return std::find(_keysUpThisFrame.begin(), _keysUpThisFrame.end(), key) != _keysUpThisFrame.end();
}
bool Input::IsPointerDown(int pointerId) const {
    return std::find(_down.begin(), _down.end(), pointerId) != _down.end();
}

int DragThresholdForDpi(int baseThreshold, float dpi) {
    // The result is rounded down: a base of 5 at 240 dpi gives 7.5 and so 7.
    const int scaled = static_cast<int>(std::floor(dpi * static_cast<float>(baseThreshold) / 160.0f));
    return std::max(baseThreshold, scaled);
}

} // namespace engine
