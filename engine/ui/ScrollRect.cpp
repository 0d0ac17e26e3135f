#include "engine/ui/ScrollRect.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = _viewport.Get()) return v;
    return &RectTransform::Ensure(GetGameObject());
}

void ScrollRect::Bounds(Rect& content, Rect& view) const {
    RectTransform* vp = Viewport();
    RectTransform* ct = _content.Get();
    view = vp ? vp->GetRect() : Rect{};
    if (!vp || !ct) { content = view; return; }
    const Matrix2D toView = vp->WorldToLocal() * ct->LocalToWorld();
    const auto corners = ct->GetLocalCorners();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector2& c : corners) {
        const Vector2 p = toView.MultiplyPoint(c);
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    content = Rect::MinMax(x0, y0, x1, y1);
    // Content smaller than the view stays where its pivot puts it.
    const Vector2 pivot = ct->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = view.Size()[axis] - content.Size()[axis];
        if (excess > 0) {
            const float pos = (axis == 0 ? content.x : content.y) - excess * pivot[axis];
            if (axis == 0) { content.x = pos; content.width = view.width; }
            else { content.y = pos; content.height = view.height; }
        }
    }
}

Vector2 ScrollRect::OffsetFor(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Rect content, view;
    Bounds(content, view);
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        const float mn = content.Min()[axis] + delta[axis];
        const float mx = content.Max()[axis] + delta[axis];
        const float maxOffset = view.Max()[axis] - mx;
        const float minOffset = view.Min()[axis] - mn;
        if (minOffset < -0.001f) offset[axis] = minOffset;
        else if (maxOffset > 0.001f) offset[axis] = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 anchored) {
    RectTransform* ct = _content.Get();
    if (!ct) return;
    Vector2 current = ct->AnchoredPosition();
    if (!horizontal) anchored.x = current.x;
    if (!vertical) anchored.y = current.y;
    if (anchored == current) return;
    ct->SetAnchoredPosition(anchored);
    onValueChanged.Raise(NormalizedPosition());
}

Vector2 ScrollRect::NormalizedPosition() const {
    Rect content, view;
    Bounds(content, view);
    Vector2 n;
    for (int axis = 0; axis < 2; ++axis) {
        const float range = content.Size()[axis] - view.Size()[axis];
        n[axis] = range <= 0.001f ? 0 : (view.Min()[axis] - content.Min()[axis]) / range;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* ct = _content.Get();
    if (!ct) return;
    Rect content, view;
    Bounds(content, view);
    Vector2 anchored = ct->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float range = content.Size()[axis] - view.Size()[axis];
        if (range <= 0) continue;
        const float wantedMin = view.Min()[axis] - p[axis] * range;
        anchored[axis] += wantedMin - content.Min()[axis];
    }
    SetContentPosition(anchored);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { _velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* vp = Viewport();
    if (!vp || !_content.Get()) return;
    _pointerStartLocal = vp->InverseTransformPoint(e.position);
    _contentStart = _content.Get()->AnchoredPosition();
    _prevPosition = _contentStart;
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* vp = Viewport();
    RectTransform* ct = _content.Get();
    if (!_dragging || !vp || !ct) return;
    const Vector2 local = vp->InverseTransformPoint(e.position);
    Vector2 position = _contentStart + (local - _pointerStartLocal);
    position += OffsetFor(position - ct->AnchoredPosition());
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* ct = _content.Get();
    if (!ct) return;
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // the wheel turned up shows what lies above: content moves down
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = ct->AnchoredPosition() + delta * scrollSensitivity;
    position += OffsetFor(position - ct->AnchoredPosition());
    _velocity = {};
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* ct = _content.Get();
    if (!ct) return;
    const float dt = static_cast<float>(GetEngine().GetClock().UnscaledDeltaTime());
    if (dt <= 0) return;
    if (_dragging) {
        const Vector2 now = ct->AnchoredPosition();
        const Vector2 v = (now - _prevPosition) / dt;
        _velocity = Vector2::Lerp(_velocity, v, std::min(1.0f, dt * 10));
        _prevPosition = now;
        return;
    }
    // Inertia carries the content on after a drag; the range check also brings back content that a
    // layout change pushed out of range.
    Vector2 step;
    if (inertia && _velocity.SqrMagnitude() > 0.01f) {
        _velocity = _velocity * std::pow(decelerationRate, dt);
        if (_velocity.SqrMagnitude() < 1) _velocity = {};
        step = _velocity * dt;
    } else {
        _velocity = {};
    }
    const Vector2 offset = OffsetFor(step);
    for (int axis = 0; axis < 2; ++axis)
        if (offset[axis] != 0) _velocity[axis] = 0;  // stopped by the edge
    const Vector2 position = ct->AnchoredPosition() + step + offset;
    SetContentPosition(position);
}

} // namespace engine
