#pragma once
// The rect transform of a UI node: every UI node is a GameObject carrying this component; the
// hierarchy is the GameObject's. See engine/ui/Ui.h for the whole toolkit.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectMath.h"

#include <array>
#include <cstdint>

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    enum class Edge {
        Left,
        Right,
        Top,
        Bottom
    };
    enum class Axis {
        Horizontal = 0,
        Vertical = 1
    };

    // The rect transform of an object, or nullptr.
    static RectTransform* Of(const GameObject* object);
    // The object's rect transform, added when missing.
    static RectTransform& Ensure(GameObject& object);

    // ---- the rectangle model (values relative to the parent) ----
    Vector2 AnchorMin() const { return _m.anchorMin; }
    Vector2 AnchorMax() const { return _m.anchorMax; }
    Vector2 Pivot() const { return _m.pivot; }
    Vector2 AnchoredPosition() const { return _m.anchoredPosition; }
    Vector2 SizeDelta() const { return _m.sizeDelta; }
    Vector2 OffsetMin() const { return OffsetMinOf(_m); }
    Vector2 OffsetMax() const { return OffsetMaxOf(_m); }
    Vector2 LocalScale() const { return _localScale; }
    float LocalRotation() const { return _localRotation; } // degrees about the axis out of the screen
    const RectModel& Model() const { return _m; }

    void SetAnchorMin(Vector2 v) {
        _m.anchorMin = v;
        Touch();
    }
    void SetAnchorMax(Vector2 v) {
        _m.anchorMax = v;
        Touch();
    }
    void SetAnchors(Vector2 min, Vector2 max) {
        _m.anchorMin = min;
        _m.anchorMax = max;
        Touch();
    }
    // Changing the pivot keeps the anchored position, so the rectangle moves (as the engine model does).
    void SetPivot(Vector2 v) {
        _m.pivot = v;
        Touch();
    }
    void SetAnchoredPosition(Vector2 v) {
        _m.anchoredPosition = v;
        Touch();
    }
    void SetSizeDelta(Vector2 v) {
        _m.sizeDelta = v;
        Touch();
    }
    void SetOffsetMin(Vector2 v) {
        engine::SetOffsetMin(_m, v);
        Touch();
    }
    void SetOffsetMax(Vector2 v) {
        engine::SetOffsetMax(_m, v);
        Touch();
    }
    void SetLocalScale(Vector2 v) {
        _localScale = v;
        Touch();
    }
    void SetLocalRotation(float degrees) {
        _localRotation = degrees;
        Touch();
    }
    // Sets the size along an axis keeping the anchors (the size delta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent at an inset from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // ---- derived values ----
    // The rectangle in local space (origin at the pivot).
    Rect GetRect() const;
    // The rectangle of the parent (its local space), or of nothing for a root.
    Rect ParentRect() const;
    // Position of the pivot in the parent's local space; setting it changes the anchored position.
    Vector2 LocalPosition() const;
    void SetLocalPosition(Vector2 p);
    // World space: screen pixels, origin bottom-left, y up.
    Matrix2D LocalToWorld() const;
    Matrix2D WorldToLocal() const { return LocalToWorld().Inverse(); }
    Matrix2D LocalMatrix() const;
    Vector2 Position() const; // world position of the pivot
    void SetPosition(Vector2 world);
    float WorldRotation() const; // degrees
    Vector2 LossyScale() const;
    Vector2 TransformPoint(Vector2 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return WorldToLocal().MultiplyPoint(world); }
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> GetWorldCorners() const;
    std::array<Vector2, 4> GetLocalCorners() const;
    bool ContainsScreenPoint(Vector2 screen) const;

    // ---- hierarchy (the GameObject's) ----
    RectTransform* Parent() const;
    // Re-parents the object. worldPositionStays keeps the world position, rotation and scale (the
    // anchors and size delta stay, the anchored position, local rotation and scale absorb the change);
    // otherwise the local values are kept. A null parent makes the object a root.
    void SetParent(RectTransform* parent, bool worldPositionStays = true);
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    int ChildCount() const;
    RectTransform* GetChild(int index) const; // nullptr for a child without a rect transform
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();

    // Changes to this node's values bump this counter (layout and draw caches compare it).
    std::uint64_t Version() const { return _version; }

private:
    void Touch() { ++_version; }

    RectModel _m;
    Vector2 _localScale{1, 1};
    float _localRotation = 0;
    std::uint64_t _version = 0;
};

// Screen point to a point in the node's local space (the engine's
// RectTransformUtility.ScreenPointToLocalPointInRectangle); false when the node is degenerate.
bool ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screen, Vector2& local);

} // namespace engine
