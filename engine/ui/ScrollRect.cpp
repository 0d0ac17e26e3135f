/*
 * Scrolls a content node inside a viewport by drag, wheel or code, by changing the content's
 * anchored position. Bounds measures both rectangles in the viewport's space, and OffsetFor turns
 * them into the correction that brings the content back into range. Drag handlers place the
 * content directly while LateUpdate measures its speed; after release LateUpdate uses that speed
 * for inertia or the elastic return. Drags, wheel, code and LateUpdate all end in
 * SetContentPosition, which guards locked axes and raises the change event.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Resistance of an elastic pull: the content follows less the farther it is out of range.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // The factor stays below 1, so the pull never reaches the view's size: 100 out of range in a
    // view of 1000 gives about 52.
    const float k = 1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1);
    return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

} // namespace

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = _viewport.Get()) return v;
    // Without an assigned viewport the node itself is the view, and gains a rect transform if it
    // has none.
    return &RectTransform::Ensure(GetGameObject());
}

void ScrollRect::Bounds(Rect& content, Rect& view) const {
    RectTransform* vp = Viewport();
    RectTransform* ct = _content.Get();
    view = vp ? vp->GetRect() : Rect{};
    if (!vp || !ct) {
        // With no content both rectangles are equal, so there is no range to scroll and no offset.
        content = view;
        return;
    }
    const Matrix2D toView = vp->WorldToLocal() * ct->LocalToWorld();
    const auto corners = ct->GetLocalCorners();
    // Starts inverted so that the first corner sets every bound. Taking all four corners gives the
    // enclosing box even when the content is rotated or mirrored against the view.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector2& c : corners) {
        const Vector2 p = toView.MultiplyPoint(c);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    content = Rect::MinMax(x0, y0, x1, y1);
    // Content smaller than the view stays where its pivot puts it.
    const Vector2 pivot = ct->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = view.Size()[axis] - content.Size()[axis];
        if (excess > 0) {
            // Widens the box to the view's size, sharing the excess by the pivot: content 100 wide
            // in a view of 400 with pivot 0.5 grows by 150 on each side. After this the box is
            // never smaller than the view, which OffsetFor relies on.
            const float pos = (axis == 0 ? content.x : content.y) - excess * pivot[axis];
            if (axis == 0) {
                content.x = pos;
                content.width = view.width;
            } else {
                content.y = pos;
                content.height = view.height;
            }
        }
    }
}

Vector2 ScrollRect::OffsetFor(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Rect content, view;
    Bounds(content, view);
    for (int axis = 0; axis < 2; ++axis) {
        // A locked axis gets no correction.
        if (axis == 0 ? !horizontal : !vertical) continue;
        const float mn = content.Min()[axis] + delta[axis];
        const float mx = content.Max()[axis] + delta[axis];
        const float maxOffset = view.Max()[axis] - mx;
        const float minOffset = view.Min()[axis] - mn;
        // A gap has opened at the left or bottom: with the view at 0..400, content moved to
        // 50..1050 gives -50. As the content is at least as large as the view, a gap at the
        // opposite side cannot occur together with it. The small tolerance ignores rounding.
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 anchored) {
    RectTransform* ct = _content.Get();
    if (!ct) return;
    Vector2 current = ct->AnchoredPosition();
    if (!horizontal) anchored.x = current.x;
    if (!vertical) anchored.y = current.y;
    // LateUpdate comes here even when the content is at rest; without this test listeners would be
    // called then too.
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
        // 0 means the left or bottom edges meet, 1 the right or top. Content at -300..700 in a
        // view of 0..400 gives 300 / 600 = 0.5. Content with no room to scroll reports 0.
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
        // The reverse of NormalizedPosition: 0.5 over a range of 600 puts the content's lower edge
        // 300 before the view's.
        const float wantedMin = view.Min()[axis] - p[axis] * range;
        anchored[axis] += wantedMin - content.Min()[axis];
    }
    SetContentPosition(anchored);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // A press stops content that is still gliding, even if no drag follows.
    _velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* vp = Viewport();
    if (!vp || !_content.Get()) return;
    _pointerStartLocal = vp->InverseTransformPoint(e.position);
    _contentStart = _content.Get()->AnchoredPosition();
    // Lets the first speed measurement in LateUpdate start from here and not from an earlier drag.
    _prevPosition = _contentStart;
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* vp = Viewport();
    RectTransform* ct = _content.Get();
    if (!_dragging || !vp || !ct) return;
    const Vector2 local = vp->InverseTransformPoint(e.position);
    // Counted from the start of the drag, not from the last event, so corrections do not add up
    // and the content meets the pointer again when it returns into range.
    Vector2 position = _contentStart + (local - _pointerStartLocal);
    const Vector2 offset = OffsetFor(position - ct->AnchoredPosition());
    // Puts the content exactly at the edge, which is final for clamped movement.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect content, view;
        Bounds(content, view);
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], view.Size()[axis]);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is kept, as LateUpdate carries on from it.
    _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* ct = _content.Get();
    if (!ct) return;
    Vector2 delta = e.scrollDelta;
    delta.y *= -1; // the wheel turned up shows what lies above: content moves down
    if (vertical && !horizontal) {
        // A view with one free axis takes the stronger wheel direction, so a sideways wheel also
        // scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = ct->AnchoredPosition() + delta * scrollSensitivity;
    // The wheel stops at the edge even in an elastic view; only unrestricted movement passes it.
    position += OffsetFor(position - ct->AnchoredPosition());
    _velocity = {};
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* ct = _content.Get();
    if (!ct) return;
    // Real time, so scrolling goes on while game time is paused or scaled.
    const float dt = static_cast<float>(GetEngine().GetClock().UnscaledDeltaTime());
    if (dt <= 0) return;
    if (_dragging) {
        const Vector2 now = ct->AnchoredPosition();
        const Vector2 v = (now - _prevPosition) / dt;
        // Blends over several frames so that one uneven pointer event does not set the release
        // speed. At 60 frames per second each frame contributes about a sixth.
        _velocity = Vector2::Lerp(_velocity, v, std::min(1.0f, dt * 10));
        _prevPosition = now;
        return;
    }
    // After a drag: an elastic view springs back into range, otherwise inertia carries the content
    // on; clamped content is held in range (also after a layout change pushed it out).
    const Vector2 current = ct->AnchoredPosition();
    // A zero delta asks how far the content is out of range where it stands now.
    const Vector2 outOfRange = OffsetFor({});
    Vector2 position = current;
    for (int axis = 0; axis < 2; ++axis) {
        float& v = _velocity[axis];
        if (movementType == MovementType::Elastic && outOfRange[axis] != 0) {
            // The spring takes over the current speed, so release passes into the return without a
            // jump.
            position[axis] = SmoothDamp(current[axis], current[axis] + outOfRange[axis], v, elasticity, 0.0f, dt);
            if (std::fabs(v) < 1) v = 0;
        } else if (inertia) {
            // The rate is the share of speed left after one second, which makes the decay
            // independent of frame length: a rate of 0.25 leaves half after half a second.
            v *= std::pow(decelerationRate, dt);
            // Decay alone never reaches zero, so speeds below one unit per second end here.
            if (std::fabs(v) < 1) v = 0;
            position[axis] += v * dt;
        } else {
            v = 0;
        }
    }
    if (movementType == MovementType::Clamped) {
        // Tests the proposed position, not the current one, so the content does not cross the edge
        // for a frame.
        const Vector2 offset = OffsetFor(position - current);
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) {
                position[axis] += offset[axis];
                _velocity[axis] = 0; // stopped by the edge
            }
    }
    SetContentPosition(position);
}

} // namespace engine
