/*
 * Works out the sizes and positions of UI rectangles, width first and then height. For each axis,
 * elements report their wishes from the children up, then controllers place or resize rectangles
 * from the parents down. Groups and fitters register with the LayoutRebuilder while enabled; its
 * Update finds the outermost layout root of each, compares a fingerprint of the inputs with the
 * stored one and runs the four passes only where something changed or a rebuild was requested.
 * Groups read their children's wishes through LayoutUtility, and remember each placement so as not
 * to repeat it.
 */
#include "engine/ui/Layout.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace engine {

namespace {

bool Usable(const Component* c) {
    return c && c->IsActiveAndEnabled();
}

// The highest priority wins, and among equals the largest value. With priority 0 elements giving
// 30 and 50 and a priority 1 element giving -1, the result is 50.
float GetLayoutProperty(const RectTransform& rect, const std::function<float(const ILayoutElement&)>& get,
                        float defaultValue) {
    float value = defaultValue;
    int maxPriority = std::numeric_limits<int>::min();
    for (const auto& component : rect.GetGameObject().Components()) {
        const auto* element = dynamic_cast<const ILayoutElement*>(component.get());
        if (!element || component->IsDestroyed() || !Usable(component.get())) continue;
        const int priority = element->LayoutPriority();
        if (priority < maxPriority) continue;
        const float prop = get(*element);
        // A negative value means the element has no say. It is skipped before its priority is
        // recorded, so it cannot silence lower priorities.
        if (prop < 0) continue;
        if (priority > maxPriority) {
            value = prop;
            maxPriority = priority;
        } else if (prop > value) {
            value = prop;
        }
    }
    return value;
}

} // namespace

namespace LayoutUtility {

float GetMinSize(const RectTransform& rect, int axis) {
    return GetLayoutProperty(
        rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.MinWidth() : e.MinHeight(); }, 0);
}

float GetPreferredSize(const RectTransform& rect, int axis) {
    const float pref = GetLayoutProperty(
        rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.PreferredWidth() : e.PreferredHeight(); }, 0);
    // The preferred size is never below the minimum, even when the two come from different
    // components.
    return std::max(GetMinSize(rect, axis), pref);
}

float GetFlexibleSize(const RectTransform& rect, int axis) {
    return GetLayoutProperty(
        rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.FlexibleWidth() : e.FlexibleHeight(); }, 0);
}

} // namespace LayoutUtility

// Returns the direct children that the group arranges, in sibling order. A child opts out through
// ignoreLayout, which counts only while its LayoutElement is enabled.
std::vector<RectTransform*> LayoutGroup::RectChildren() const {
    std::vector<RectTransform*> out;
    for (GameObject* child : GetGameObject().Children()) {
        if (child->IsDestroyed() || !child->ActiveInHierarchy()) continue;
        RectTransform* rt = RectTransform::Of(child);
        if (!rt) continue;
        bool ignored = false;
        for (LayoutElement* le : child->GetComponents<LayoutElement>())
            if (le->IsActiveAndEnabled() && le->ignoreLayout) ignored = true;
        if (!ignored) out.push_back(rt);
    }
    return out;
}

// Places a child on one axis and leaves its size and position on the other as they were. The
// position counts from the left or top edge of the group.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale) {
    const std::uint64_t id = child.GetGameObject().Id();
    auto& applied = _applied[axis];
    auto it = applied.find(id);
    // The check compares against the last values applied, not the child's present position, so an
    // animation that moves the child is left alone. Changed anchors do force a new placement,
    // since the stored numbers assume the top-left corner.
    const bool anchored = child.AnchorMin() == Vector2{0, 1} && child.AnchorMax() == Vector2{0, 1};
    if (it != applied.end() && anchored && it->second.pos == pos && it->second.size == size &&
        it->second.scale == scale)
        return; // nothing changed since the last placement: leave whatever moved the child
    applied[id] = {pos, size, scale};
    child.SetAnchors({0, 1}, {0, 1});
    Vector2 sd = child.SizeDelta();
    sd[axis] = size;
    child.SetSizeDelta(sd);
    Vector2 ap = child.AnchoredPosition();
    const float pivot = child.Pivot()[axis];
    // Converts the edge to the pivot position. On x, pos 10, size 100 and pivot 0.5 give 60. On y,
    // the position counts downwards while the axis points up, so the same pos and size with pivot
    // 0.25 give -10 - 75 = -85.
    ap[axis] = axis == 0 ? pos + size * pivot * scale : -pos - size * (1 - pivot) * scale;
    child.SetAnchoredPosition(ap);
}

// Drops the records of children that left the group. Otherwise a child that came back with the
// same numbers would be taken as already placed.
void LayoutGroup::ForgetOthers(int axis, const std::vector<RectTransform*>& children) {
    auto& applied = _applied[axis];
    for (auto it = applied.begin(); it != applied.end();) {
        const bool present = std::any_of(children.begin(), children.end(),
                                         [&](const RectTransform* c) { return c->GetGameObject().Id() == it->first; });
        it = present ? std::next(it) : applied.erase(it);
    }
}

// ---- horizontal / vertical ----

std::vector<LayoutChild> HorizontalOrVerticalLayoutGroup::Children(int axis,
                                                                   const std::vector<RectTransform*>& rects) const {
    // Describes each child for the distribution on one axis. An uncontrolled child enters with its
    // current size as preferred and no minimum; a controlled one is asked through LayoutUtility.
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    std::vector<LayoutChild> out;
    out.reserve(rects.size());
    for (RectTransform* rt : rects) {
        LayoutChild c;
        c.controlled = control;
        c.ownSize = rt->SizeDelta()[axis];
        if (!control) {
            c.min = 0;
            c.preferred = rt->SizeDelta()[axis];
            c.flexible = 0;
        } else {
            c.min = LayoutUtility::GetMinSize(*rt, axis);
            c.preferred = LayoutUtility::GetPreferredSize(*rt, axis);
            c.flexible = LayoutUtility::GetFlexibleSize(*rt, axis);
        }
        // Force expand gives each child at least one share of the spare space, and keeps a larger
        // share if it has one.
        if (expand) c.flexible = std::max(c.flexible, 1.0f);
        c.scale = useScale ? rt->LocalScale()[axis] : 1.0f;
        out.push_back(c);
    }
    if (reverseArrangement) std::reverse(out.begin(), out.end());
    return out;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
    auto rects = RectChildren();
    // True when the axis is the one the children are lined up on: axis 1 for a vertical group,
    // axis 0 for a horizontal one. On the other axis they lie side by side.
    const bool along = _vertical == (axis == 1);
    SetTotals(axis, CombineLayoutChildren(Children(axis, rects), along, padding.Total(axis), spacing));
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    auto rects = RectChildren();
    ForgetOthers(axis, rects);
    const auto children = Children(axis, rects);
    // Children() has already reversed its result, so the rectangles are reversed only afterwards.
    // Both lists must have the same order, because the loop below pairs them by index.
    if (reverseArrangement) std::reverse(rects.begin(), rects.end());
    const bool along = _vertical == (axis == 1);
    const float size = OwnRect().GetRect().Size()[axis];
    const auto placed = DistributeLayoutChildren(children, along, size, padding.Start(axis), padding.Total(axis),
                                                 spacing, AlignmentOnAxis(childAlignment, axis));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (children[i].controlled) {
            SetChildAlongAxis(*rects[i], axis, placed[i].pos, placed[i].size, children[i].scale);
        } else {
            // An uncontrolled child is only moved; its own size is passed back unchanged.
            SetChildAlongAxis(*rects[i], axis, placed[i].pos, rects[i]->SizeDelta()[axis], children[i].scale);
        }
    }
}

// ---- grid ----

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    const int count = static_cast<int>(RectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount;
    } else if (constraint == Constraint::FixedRowCount) {
        // Seven children in three rows need ceil(2.333 - 0.001) = 3 columns. The small subtraction
        // keeps a quotient slightly above a whole number from adding a column.
        minColumns = preferredColumns = static_cast<int>(
            std::ceil(static_cast<float>(count) / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else {
        minColumns = 1;
        // Without a constraint the grid prefers a roughly square shape: 7 children give a root of
        // about 2.65 and so 3 columns, while one column is the least it accepts.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    // One spacing is taken off because n cells have n - 1 gaps: three cells of 100 with spacing 10
    // need 110 * 3 - 10 = 320.
    const float minSpace = padding.Horizontal() + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x;
    const float prefSpace =
        padding.Horizontal() + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x;
    // The -1 for flexible size is the negative value that GetLayoutProperty skips, so the grid
    // itself asks for no spare space.
    SetTotals(0, {minSpace, prefSpace, -1});
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(RectChildren().size());
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(
            std::ceil(static_cast<float>(count) / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = constraintCount;
    } else {
        // The flexible grid wraps by its actual width, so the width pass must have run. At width
        // 320 without padding, cells of 100 and spacing 10 give 330.001 / 110, so 3 columns, and 7
        // children take 3 rows. The 0.001 keeps an exact fit from rounding down to 2.
        const float width = OwnRect().GetRect().width;
        const int cellCountX =
            std::max(1, static_cast<int>(std::floor((width - padding.Horizontal() + spacing.x + 0.001f) /
                                                    (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellCountX)));
    }
    const float minSpace = padding.Vertical() + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
    SetTotals(1, {minSpace, minSpace, -1});
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    auto rects = RectChildren();
    ForgetOthers(axis, rects);
    const int count = static_cast<int>(rects.size());
    const Rect r = OwnRect().GetRect();
    const float width = r.width, height = r.height;
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = std::max(1, constraintCount);
        // Whole rows plus one for a remainder: 7 children in 3 columns give 2 + 1 = 3 rows.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = std::max(1, constraintCount);
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        // When cell and spacing add up to nothing or less, the division would be meaningless, so
        // the count is unlimited and is clamped to the number of children further down.
        cellCountX = cellSize.x + spacing.x <= 0
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor((width - padding.Horizontal() + spacing.x + 0.001f) /
                                                                   (cellSize.x + spacing.x))));
        cellCountY = cellSize.y + spacing.y <= 0
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor((height - padding.Vertical() + spacing.y + 0.001f) /
                                                                   (cellSize.y + spacing.y))));
    }
    // The corner value splits into two flags: the remainder mirrors the columns and the quotient
    // mirrors the rows, so 3 mirrors both.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == StartAxis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Only cells in use count for alignment. With room for 5 columns and 3 children, the block
        // is 3 columns by 1 row.
        actualX = std::clamp(cellCountX, 1, std::max(1, count));
        actualY = std::clamp(
            cellCountY, 1,
            std::max(1, static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, std::max(1, count));
        actualX = std::clamp(
            cellCountX, 1,
            std::max(1, static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)))));
    }
    const float reqX = static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x;
    const float reqY = static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y;
    // The alignment factor shares out the space left over: width 400, a block of 320, no padding
    // and a factor of 0.5 start the grid at 40.
    const float startX = padding.left + (width - (reqX + padding.Horizontal())) * AlignmentOnAxis(childAlignment, 0);
    const float startY = padding.top + (height - (reqY + padding.Vertical())) * AlignmentOnAxis(childAlignment, 1);
    for (int i = 0; i < count; ++i) {
        int posX, posY;
        if (startAxis == StartAxis::Horizontal) {
            // With three cells per row, child 4 lands in column 1 of row 1, both counted from 0.
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Mirroring uses the block in use, not the room available: with 3 columns in use, column 0
        // becomes column 2.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        // Both passes compute the whole grid; each applies its own axis (the width pass first, so the
        // cells' contents see their width before their height is worked out).
        if (axis == 0)
            SetChildAlongAxis(*rects[static_cast<std::size_t>(i)], 0,
                              startX + (cellSize.x + spacing.x) * static_cast<float>(posX), cellSize.x);
        else
            SetChildAlongAxis(*rects[static_cast<std::size_t>(i)], 1,
                              startY + (cellSize.y + spacing.y) * static_cast<float>(posY), cellSize.y);
    }
}

// ---- content size fitter ----

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* rt = RectTransform::Of(&GetGameObject());
    if (!rt || mode == FitMode::Unconstrained) return;
    const float size =
        mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
    const Rect current = rt->GetRect();
    // The rectangle is written only when the size differs, so a settled fitter does not touch it.
    if ((axis == 0 ? current.width : current.height) != size)
        rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                      size);
}

// ---- layout inputs ----

void LayoutElement::AddLayoutInputs(LayoutInputs& in) const {
    // Fields that affect the layout belong in these inputs. A change to one that is left out would
    // not start a rebuild by itself.
    in.Add(ignoreLayout);
    for (float v : {minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight})
        in.AddFloat(v);
    in.Add(static_cast<std::uint64_t>(layoutPriority));
}

void LayoutGroup::AddLayoutInputs(LayoutInputs& in) const {
    for (float v : {padding.left, padding.right, padding.top, padding.bottom}) in.AddFloat(v);
    in.Add(static_cast<std::uint64_t>(childAlignment));
}

void HorizontalOrVerticalLayoutGroup::AddLayoutInputs(LayoutInputs& in) const {
    // The base adds padding and alignment; without this call a change to those would go unnoticed.
    LayoutGroup::AddLayoutInputs(in);
    in.AddFloat(spacing);
    for (bool b : {childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight,
                   childScaleWidth, childScaleHeight, reverseArrangement})
        in.Add(b);
}

void GridLayoutGroup::AddLayoutInputs(LayoutInputs& in) const {
    LayoutGroup::AddLayoutInputs(in);
    in.AddVector(cellSize);
    in.AddVector(spacing);
    in.Add(static_cast<std::uint64_t>(startCorner));
    in.Add(static_cast<std::uint64_t>(startAxis));
    in.Add(static_cast<std::uint64_t>(constraint));
    in.Add(static_cast<std::uint64_t>(constraintCount));
}

void ContentSizeFitter::AddLayoutInputs(LayoutInputs& in) const {
    in.Add(static_cast<std::uint64_t>(horizontalFit));
    in.Add(static_cast<std::uint64_t>(verticalFit));
}

void LayoutGroup::OnEnable() {
    UiSystem& ui = UiSystem::Of(GetEngine());
    ui.Layouts().Register(*this);
    // The system is remembered so that OnDisable unregisters from the same one, and does nothing
    // if the reference no longer resolves.
    _registeredWith = ObjectRef<UiSystem>(&ui);
}

void LayoutGroup::OnDisable() {
    if (UiSystem* ui = _registeredWith.Get()) ui->Layouts().Unregister(*this);
}

void ContentSizeFitter::OnEnable() {
    UiSystem& ui = UiSystem::Of(GetEngine());
    ui.Layouts().Register(*this);
    _registeredWith = ObjectRef<UiSystem>(&ui);
}

void ContentSizeFitter::OnDisable() {
    if (UiSystem* ui = _registeredWith.Get()) ui->Layouts().Unregister(*this);
}

// ---- rebuild ----

namespace {

// Visits children before their parent, so a group combines totals its children have already worked
// out. Inactive branches are skipped whole.
template <typename F>
void ForEachElementPostOrder(GameObject& object, const F& f) {
    if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
    // The child list is copied, so the walk survives a callback that changes it.
    for (GameObject* child : std::vector<GameObject*>(object.Children())) ForEachElementPostOrder(*child, f);
    for (const auto& component : object.Components())
        if (auto* e = dynamic_cast<ILayoutElement*>(component.get()))
            if (!component->IsDestroyed() && component->IsActiveAndEnabled()) f(*e);
}

// Visits parents before children, so a child controller sees the rectangle its parent has set. On
// each object the first pass runs the self controllers and the second the others, which then read
// the object's own rectangle after it has been fitted.
template <typename F>
void ForEachControllerPreOrder(GameObject& object, const F& f) {
    if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& component : object.Components())
            if (auto* c = dynamic_cast<ILayoutController*>(component.get()))
                if (!component->IsDestroyed() && component->IsActiveAndEnabled() &&
                    c->IsSelfController() == (pass == 0))
                    f(*c);
    for (GameObject* child : std::vector<GameObject*>(object.Children())) ForEachControllerPreOrder(*child, f);
}

} // namespace

namespace {

// Counts the ancestors, so an object without a parent has depth 0.
std::size_t Depth(const GameObject& object) {
    std::size_t depth = 0;
    for (const GameObject* o = object.Parent(); o; o = o->Parent()) ++depth;
    return depth;
}

} // namespace

void MarkLayoutForRebuild(const GameObject& node) {
    UiSystem::Of(node.GetEngine()).Layouts().Mark(node);
}

void LayoutRebuilder::Register(Component& controller) {
    // Registering twice keeps one entry, so enabling again does no harm.
    for (const auto& ref : _controllers)
        if (ref.Get() == &controller) return;
    _controllers.emplace_back(&controller);
}

void LayoutRebuilder::Unregister(const Component& controller) {
    // References that no longer resolve are removed in the same sweep.
    _controllers.erase(
        std::remove_if(_controllers.begin(), _controllers.end(),
                       [&](const ObjectRef<Component>& r) { return !r.Get() || r.Get() == &controller; }),
        _controllers.end());
}

// Keeps the cast results per object, as Collect and the root search need them on each update.
// Whether a component is enabled is not stored, so callers must check it themselves.
const LayoutRebuilder::Parts& LayoutRebuilder::PartsOf(const GameObject& object) {
    return _parts.Get(object, [](const GameObject& o, Parts& parts) {
        for (const auto& component : o.Components()) {
            Component* c = component.get();
            parts.push_back({c, dynamic_cast<const RectTransform*>(c), dynamic_cast<ILayoutElement*>(c),
                             dynamic_cast<ILayoutController*>(c), dynamic_cast<const LayoutGroup*>(c) != nullptr});
        }
    });
}

bool LayoutRebuilder::HasActiveGroup(const GameObject& object) {
    for (const Part& p : PartsOf(object))
        if (p.group && !p.component->IsDestroyed() && p.component->IsActiveAndEnabled()) return true;
    return false;
}

// Climbs while the parent has an active group. If A has no group but contains B, B contains C and
// C contains D, with groups on B and C, the root of D is B.
GameObject& LayoutRebuilder::LayoutRootOf(const GameObject& node) {
    GameObject* root = const_cast<GameObject*>(&node);
    while (root->Parent() && HasActiveGroup(*root->Parent())) root = root->Parent();
    return *root;
}

void LayoutRebuilder::Mark(const GameObject& node) {
    // The id is stored rather than a pointer, so a root destroyed before the next update simply
    // matches nothing.
    _marked.push_back(LayoutRootOf(node).Id());
}

// The fingerprint of the layout under root: the root's rectangle, then for every node taking part
// (the root and, recursively, the children of nodes with an active group) its activity, rect
// values and the inputs of its components. With nodes, also lists the active nodes in pre-order
// with their elements and controllers.
std::uint64_t LayoutRebuilder::Collect(GameObject& root, std::vector<Node>* nodes) {
    LayoutInputs in;
    if (const RectTransform* rt = RectTransform::Of(&root)) in.AddVector(rt->GetRect().Size());
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        // Id and activity go in before inactive nodes are skipped, so showing, hiding or swapping
        // a child alters the fingerprint.
        in.Add(object->Id());
        const bool active = !object->IsDestroyed() && object->ActiveInHierarchy();
        in.Add(active);
        if (!active) continue;
        Node node{object, {}, {}};
        bool group = false;
        for (const Part& p : PartsOf(*object)) {
            Component* c = p.component;
            const bool usable = !c->IsDestroyed() && c->IsActiveAndEnabled();
            in.AddPointer(c);
            in.Add(usable);
            if (!usable) continue;
            if (const RectTransform* rt = p.rect) {
                // The anchored position is left out, so merely moving a child does not start a
                // rebuild.
                in.AddVector(rt->AnchorMin());
                in.AddVector(rt->AnchorMax());
                in.AddVector(rt->Pivot());
                in.AddVector(rt->SizeDelta());
                in.AddVector(rt->LocalScale());
                continue;
            }
            // A component that is both element and controller adds its inputs once, through the
            // element side.
            if (p.element) {
                p.element->AddLayoutInputs(in);
                if (nodes) node.elements.push_back(p.element);
            } else if (p.controller) {
                p.controller->AddLayoutInputs(in);
            }
            if (p.controller && nodes) node.controllers.push_back(p.controller);
            if (p.group) group = true;
        }
        if (nodes) {
            // Self controllers go first and otherwise keep their order, matching the two passes of
            // ForEachControllerPreOrder.
            std::stable_partition(node.controllers.begin(), node.controllers.end(),
                                  [](const ILayoutController* c) { return c->IsSelfController(); });
            nodes->push_back(std::move(node));
        }
        in.Add(group);
        // Below a node without a group the children do not belong to this layout; a controller
        // there has a root of its own.
        if (!group) continue;
        const auto& children = object->Children();
        in.Add(children.size());
        // The stack hands back the last one pushed, so pushing in reverse visits the first child
        // first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return in.Value();
}

void LayoutRebuilder::Update() {
    ++_updates;
    // The roots of the enabled controllers, outermost first, so that a root nested in another's
    // layout sees the rectangle the outer rebuild gave it.
    std::vector<GameObject*> roots;
    // Dead references must go first, because the next loop uses the pointers without a null check.
    _controllers.erase(std::remove_if(_controllers.begin(), _controllers.end(),
                                      [](const ObjectRef<Component>& r) { return !r.Get(); }),
                       _controllers.end());
    for (const auto& ref : _controllers) {
        Component* c = ref.Get();
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        GameObject& root = LayoutRootOf(c->GetGameObject());
        if (std::find(roots.begin(), roots.end(), &root) == roots.end()) roots.push_back(&root);
    }
    std::vector<std::pair<std::size_t, GameObject*>> ordered;
    for (GameObject* root : roots) {
        // Roots outside an enabled root canvas are left out, and their stored fingerprints are
        // dropped at the end.
        const Canvas* canvas = Canvas::RootCanvasOf(root);
        if (canvas && canvas->IsActiveAndEnabled()) ordered.emplace_back(Depth(*root), root);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, root] : ordered) {
        _scratch.clear();
        // Taken inside the loop, after the outer roots are done, so a size they changed shows up
        // in the nested root's inputs.
        const std::uint64_t inputs = Collect(*root, &_scratch);
        auto found = _roots.find(root->Id());
        const bool marked = std::find(_marked.begin(), _marked.end(), root->Id()) != _marked.end();
        if (found != _roots.end() && found->second.inputs == inputs && !marked && !_all) {
            // A skipped root is still stamped with this update, or the cleanup below would forget
            // it and force a rebuild next time.
            found->second.frame = _updates;
            continue;
        }
        ++_rebuilds;
        // The nodes are in pre-order, so walking them backwards reaches children before parents.
        // Widths must be applied before heights are calculated, since wrapped text and flexible
        // grids take their height from the width.
        for (auto it = _scratch.rbegin(); it != _scratch.rend(); ++it)
            for (ILayoutElement* e : it->elements) e->CalculateLayoutInputHorizontal();
        for (const Node& n : _scratch)
            for (ILayoutController* c : n.controllers) c->SetLayoutHorizontal();
        for (auto it = _scratch.rbegin(); it != _scratch.rend(); ++it)
            for (ILayoutElement* e : it->elements) e->CalculateLayoutInputVertical();
        for (const Node& n : _scratch)
            for (ILayoutController* c : n.controllers) c->SetLayoutVertical();
        // The rebuild itself changes sizes and anchors, so the fingerprint is taken again. Storing
        // the earlier one would make the next update see a change and rebuild once more.
        _roots[root->Id()] = {Collect(*root, nullptr), _updates};
    }
    // Roots not seen in this update are forgotten, so one that returns later is rebuilt from
    // scratch.
    for (auto it = _roots.begin(); it != _roots.end();)
        it = it->second.frame == _updates ? std::next(it) : _roots.erase(it);
    _parts.Sweep();
    _marked.clear();
    _all = false;
}

// Runs the same four passes at once, with no fingerprint check. It also descends through nodes
// without a group and leaves the rebuilder's stored state alone.
void RebuildLayout(RectTransform& root) {
    GameObject& go = root.GetGameObject();
    ForEachElementPostOrder(go, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    ForEachControllerPreOrder(go, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    ForEachElementPostOrder(go, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    ForEachControllerPreOrder(go, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

} // namespace engine
