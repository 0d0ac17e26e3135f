#pragma once
// Pointer events on UI nodes.
//
// Each pointer (the mouse is pointer 0, a touch) is raycast against the root canvases; the
// topmost hit graphic is the target. Events go to the first object, from the target up through its
// parents, that has a component implementing the handler interface:
//   down        IPointerDownHandler on press (else the press goes to the nearest click handler)
//   up          IPointerUpHandler, to the object that took the press
//   click       IPointerClickHandler, when the release is over the object that took the press and
//               no other object has taken a drag since
//   begin drag  IBeginDragHandler, once the pointer has moved pixelDragThreshold pixels from the press
//   drag        IDragHandler, on every move while dragging
//   end drag    IEndDragHandler, on release after a drag
// When the drag handler is a different object than the press handler (a button inside a scroll
// view), the press handler gets its up at the start of the drag and no click follows.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Input.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    int sortingOrder = 0; // of the root canvas
    int depth = 0;        // draw order inside the canvas
    Vector2 screenPosition;
    bool IsValid() const { return gameObject != nullptr; }
};

class PointerEventData {
public:
    int pointerId = 0;
    Vector2 position; // screen coordinates (y up)
    Vector2 delta;    // since the previous event of this pointer
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    GameObject* PointerEnter() const { return _enter.Get(); }
    GameObject* PointerPress() const { return _press.Get(); }
    GameObject* RawPointerPress() const { return _rawPress.Get(); }
    GameObject* PointerDrag() const { return _drag.Get(); }
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }

    bool Used() const { return _used; }
    void Use() { _used = true; }
    void Reset() { _used = false; }

private:
    friend class EventSystem;
    ObjectRef<GameObject> _enter, _press, _rawPress, _drag;
    bool _used = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Typed text and editing keys, delivered to the selected object (a focused input field).
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnKeyDown(KeyCode key) = 0;
};

// The event system of the UI. The UI system keeps one on its own object; Process runs in the
// engine's input phase. pixelDragThreshold is in screen pixels (see DragThresholdForDpi).
class EventSystem : public Component {
public:
    int pixelDragThreshold = 10;

    // The event system that processes input: the first enabled one in the loaded objects.
    static EventSystem* Current(Engine& engine);

    GameObject* CurrentSelectedGameObject() const { return _selected.Get(); }
    // Deselects the previous object (IDeselectHandler) and selects this one (ISelectHandler).
    void SetSelectedGameObject(GameObject* object);
    // Whether a pointer (any when -1) was over a raycast target at its last press or release.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Whether the selected object takes typed text (a backend turns its text input on meanwhile).
    bool WantsTextInput() const;
    // The pointer's state, when it is known.
    const PointerEventData* Pointer(int pointerId) const;

    // Delivers this frame's pointer events, scrolling, typed text and keys.
    void Process(const Input& input);

protected:
    // Enabled event systems are kept per engine, so that finding the current one is no search
    // through every object each frame.
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPress(PointerEventData& e);
    void OnMove(PointerEventData& e);
    void OnRelease(PointerEventData& e);
    RaycastResult RaycastTop(Vector2 screen) const;

    std::map<int, PointerEventData> _pointers;
    ObjectRef<GameObject> _selected;
};

// Runs a handler of type T on every usable component of the object; true when there was one.
template <typename T, typename F>
bool ExecuteEvent(GameObject* object, F&& call);
// The object, from `object` up its parents, with a usable component of type T (or nullptr).
template <typename T>
GameObject* GetEventHandler(GameObject* object);

namespace detail {
void LogHandlerFailure(const char* what);
bool UsableHandler(const Component& c);
} // namespace detail

template <typename T, typename F>
bool ExecuteEvent(GameObject* object, F&& call) {
    if (!object || object->IsDestroyed()) return false;
    std::vector<Component*> targets;
    for (const auto& component : object->Components())
        if (dynamic_cast<T*>(component.get()) && detail::UsableHandler(*component)) targets.push_back(component.get());
    for (Component* c : targets) {
        try {
            call(*dynamic_cast<T*>(c));
        } catch (const std::exception& error) {
            detail::LogHandlerFailure(error.what());
        } catch (...) {
            detail::LogHandlerFailure("unknown error");
        }
    }
    return !targets.empty();
}

template <typename T>
GameObject* GetEventHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent())
        for (const auto& component : o->Components())
            if (dynamic_cast<T*>(component.get()) && detail::UsableHandler(*component)) return o;
    return nullptr;
}

} // namespace engine
