/*
 * Converts between the anchor model of a node and plain rectangles and positions. The functions
 * keep no state; only the two offset setters change the model they are given.
 */
#include "engine/ui/RectMath.h"

namespace engine {

Rect LocalRectOf(const RectModel& m, const Rect& parentRect) {
    // Anchors 0..1 in a parent 800 wide with a size delta of -200 give a width of 600.
    const Vector2 size = Vector2::Scale(parentRect.Size(), m.anchorMax - m.anchorMin) + m.sizeDelta;
    return {-m.pivot.x * size.x, -m.pivot.y * size.y, size.x, size.y};
}

Vector2 LocalPositionOf(const RectModel& m, const Rect& parentRect) {
    const Vector2 anchorRef = m.anchorMin + Vector2::Scale(m.anchorMax - m.anchorMin, m.pivot);
    return parentRect.Min() + Vector2::Scale(parentRect.Size(), anchorRef) + m.anchoredPosition;
}

Vector2 AnchoredPositionFor(const RectModel& m, const Rect& parentRect, Vector2 localPosition) {
    // The position is linear in anchoredPosition, so what remains after solving with zero is the
    // answer.
    RectModel zero = m;
    zero.anchoredPosition = {};
    return localPosition - LocalPositionOf(zero, parentRect);
}

Vector2 OffsetMinOf(const RectModel& m) {
    return m.anchoredPosition - Vector2::Scale(m.sizeDelta, m.pivot);
}

Vector2 OffsetMaxOf(const RectModel& m) {
    return m.anchoredPosition + Vector2::Scale(m.sizeDelta, Vector2::One() - m.pivot);
}

void SetOffsetMin(RectModel& m, Vector2 offsetMin) {
    const Vector2 offset = offsetMin - OffsetMinOf(m);
    m.sizeDelta -= offset;
    // Moves the pivot just enough to hold the opposite corner: raising the minimum by 10 with
    // pivot 0.5 shrinks the size by 10 and shifts the pivot by 5.
    m.anchoredPosition += Vector2::Scale(offset, Vector2::One() - m.pivot);
}

void SetOffsetMax(RectModel& m, Vector2 offsetMax) {
    const Vector2 offset = offsetMax - OffsetMaxOf(m);
    m.sizeDelta += offset;
    m.anchoredPosition += Vector2::Scale(offset, m.pivot);
}

} // namespace engine
