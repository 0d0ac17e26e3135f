#pragma once
// Layout: elements that report min / preferred / flexible sizes, and groups that place their
// children with them (engine model: sizes of -1 are "not set").
//
// A rebuild (UiSystem::UpdateCanvases, every frame before input and before rendering) runs, per
// root canvas: horizontal sizes bottom-up, horizontal placement top-down, then the same vertically,
// so that a text's preferred height sees the width its group gave it. A group writes a child's
// values only when the placement it computes changes, so a child moved by an animation stays
// where the animation put it until the layout itself changes.

#include "engine/core/Object.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/RectTransform.h"

#include <map>
#include <vector>

namespace engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

// Something that sets rect transforms during the layout pass.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Self controllers (size fitters) run before the group controllers of the same object.
    virtual bool IsSelfController() const { return false; }
};

// Overrides the sizes of its object for the group above it (priority 1), or takes it out of the
// layout with ignoreLayout.
class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
};

// The sizes of an object as groups see them: among the enabled layout elements on it the highest
// priority with a value >= 0 wins (the largest value on a tie); preferred is at least min.
namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
} // namespace LayoutUtility

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float MinWidth() const override { return _totals[0].min; }
    float PreferredWidth() const override { return _totals[0].preferred; }
    float FlexibleWidth() const override { return _totals[0].flexible; }
    float MinHeight() const override { return _totals[1].min; }
    float PreferredHeight() const override { return _totals[1].preferred; }
    float FlexibleHeight() const override { return _totals[1].flexible; }

    // Active children with a rect transform that take part in the layout, in sibling order.
    std::vector<RectTransform*> RectChildren() const;

protected:
    void Awake() override { RectTransform::Ensure(GetGameObject()); }
    RectTransform& OwnRect() const { return RectTransform::Ensure(GetGameObject()); }
    void SetTotals(int axis, LayoutTotals t) { _totals[axis] = t; }
    // Places a child on an axis: anchored at the top-left corner, `pos` from the left or top edge,
    // `size` (unscaled) along the axis.
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale = 1);
    // Forgets the placements of objects that are no longer children taking part, so that a child
    // that comes back (re-parented, re-activated) is placed again.
    void ForgetOthers(int axis, const std::vector<RectTransform*>& children);

private:
    LayoutTotals _totals[2];
    struct Applied { float pos, size, scale; };
    std::map<std::uint64_t, Applied> _applied[2];  // by child object id
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

    void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    std::vector<LayoutChild> Children(int axis, const std::vector<RectTransform*>& rects) const;
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    bool _vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Fixed-size cells filled row by row (or column by column) from a start corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    void SetCellsAlongAxis(int axis);
};

// Sizes its own rect transform to its min or preferred size (scroll-view content).
class ContentSizeFitter : public Component, public ILayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    bool IsSelfController() const override { return true; }

private:
    void Fit(int axis);
};

// Runs the layout passes over the tree under root (inactive nodes are skipped).
void RebuildLayout(RectTransform& root);

} // namespace engine
