#pragma once
// Input state of one frame: pointers (the mouse counts as touch 0), keys, typed text, the screen
// size and density.
//
// Producers (the SDL backend, tests) push events at any time between frames, with window
// coordinates: pixels from the top-left corner, y downwards, as a window system reports them.
// BeginFrame() (the engine's input phase) takes the queued events into this frame's state; readers
// then see screen coordinates: pixels from the bottom-left corner, y upwards, the UI's world space.
// A window resize is the desktop's orientation change: taller than wide is portrait.

#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class KeyCode {
    None,
    Escape,
    Backspace,
    Delete,
    Return,
    Left,
    Right,
    Home,
    End,
    Tab
};

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight
};

struct PointerInput {
    enum class Kind {
        Down,
        Move,
        Up
    };
    Kind kind = Kind::Move;
    int pointerId = 0; // 0: the mouse (as touch); touches from 1 on
    Vector2 position;  // screen coordinates (y up)
};

class Input {
public:
    // ---- producers (window coordinates, y down) ----
    void PushPointerDown(int pointerId, float windowX, float windowY);
    void PushPointerMove(int pointerId, float windowX, float windowY);
    void PushPointerUp(int pointerId, float windowX, float windowY);
    void PushKeyDown(KeyCode key);
    void PushKeyUp(KeyCode key);
    void PushText(const std::string& utf8);
    void PushScroll(float dx, float dy);
    void PushResize(int width, int height);
    void SetDpi(float dpi) { _dpi = dpi; }

    // ---- the frame boundary ----
    // Applies the queued events; the per-frame flags (down/up this frame) are those of these events.
    void BeginFrame();

    // ---- readers ----
    int ScreenWidth() const { return _width; }
    int ScreenHeight() const { return _height; }
    float Dpi() const { return _dpi; }
    // Portrait while the window is at least as tall as it is wide.
    ScreenOrientation Orientation() const;
    bool IsPortrait() const { return _height >= _width; }
    // Raised in BeginFrame when a resize changed the size, with the new width and height.
    std::vector<std::function<void(int, int)>>& OnResize() { return _onResize; }

    // Pointers held down now (the mouse counts as one touch while its button is held).
    int TouchCount() const { return static_cast<int>(_down.size()); }
    // Only the first touch is taken when off (the board turns this off).
    bool multiTouchEnabled = true;
    Vector2 MousePosition() const { return _mousePosition; }
    bool GetMouseButton(int button) const { return button == 0 && _mouseHeld; }
    bool GetMouseButtonDown(int button) const { return button == 0 && _mouseDownThisFrame; }
    bool GetMouseButtonUp(int button) const { return button == 0 && _mouseUpThisFrame; }
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    // The back key is Escape on the desktop.
    bool BackPressedThisFrame() const { return GetKeyUp(KeyCode::Escape); }
    const std::string& TextThisFrame() const { return _textThisFrame; }
    std::vector<KeyCode> KeysDownThisFrame() const { return _keysDownThisFrame; }
    Vector2 ScrollThisFrame() const { return _scrollThisFrame; }
    // Pointer events of this frame in arrival order, in screen coordinates.
    const std::vector<PointerInput>& PointerEventsThisFrame() const { return _pointerEvents; }
    // Whether a pointer is held, and where it was last seen.
    bool IsPointerDown(int pointerId) const;

    Vector2 WindowToScreen(float windowX, float windowY) const {
        return {windowX, static_cast<float>(_height) - windowY};
    }

private:
    struct Queued {
        enum class Type {
            Pointer,
            KeyDown,
            KeyUp,
            Text,
            Scroll,
            Resize
        } type;
        PointerInput::Kind kind = PointerInput::Kind::Move;
        int pointerId = 0;
        float x = 0, y = 0;
        KeyCode key = KeyCode::None;
        std::string text;
        int w = 0, h = 0;
    };
    std::vector<Queued> _queue;

    int _width = 1080;
    int _height = 1920;
    float _dpi = 160.0f;
    std::vector<std::function<void(int, int)>> _onResize;

    std::vector<int> _down; // pointer ids held
    Vector2 _mousePosition;
    bool _mouseHeld = false;
    bool _mouseDownThisFrame = false;
    bool _mouseUpThisFrame = false;
    std::vector<KeyCode> _keysHeld;
    std::vector<KeyCode> _keysDownThisFrame;
    std::vector<KeyCode> _keysUpThisFrame;
    std::string _textThisFrame;
    Vector2 _scrollThisFrame;
    std::vector<PointerInput> _pointerEvents;
};

// The drag threshold scaled with the screen density (160 dpi is the reference), never below the
// base value: at 480 dpi a threshold of 10 becomes 30, at 120 dpi it stays 10.
int DragThresholdForDpi(int baseThreshold, float dpi);

} // namespace engine
