/*
 * Places a UI node relative to its parent and derives its rectangle and matrices from the anchor
 * model, local rotation and local scale. Nothing derived is stored: rectangles and world matrices
 * are worked out on each call by recursing through the parents, so they follow a change higher up
 * at once, at a cost that grows with depth. Setters write the model and bump the version of this
 * node alone; a parent's change can move a child without changing the child's counter.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

RectTransform* RectTransform::Of(const GameObject* object) {
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

RectTransform& RectTransform::Ensure(GameObject& object) {
    if (RectTransform* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Rect parent = ParentRect();
    const float parentSize = i == 0 ? parent.width : parent.height;
    // The anchors already supply part of the size, and the delta is the rest: 600 wanted between
    // anchors 0 and 1 of a parent 800 wide gives -200.
    _m.sizeDelta[i] = size - parentSize * (_m.anchorMax[i] - _m.anchorMin[i]);
    Touch();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    _m.anchorMin[axis] = anchor;
    _m.anchorMax[axis] = anchor;
    _m.sizeDelta[axis] = size;
    // The anchored position refers to the pivot, so the part of the size between edge and pivot is
    // added to the inset. Inset 10, size 100 and pivot 0.5 give 60 from the left edge and -60 from
    // the right.
    _m.anchoredPosition[axis] = end ? -inset - size * (1 - _m.pivot[axis]) : inset + size * _m.pivot[axis];
    Touch();
}

Rect RectTransform::ParentRect() const {
    GameObject* parent = GetGameObject().Parent();
    // Only the direct parent counts here, while ParentWorld passes over objects without a rect
    // transform.
    if (const RectTransform* p = Of(parent)) return p->GetRect();
    return {};
}

Rect RectTransform::GetRect() const {
    return LocalRectOf(_m, ParentRect());
}

Vector2 RectTransform::LocalPosition() const {
    return LocalPositionOf(_m, ParentRect());
}

void RectTransform::SetLocalPosition(Vector2 p) {
    _m.anchoredPosition = AnchoredPositionFor(_m, ParentRect(), p);
    Touch();
}

Matrix2D RectTransform::LocalMatrix() const {
    return Matrix2D::TRS(LocalPosition(), _localRotation, _localScale);
}

namespace {

// World matrix of the nearest ancestor with a rect transform (identity when none).
Matrix2D ParentWorld(const GameObject& object) {
    // The ancestor's LocalToWorld includes its own ancestors, so the walk ends at the first one
    // found.
    for (GameObject* o = object.Parent(); o; o = o->Parent())
        if (const RectTransform* rt = RectTransform::Of(o)) return rt->LocalToWorld();
    return Matrix2D::Identity();
}

} // namespace

Matrix2D RectTransform::LocalToWorld() const {
    return ParentWorld(GetGameObject()) * LocalMatrix();
}

Vector2 RectTransform::Position() const {
    return ParentWorld(GetGameObject()).MultiplyPoint(LocalPosition());
}

void RectTransform::SetPosition(Vector2 world) {
    // Brings the world point into the parent's space first, since the anchored position is
    // measured there.
    SetLocalPosition(ParentWorld(GetGameObject()).Inverse().MultiplyPoint(world));
}

float RectTransform::WorldRotation() const {
    return LocalToWorld().RotationDegrees();
}

Vector2 RectTransform::LossyScale() const {
    return LocalToWorld().AxisScale();
}

std::array<Vector2, 4> RectTransform::GetLocalCorners() const {
    const Rect r = GetRect();
    return {Vector2{r.XMin(), r.YMin()}, Vector2{r.XMin(), r.YMax()}, Vector2{r.XMax(), r.YMax()},
            Vector2{r.XMax(), r.YMin()}};
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    const Matrix2D m = LocalToWorld();
    // Corners are transformed one by one, so the result follows rotation and need not be aligned
    // to the axes.
    auto c = GetLocalCorners();
    for (auto& p : c) p = m.MultiplyPoint(p);
    return c;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    // The test is made in local space, so it also holds for rotated and scaled nodes. The point is
    // read only once the conversion has succeeded.
    return ScreenPointToLocalPoint(*this, screen, local) && GetRect().Contains(local);
}

RectTransform* RectTransform::Parent() const {
    return Of(GetGameObject().Parent());
}

void RectTransform::SetParent(RectTransform* parent, bool worldPositionStays) {
    SetParent(parent ? &parent->GetGameObject() : nullptr, worldPositionStays);
}

void RectTransform::SetParent(GameObject* parent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    if (!worldPositionStays) {
        self.SetParent(parent);
        Touch();
        return;
    }
    // Must be read before the object changes parent, because it depends on the old chain.
    const Matrix2D world = LocalToWorld();
    self.SetParent(parent);
    // The matrix that gives the same world placement under the new parent; its rotation, scale and
    // translation become the local values.
    const Matrix2D local = ParentWorld(self).Inverse() * world;
    _localRotation = local.RotationDegrees();
    _localScale = local.AxisScale();
    // Keep the rotation angle in the familiar range.
    if (std::fabs(_localRotation) < 1e-4f) _localRotation = 0;
    // Comes after the move, as the anchored position is solved against the new parent's rectangle.
    // It also bumps the version for the rotation and scale set above.
    SetLocalPosition({local.tx, local.ty});
}

int RectTransform::ChildCount() const {
    return static_cast<int>(GetGameObject().Children().size());
}

RectTransform* RectTransform::GetChild(int index) const {
    const auto& children = GetGameObject().Children();
    // An index out of range gives nullptr, the same result as a child without a rect transform.
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return Of(children[static_cast<std::size_t>(index)]);
}

int RectTransform::SiblingIndex() const {
    return GetGameObject().SiblingIndex();
}
void RectTransform::SetSiblingIndex(int index) {
    GetGameObject().SetSiblingIndex(index);
    Touch();
}
void RectTransform::SetAsFirstSibling() {
    GetGameObject().SetAsFirstSibling();
    Touch();
}
void RectTransform::SetAsLastSibling() {
    GetGameObject().SetAsLastSibling();
    Touch();
}

bool ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screen, Vector2& local) {
    const Matrix2D m = rect.LocalToWorld();
    // A node scaled to zero on an axis has no inverse; local is then left as the caller passed it.
    if (std::fabs(m.Determinant()) < 1e-12f) return false;
    local = m.Inverse().MultiplyPoint(screen);
    return true;
}

} // namespace engine
