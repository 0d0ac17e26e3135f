#pragma once
// The rectangle model of a UI node, as plain functions of its values and its parent's rectangle.
//
// A node's rectangle spans, in its parent's rectangle, from anchorMin to anchorMax (fractions of the
// parent's size) grown by sizeDelta; its pivot (a fraction of its own size) sits at anchoredPosition
// from the anchor reference point, the point between the two anchors interpolated by the pivot.
// Local coordinates of a node have their origin at its pivot.

#include "engine/core/Math.h"

namespace engine {

struct RectModel {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};
};

// The node's rectangle in its own local space (origin at the pivot).
Rect LocalRectOf(const RectModel& m, const Rect& parentRect);
// Where the node's pivot lies in the parent's local space.
Vector2 LocalPositionOf(const RectModel& m, const Rect& parentRect);
// The anchored position that puts the pivot at localPosition in the parent's local space.
Vector2 AnchoredPositionFor(const RectModel& m, const Rect& parentRect, Vector2 localPosition);
// Offsets of the lower-left and upper-right corners from their anchors, and their inverse.
Vector2 OffsetMinOf(const RectModel& m);
Vector2 OffsetMaxOf(const RectModel& m);
void SetOffsetMin(RectModel& m, Vector2 offsetMin);
void SetOffsetMax(RectModel& m, Vector2 offsetMax);

} // namespace engine
