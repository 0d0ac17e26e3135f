/*
 * Computes sizes on one axis at a time, as pure functions with no shared state.
 * CombineLayoutChildren folds the children into totals that include the padding, and
 * DistributeLayoutChildren calls it again for the stacking axis before it hands out the space.
 * Placements come back in the order of the children, one for each, so a caller can match them by
 * index.
 */
#include "engine/ui/LayoutMath.h"

#include <algorithm>

namespace engine {

LayoutTotals CombineLayoutChildren(const std::vector<LayoutChild>& children, bool alongAxis, float paddingTotal,
                                   float spacing) {
    // Starting from the padding makes an empty group report its padding as min and preferred.
    LayoutTotals t{paddingTotal, paddingTotal, 0};
    for (const LayoutChild& c : children) {
        const float mn = c.min * c.scale, pf = c.preferred * c.scale, fx = c.flexible * c.scale;
        if (!alongAxis) {
            t.min = std::max(mn + paddingTotal, t.min);
            t.preferred = std::max(pf + paddingTotal, t.preferred);
            t.flexible = std::max(fx, t.flexible);
        } else {
            t.min += mn + spacing;
            t.preferred += pf + spacing;
            t.flexible += fx;
        }
    }
    // The loop adds spacing after every child, so the last one is taken back. With padding 10,
    // spacing 5 and minimums 30 and 50 the sum is 100, and min becomes 95.
    if (alongAxis && !children.empty()) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    // Keeps the divisor of the min-to-preferred blend in DistributeLayoutChildren from being
    // negative.
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

namespace {

float StartOffset(float available, float requiredWithoutPadding, float paddingStart, float paddingTotal,
                  float alignment) {
    // With 200 available, 100 required, padding 10 of 20 and alignment 0.5, the surplus is 80 and
    // the start is 50. A negative surplus moves the start back unless alignment is 0.
    const float surplus = available - (requiredWithoutPadding + paddingTotal);
    return paddingStart + surplus * alignment;
}

} // namespace

std::vector<LayoutPlacement> DistributeLayoutChildren(const std::vector<LayoutChild>& children, bool alongAxis,
                                                      float size, float paddingStart, float paddingTotal, float spacing,
                                                      float alignment) {
    std::vector<LayoutPlacement> out;
    out.reserve(children.size());
    if (!alongAxis) {
        const float inner = size - paddingTotal;
        for (const LayoutChild& c : children) {
            const float upper = c.flexible > 0 ? size : c.preferred;
            // The minimum is tested first, so it wins even over a smaller upper bound. An inner
            // size of 80 with preferred 50 gives 50, or 80 if the child is flexible.
            const float required = inner < c.min ? c.min : (inner > upper ? upper : inner);
            const float start = StartOffset(size, required * c.scale, paddingStart, paddingTotal, alignment);
            if (c.controlled) {
                out.push_back({start, required});
            } else {
                const float offsetInCell = (required - c.ownSize) * alignment;
                out.push_back({start + offsetInCell, c.ownSize});
            }
        }
        return out;
    }

    const LayoutTotals totals = CombineLayoutChildren(children, true, paddingTotal, spacing);
    float pos = paddingStart;
    float flexMultiplier = 0;
    const float surplus = size - totals.preferred;
    if (surplus > 0) {
        // The totals already hold the padding and StartOffset adds it again, hence the
        // subtraction.
        if (totals.flexible == 0)
            pos = StartOffset(size, totals.preferred - paddingTotal, paddingStart, paddingTotal, alignment);
        else if (totals.flexible > 0)
            flexMultiplier = surplus / totals.flexible;
    }
    float minMaxLerp = 0;
    // Equal totals would divide by zero. With totals 100 and 200, size 150 gives 0.5, so a child
    // of min 20 and preferred 60 gets 40.
    if (totals.min != totals.preferred)
        minMaxLerp = std::clamp((size - totals.min) / (totals.preferred - totals.min), 0.0f, 1.0f);

    for (const LayoutChild& c : children) {
        float childSize = c.min + (c.preferred - c.min) * minMaxLerp;
        childSize += c.flexible * flexMultiplier;
        if (c.controlled) {
            out.push_back({pos, childSize});
        } else {
            const float offsetInCell = (childSize - c.ownSize) * alignment;
            out.push_back({pos + offsetInCell, c.ownSize});
        }
        // Advances by the computed cell, not by ownSize, so an uncontrolled child does not shift
        // its followers.
        pos += childSize * c.scale + spacing;
    }
    return out;
}

} // namespace engine
