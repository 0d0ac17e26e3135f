#pragma once
// The size distribution of the layout groups, kept free of the node tree so it can be tested alone.
//
// Along the group's axis every child gets lerp(min, preferred, t) where t moves from 0 to 1 as the
// space grows from the sum of the minimum sizes to the sum of the preferred sizes; space beyond the
// preferred sum goes to the children in proportion to their flexible sizes; when no child is
// flexible the whole run is placed by the child alignment. Across the axis each child takes the
// inner size clamped to [min, flexible > 0 ? size : preferred]. Positions are measured from the
// left edge (axis 0) or the top edge (axis 1) of the group's rectangle.

#include <vector>

namespace engine {

// The nine alignments of a block inside a rectangle (upper row first).
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Alignment on an axis as a fraction: axis 0 is 0 left .. 1 right, axis 1 is 0 top .. 1 bottom.
inline float AlignmentOnAxis(TextAnchor anchor, int axis) {
    const int v = static_cast<int>(anchor);
    return axis == 0 ? static_cast<float>(v % 3) * 0.5f : static_cast<float>(v / 3) * 0.5f;
}

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    float Start(int axis) const { return axis == 0 ? left : top; }
    float Total(int axis) const { return axis == 0 ? Horizontal() : Vertical(); }
};

// One child as the distribution sees it on one axis.
struct LayoutChild {
    float min = 0;       // minimum size (unscaled)
    float preferred = 0; // preferred size (unscaled)
    float flexible = 0;  // flexible weight
    float scale = 1;     // the child's scale on the axis when the group uses child scale, else 1
    float ownSize = 0;   // the child's current size, used when the group does not control sizes
    bool controlled = true;
};

struct LayoutTotals {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

// Start edge (from left or top) and size (unscaled) of one child.
struct LayoutPlacement {
    float pos = 0;
    float size = 0;
    bool operator==(const LayoutPlacement&) const = default;
};

// Totals of the group on an axis. alongAxis: the children are stacked on this axis (summed with
// spacing); otherwise the largest child counts.
LayoutTotals CombineLayoutChildren(const std::vector<LayoutChild>& children, bool alongAxis, float paddingTotal,
                                   float spacing);

// Positions and sizes of the children on an axis of a group whose rectangle measures `size`.
std::vector<LayoutPlacement> DistributeLayoutChildren(const std::vector<LayoutChild>& children, bool alongAxis,
                                                      float size, float paddingStart, float paddingTotal, float spacing,
                                                      float alignment);

} // namespace engine
