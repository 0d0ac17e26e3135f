/*
 * Turns a frame's raw input into handler calls on UI objects. Process takes the pointer events in
 * order, raycasts presses and releases, and passes each to OnPress, OnMove or OnRelease, which
 * share a state kept per pointer id between frames. Scrolling follows, then keys and text for the
 * selected object, so a tap that changes the selection also redirects the same frame's typing.
 * Separately, enabled event systems are listed per engine so that Current can pick one without
 * searching all objects.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <map>

namespace engine {

namespace detail {

// Exceptions caught in ExecuteEvent end here, so one failing handler stops neither the other
// handlers nor the rest of the frame's input.
void LogHandlerFailure(const char* what) {
    Log::Error(std::string("[EventSystem] handler failed: ") + what);
}

bool UsableHandler(const Component& c) {
    return !c.IsDestroyed() && c.IsActiveAndEnabled();
}

} // namespace detail

namespace {

// Enabled event systems by engine. Engines come and go in tests: dead entries are dropped.
std::map<const Engine*, std::vector<ObjectRef<EventSystem>>>& EnabledSystems() {
    static std::map<const Engine*, std::vector<ObjectRef<EventSystem>>> enabled;
    return enabled;
}

// Drops dead references and the given system. OnEnable relies on the latter to avoid listing
// itself twice, OnDisable to take itself out.
void Prune(std::vector<ObjectRef<EventSystem>>& list, const EventSystem* also) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ObjectRef<EventSystem>& r) { return !r.Get() || r.Get() == also; }),
               list.end());
}

} // namespace

void EventSystem::OnEnable() {
    auto& list = EnabledSystems()[&GetEngine()];
    Prune(list, this);
    list.emplace_back(this);
}

void EventSystem::OnDisable() {
    auto found = EnabledSystems().find(&GetEngine());
    if (found == EnabledSystems().end()) return;
    Prune(found->second, this);
    // Removing the empty list keeps the map from holding the address of an engine that has no
    // enabled systems left.
    if (found->second.empty()) EnabledSystems().erase(found);
}

EventSystem* EventSystem::Current(Engine& engine) {
    // The first in creation (object id) order, as a search of the loaded objects would find.
    auto found = EnabledSystems().find(&engine);
    if (found == EnabledSystems().end()) return nullptr;
    EventSystem* best = nullptr;
    for (const auto& ref : found->second) {
        EventSystem* es = ref.Get();
        if (!es || es->IsDestroyed() || es->GetGameObject().IsDestroyed() || !es->IsActiveAndEnabled()) continue;
        if (!best || es->GetGameObject().Id() < best->GetGameObject().Id()) best = es;
    }
    return best;
}

// Selecting the current object again sends no events. The new selection is stored before either
// handler runs, so CurrentSelectedGameObject already returns it inside OnDeselect.
void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* previous = _selected.Get();
    if (previous == object) return;
    _selected = ObjectRef<GameObject>(object);
    if (previous) ExecuteEvent<IDeselectHandler>(previous, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object) ExecuteEvent<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// A negative id matches every known pointer. Moves do not refresh the target, and a release leaves
// it in place.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const auto& [id, e] : _pointers)
        if ((pointerId < 0 || id == pointerId) && e.PointerEnter()) return true;
    return false;
}

// The handler must sit on the selected object itself; one found on a parent does not count,
// because Process delivers text to the selected object only.
bool EventSystem::WantsTextInput() const {
    GameObject* selected = _selected.Get();
    return selected && GetEventHandler<ITextInputHandler>(selected) == selected;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : &it->second;
}

RaycastResult EventSystem::RaycastTop(Vector2 screen) const {
    const auto hits = UiSystem::Of(GetEngine()).RaycastAll(screen);
    return hits.empty() ? RaycastResult{} : hits.front();
}

void EventSystem::Process(const Input& input) {
    for (const PointerInput& p : input.PointerEventsThisFrame()) {
        // Creates the state on a pointer's first event. Later events find the same entry, which is
        // how a press, its drag and its release are tied together.
        PointerEventData& e = _pointers[p.pointerId];
        e.pointerId = p.pointerId;
        e.Reset();
        // Must be computed before the position is overwritten. A press gets a zero delta, since a
        // touch can land far from where the pointer was last seen.
        e.delta = p.position - e.position;
        if (p.kind == PointerInput::Kind::Down) e.delta = {};
        e.position = p.position;
        // Moves only drag: the raycast (a walk of every canvas) is needed on press and release.
        if (p.kind != PointerInput::Kind::Move) {
            e.pointerCurrentRaycast = RaycastTop(p.position);
            e._enter = ObjectRef<GameObject>(e.pointerCurrentRaycast.gameObject);
        }
        switch (p.kind) {
        case PointerInput::Kind::Down:
            OnPress(e);
            break;
        case PointerInput::Kind::Move:
            OnMove(e);
            break;
        case PointerInput::Kind::Up:
            OnRelease(e);
            break;
        }
    }

    const Vector2 scroll = input.ScrollThisFrame();
    if (scroll.SqrMagnitude() > 0) {
        // A temporary event, so scrolling does not disturb the press or drag that pointer 0 may
        // have in progress.
        PointerEventData e;
        e.pointerId = 0;
        e.position = input.MousePosition();
        e.scrollDelta = scroll;
        e.pointerCurrentRaycast = RaycastTop(e.position);
        GameObject* target = GetEventHandler<IScrollHandler>(e.pointerCurrentRaycast.gameObject);
        ExecuteEvent<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(e); });
    }

    if (GameObject* selected = _selected.Get()) {
        // An object that was deactivated loses the selection here and receives none of this
        // frame's keys or text.
        if (!selected->ActiveInHierarchy()) {
            SetSelectedGameObject(nullptr);
        } else {
            for (KeyCode key : input.KeysDownThisFrame())
                ExecuteEvent<ITextInputHandler>(selected, [&](ITextInputHandler& h) { h.OnKeyDown(key); });
            if (!input.TextThisFrame().empty())
                ExecuteEvent<ITextInputHandler>(selected,
                                                [&](ITextInputHandler& h) { h.OnTextInput(input.TextThisFrame()); });
        }
    }
}

void EventSystem::OnPress(PointerEventData& e) {
    GameObject* over = e.pointerCurrentRaycast.gameObject;
    e.eligibleForClick = true;
    e.dragging = false;
    e.useDragThreshold = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;

    // Pressing anything that is not the selected object (or inside it) drops the selection.
    if (GameObject* selected = _selected.Get()) {
        // The nearest select handler is compared, so pressing a child of the selected object keeps
        // the selection; pressing empty space gives null and drops it. This comes before the down
        // event, so a down handler can select its own object afterwards.
        GameObject* selectable = GetEventHandler<ISelectHandler>(over);
        if (selectable != selected) SetSelectedGameObject(nullptr);
    }

    GameObject* pressHandler = nullptr;
    // Climbs until an object has a usable down handler; that object takes the press even if its
    // handler throws.
    for (GameObject* o = over; o && !pressHandler; o = o->Parent())
        if (ExecuteEvent<IPointerDownHandler>(o, [&](IPointerDownHandler& h) { h.OnPointerDown(e); })) pressHandler = o;
    // Without a down handler the click handler takes the press, as OnRelease clicks only an object
    // that did.
    if (!pressHandler) pressHandler = GetEventHandler<IPointerClickHandler>(over);

    e.clickCount = 1;
    e._press = ObjectRef<GameObject>(pressHandler);
    e._rawPress = ObjectRef<GameObject>(over);
    GameObject* dragHandler = GetEventHandler<IDragHandler>(over);
    e._drag = ObjectRef<GameObject>(dragHandler);
    // Sent on the press, before any movement. The handler may clear useDragThreshold to make this
    // drag start on the first move; the next press sets it again.
    if (dragHandler)
        ExecuteEvent<IInitializePotentialDragHandler>(
            dragHandler, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::OnMove(PointerEventData& e) {
    GameObject* drag = e.PointerDrag();
    if (!drag || !e.IsPointerMoving()) return;
    if (!e.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squared lengths to avoid a square root. With a threshold of 10, a move of (6,
        // 8) gives 36 + 64 = 100 and just starts the drag.
        const bool start =
            !e.useDragThreshold || (e.pressPosition - e.position).SqrMagnitude() >= threshold * threshold;
        if (!start) return;
        // During OnBeginDrag the dragging flag is still false. The same move then goes on to
        // deliver the first OnDrag.
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
    }
    // The handler may have destroyed or moved things: read the targets again.
    drag = e.PointerDrag();
    // The drag takes over from another object's press. Clearing the press means OnRelease cannot
    // send a second up or a click. If one object handles both, its press stays and a click can
    // still follow.
    if (GameObject* press = e.PointerPress(); press && press != drag) {
        ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e._press.Reset();
        e._rawPress.Reset();
    }
    if (drag) ExecuteEvent<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::OnRelease(PointerEventData& e) {
    GameObject* press = e.PointerPress();
    if (press) ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The release target is resolved to its click handler, so pressing a button's label and
    // releasing on its background still clicks the button.
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(e.pointerCurrentRaycast.gameObject);
    if (press && press == clickHandler && e.eligibleForClick)
        ExecuteEvent<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    if (GameObject* drag = e.PointerDrag(); drag && e.dragging)
        ExecuteEvent<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    // Ends the gesture: with the drag reference gone, moves before the next press do nothing. The
    // position is kept for the next delta.
    e.eligibleForClick = false;
    e.dragging = false;
    e._press.Reset();
    e._rawPress.Reset();
    e._drag.Reset();
}

} // namespace engine
