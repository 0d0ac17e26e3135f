#pragma once
// Layout: elements that report min / preferred / flexible sizes, and groups that place their
// children with them (engine model: sizes of -1 are "not set").
//
// Layout roots: a node with a group or size fitter belongs to the layout of its topmost ancestor
// reached through parents that carry a layout group. UiSystem::UpdateCanvases (before input and
// before rendering) lays out again only the roots whose inputs changed since their last rebuild
// (the settings of their groups, elements and fitters, texts and sprites, the children taking
// part, the rect sizes, the root's own rectangle, so also a resize) or that were marked with
// MarkLayoutForRebuild. A node that takes part in no layout costs no layout work when it moves.
// A rebuild runs horizontal sizes bottom-up, horizontal placement top-down, then the same
// vertically, so that a text's preferred height sees the width its group gave it. A group writes
// a child's values only when the placement it computes changes, so a child moved by an animation
// stays where the animation put it until the layout itself changes.

#include "engine/core/Object.h"
#include "engine/ui/ComponentCache.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace engine {

class UiSystem;

// A fingerprint of what a layout reads; a root is laid out again when its fingerprint changes.
class LayoutInputs {
public:
    void Add(std::uint64_t v) {
        _h = (_h ^ v) * 0x100000001b3ull;
        _h ^= _h >> 29;
    }
    void AddFloat(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void AddVector(Vector2 v) {
        AddFloat(v.x);
        AddFloat(v.y);
    }
    void AddPointer(const void* p) { Add(reinterpret_cast<std::uintptr_t>(p)); }
    std::uint64_t Value() const { return _h; }

private:
    std::uint64_t _h = 0xcbf29ce484222325ull;
};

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
    // Adds whatever the sizes above depend on (settings, content versions) to the fingerprint. An
    // element whose sizes change otherwise calls MarkLayoutForRebuild.
    virtual void AddLayoutInputs(LayoutInputs& /*inputs*/) const {}
};

// Something that sets rect transforms during the layout pass.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Self controllers (size fitters) run before the group controllers of the same object.
    virtual bool IsSelfController() const { return false; }
    // Adds its settings to the fingerprint (see ILayoutElement).
    virtual void AddLayoutInputs(LayoutInputs& /*inputs*/) const {}
};

// Marks the layout root of a node to be laid out again at the next canvas update (for changes
// the fingerprint cannot see, such as a custom element's sizes).
void MarkLayoutForRebuild(const GameObject& node);

// Keeps the layout roots of an engine laid out (owned by the UI system).
class LayoutRebuilder {
public:
    // Groups and fitters register while enabled.
    void Register(Component& controller);
    void Unregister(const Component& controller);
    void Mark(const GameObject& node);
    // A resize: every root is laid out again.
    void MarkAll() { _all = true; }
    // Lays out the roots that are dirty (under active root canvases only).
    void Update();
    // Rebuilds run so far (one per root laid out).
    std::uint64_t RebuildCount() const { return _rebuilds; }

private:
    struct Node {
        GameObject* object;
        std::vector<ILayoutElement*> elements;
        std::vector<ILayoutController*> controllers; // self controllers first
    };
    struct RootState {
        std::uint64_t inputs = 0;
        std::uint64_t frame = 0;
    };
    struct Part {
        Component* component;
        const RectTransform* rect;
        ILayoutElement* element;
        ILayoutController* controller;
        bool group;
    };
    using Parts = std::vector<Part>;
    const Parts& PartsOf(const GameObject& object);
    bool HasActiveGroup(const GameObject& object);
    GameObject& LayoutRootOf(const GameObject& node);
    std::uint64_t Collect(GameObject& root, std::vector<Node>* nodes);

    std::vector<ObjectRef<Component>> _controllers;
    std::unordered_map<std::uint64_t, RootState> _roots; // by root object id
    std::vector<std::uint64_t> _marked;
    bool _all = false;
    std::uint64_t _rebuilds = 0;
    std::uint64_t _updates = 0;
    std::vector<Node> _scratch;
    ComponentCache<Parts> _parts;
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

    void AddLayoutInputs(LayoutInputs& in) const override;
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

    void AddLayoutInputs(LayoutInputs& in) const override;

protected:
    void Awake() override { RectTransform::Ensure(GetGameObject()); }
    void OnEnable() override;
    void OnDisable() override;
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
    struct Applied {
        float pos, size, scale;
    };
    std::map<std::uint64_t, Applied> _applied[2]; // by child object id
    ObjectRef<UiSystem> _registeredWith;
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
    void AddLayoutInputs(LayoutInputs& in) const override;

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
    enum class Corner {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3
    };
    enum class StartAxis {
        Horizontal,
        Vertical
    };
    enum class Constraint {
        Flexible,
        FixedColumnCount,
        FixedRowCount
    };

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
    void AddLayoutInputs(LayoutInputs& in) const override;

private:
    void SetCellsAlongAxis(int axis);
};

// Sizes its own rect transform to its min or preferred size (scroll-view content).
class ContentSizeFitter : public Component, public ILayoutController {
public:
    enum class FitMode {
        Unconstrained,
        MinSize,
        PreferredSize
    };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    bool IsSelfController() const override { return true; }
    void AddLayoutInputs(LayoutInputs& in) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Fit(int axis);
    ObjectRef<UiSystem> _registeredWith;
};

// Runs the layout passes over the tree under root (inactive nodes are skipped).
void RebuildLayout(RectTransform& root);

} // namespace engine
