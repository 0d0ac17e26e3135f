#pragma once
// A scroll view: dragging (or the mouse wheel) moves its content inside its viewport. Put a
// RectMask2D on the viewport to clip the content to it.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    // Clamped keeps the content in range; Elastic lets a drag pull it out of range with growing
    // resistance and springs it back (over `elasticity` seconds) when released.
    enum class MovementType {
        Unrestricted,
        Elastic,
        Clamped
    };
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity left after one second
    float scrollSensitivity = 30;    // content units per wheel step
    Event<Vector2> onValueChanged{"ScrollRect.onValueChanged"};

    RectTransform* Content() const { return _content.Get(); }
    void SetContent(RectTransform* content) { _content = ObjectRef<RectTransform>(content); }
    // The viewport (the scroll view's own rectangle when not set).
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport) { _viewport = ObjectRef<RectTransform>(viewport); }

    // 0 = left / bottom, 1 = right / top; 0 on an axis where the content fits the viewport.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({NormalizedPosition().x, v}); }
    Vector2 Velocity() const { return _velocity; }
    void StopMovement() { _velocity = {}; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void LateUpdate() override;

private:
    // Content and view bounds in the viewport's local space.
    void Bounds(Rect& content, Rect& view) const;
    Vector2 OffsetFor(Vector2 delta) const;
    void SetContentPosition(Vector2 anchored);

    ObjectRef<RectTransform> _content;
    ObjectRef<RectTransform> _viewport;
    bool _dragging = false;
    Vector2 _pointerStartLocal;
    Vector2 _contentStart;
    Vector2 _prevPosition;
    Vector2 _velocity;
};

} // namespace engine
