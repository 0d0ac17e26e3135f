/*
 * Keeps an engine's canvases sized and laid out, passes input to the event system, and turns the
 * canvas trees into raycast hits or draw items. Two frame hooks drive the updates: one in the
 * input phase, before pointer events are delivered, and one before rendering, which takes in
 * changes made since. Raycasts and the draw list share one tree walk that hands transform, group
 * alpha, raycast blocking and clipping from parent to child, so their front-to-back order agrees.
 * Neither of them updates the canvases first; they read the rectangles as they stand.
 */
#include "engine/ui/UiSystem.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <map>
#include <typeinfo>

namespace engine {

// Tries the cache, then searches the engine, then creates the object. The key is an address that a
// later engine may reuse, so an entry counts only while its reference still resolves.
UiSystem& UiSystem::Of(Engine& engine) {
    // One per engine; tests make many engines, so the cache checks that the object still lives.
    static std::map<const Engine*, ObjectRef<UiSystem>> cache;
    if (UiSystem* known = cache[&engine].Get()) return *known;
    UiSystem* found = engine.FindObjectOfType<UiSystem>(true);
    if (!found || found->IsDestroyed()) {
        GameObject* object = engine.CreateObject("UiSystem");
        engine.DontDestroyOnLoad(object);
        // Added before the UiSystem so that Awake finds this event system instead of adding a
        // second one.
        object->AddComponent<EventSystem>();
        found = object->AddComponent<UiSystem>();
    }
    cache[&engine] = ObjectRef<UiSystem>(found);
    return *found;
}

void UiSystem::Awake() {
    _eventSystem = GetComponent<EventSystem>();
    if (!_eventSystem) _eventSystem = GetGameObject().AddComponent<EventSystem>();
    _inputHook = GetEngine().AddHook(FramePhase::Input, [this] { InputPhase(); });
    _renderHook = GetEngine().AddHook(FramePhase::BeforeRender, [this] { UpdateCanvases(); });
}

// The hooks capture this object's pointer, so they must be removed before it goes away.
void UiSystem::OnDestroy() {
    GetEngine().RemoveHook(FramePhase::Input, _inputHook);
    GetEngine().RemoveHook(FramePhase::BeforeRender, _renderHook);
}

// The order matters: BeginFrame takes in queued events such as a resize, the canvases are then
// laid out for that screen size, and only then are pointer events matched against the new
// positions.
void UiSystem::InputPhase() {
    _input.BeginFrame();
    UpdateCanvases();
    EventSystem* es = EventSystem::Current(GetEngine());
    if (!es) es = _eventSystem;
    es->Process(_input);
}

// Registering twice has no effect; a duplicate entry would make the canvas be drawn and hit twice.
void UiSystem::RegisterCanvas(Canvas& canvas) {
    for (const auto& ref : _canvases)
        if (ref.Get() == &canvas) return;
    _canvases.emplace_back(&canvas);
}

// Also drops entries whose canvas no longer exists.
void UiSystem::UnregisterCanvas(const Canvas& canvas) {
    _canvases.erase(std::remove_if(_canvases.begin(), _canvases.end(),
                                   [&](const ObjectRef<Canvas>& r) { return !r.Get() || r.Get() == &canvas; }),
                    _canvases.end());
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    for (const auto& ref : _canvases) {
        Canvas* c = ref.Get();
        if (c && !c->IsDestroyed() && !c->GetGameObject().IsDestroyed() && c->IsActiveAndEnabled() && c->IsRootCanvas())
            roots.push_back(c);
    }
    // Creation order is object id order; then ascending sorting order.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->GetGameObject().Id() < b->GetGameObject().Id();
    });
    // Being stable, this sort keeps the id order among equal sorting orders. Ids 7, 3, 5 with
    // orders 0, 1, 0 become 3, 5, 7 after the first sort and 5, 7, 3 after this one.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UiSystem::UpdateCanvases() {
    LayoutInputs state;
    state.Add(static_cast<std::uint64_t>(_input.ScreenWidth()));
    state.Add(static_cast<std::uint64_t>(_input.ScreenHeight()));
    for (Canvas* c : RootCanvases()) {
        // Applied before the version is read, so a rectangle changed here is noticed in this same
        // call.
        c->ApplyScreen(_input.ScreenWidth(), _input.ScreenHeight());
        state.AddPointer(c);
        if (const RectTransform* rt = RectTransform::Of(&c->GetGameObject())) state.Add(rt->Version());
    }
    // The value covers the screen size, which canvases are roots, their order and their rectangle
    // versions. A difference in it marks every layout root; otherwise the update below handles
    // just those marked dirty on their own.
    if (state.Value() != _canvasState) {
        _canvasState = state.Value();
        _layouts.MarkAll();
    }
    _layouts.Update();
}

namespace {

// State handed down the hierarchy while walking a canvas.
struct WalkState {
    Matrix2D world;  // of the parent
    Rect parentRect; // the parent's local rectangle
    float alpha = 1; // product of group alphas
    bool blocksRaycasts = true;
    // While this is false, clip holds nothing meaningful and must not be tested.
    bool clipped = false;
    Rect clip; // screen space (y up)
};

// Takes the axis-aligned box around the four transformed corners. A rotated mask therefore clips
// to a larger area than its own: 100 × 100 turned by 45 degrees gives about 141 × 141.
Rect ScreenBounds(const Matrix2D& m, const Rect& r) {
    const Vector2 c[4] = {m.MultiplyPoint(r.Min()), m.MultiplyPoint({r.XMin(), r.YMax()}), m.MultiplyPoint(r.Max()),
                          m.MultiplyPoint({r.XMax(), r.YMin()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

template <typename T>
T* FirstLive(const std::vector<T*>& list) {
    for (T* c : list)
        if (!c->IsDestroyed()) return c;
    return nullptr;
}

// Sorts a node's components by type for the cache, so the walks need not repeat the casts at each
// visit. Destroyed and enabled flags are left to the walk, which checks them each time.
void BuildParts(const GameObject& object, UiSystem::NodeParts& parts) {
    for (const auto& component : object.Components()) {
        Component* c = component.get();
        if (auto* rt = dynamic_cast<RectTransform*>(c)) parts.rects.push_back(rt);
        if (auto* g = dynamic_cast<CanvasGroup*>(c)) parts.groups.push_back(g);
        if (auto* m = dynamic_cast<RectMask2D*>(c)) parts.masks.push_back(m);
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            auto kind = UiSystem::NodeParts::Kind::Other;
            // The kind lets BuildDrawList use a static_cast later; classes derived from Image or
            // Text get the same kind as their base.
            if (dynamic_cast<Image*>(g))
                kind = UiSystem::NodeParts::Kind::Image;
            else if (dynamic_cast<Text*>(g))
                kind = UiSystem::NodeParts::Kind::Text;
            parts.graphics.emplace_back(g, kind);
        }
    }
}

// Walks the active tree under a canvas in draw order; visit(object, graphic, kind, world, localRect, state).
template <typename Visit>
void Walk(UiSystem::PartsCache& cache, GameObject& object, WalkState state, int& depth, const Visit& visit) {
    // Returning here leaves out the whole subtree, not just this object.
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    const UiSystem::NodeParts& parts = cache.Get(object, BuildParts);
    const RectTransform* rt = FirstLive(parts.rects);
    Matrix2D world = state.world;
    Rect local = state.parentRect;
    // A node without a live RectTransform hands its parent's transform and rectangle on to its
    // children unchanged.
    if (rt) {
        const RectModel& m = rt->Model();
        local = LocalRectOf(m, state.parentRect);
        world =
            state.world * Matrix2D::TRS(LocalPositionOf(m, state.parentRect), rt->LocalRotation(), rt->LocalScale());
    }
    bool stopGroups = false;
    for (CanvasGroup* g : parts.groups) {
        if (g->IsDestroyed() || !g->Enabled()) continue;
        // The first group that ignores its parents restarts the values, and later groups on the
        // node combine with it. Under an inherited alpha of 0.5, a group of 0.8 normally gives
        // 0.4, but 0.8 when it ignores parents.
        if (g->ignoreParentGroups && !stopGroups) {
            state.alpha = g->alpha;
            state.blocksRaycasts = g->blocksRaycasts;
            stopGroups = true;
        } else {
            state.alpha *= g->alpha;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
        }
    }
    // Masks are applied before the graphics are visited, so a mask clips its own node's graphics
    // as well as its descendants. Nested masks narrow the clip to their intersection.
    for (RectMask2D* mask : parts.masks) {
        if (mask->IsDestroyed() || !mask->Enabled()) continue;
        const Rect bounds = ScreenBounds(world, local);
        state.clip = state.clipped ? state.clip.Intersect(bounds) : bounds;
        state.clipped = true;
    }
    for (const auto& [g, kind] : parts.graphics) {
        if (g->IsDestroyed() || !g->Enabled()) continue;
        // The depth is shared by reference across the whole walk, while the state is passed by
        // value, so siblings never see each other's changes.
        visit(object, *g, kind, world, local, state, depth++);
    }
    state.world = world;
    state.parentRect = local;
    // Copied: a visit may change the hierarchy.
    const auto& children = object.Children();
    if (children.empty()) return;
    for (GameObject* child : std::vector<GameObject*>(children)) Walk(cache, *child, state, depth, visit);
}

// Nested canvases are walked as ordinary nodes of their root. Depth restarts at 0 here, so it
// orders graphics only within one root canvas.
template <typename Visit>
void WalkCanvas(UiSystem::PartsCache& cache, Canvas& canvas, const Visit& visit) {
    int depth = 0;
    WalkState state;
    // A root canvas may sit under plain objects; start from their (identity) transform.
    Walk(cache, canvas.GetGameObject(), state, depth, visit);
    cache.Sweep();
}

} // namespace

std::vector<RaycastResult> UiSystem::RaycastAll(Vector2 screen) const {
    std::vector<RaycastResult> hits;
    for (Canvas* canvas : RootCanvases()) {
        if (!canvas->raycasting) continue;
        WalkCanvas(_parts, *canvas,
                   [&](GameObject& object, Graphic& g, NodeParts::Kind, const Matrix2D& world, const Rect& local,
                       const WalkState& st, int depth) {
                       // Alpha is not considered, so a fully transparent graphic can still be hit
                       // although the draw list leaves it out.
                       if (!g.raycastTarget || !st.blocksRaycasts) return;
                       if (st.clipped && !st.clip.Contains(screen)) return;
                       // A transform flattened to nothing, for example by a scale of 0, has no
                       // inverse to bring the point into local space.
                       if (std::fabs(world.Determinant()) < 1e-12f) return;
                       if (!local.Contains(world.Inverse().MultiplyPoint(screen))) return;
                       hits.push_back({&object, &g, canvas->sortingOrder, depth, screen});
                   });
    }
    // Topmost first: higher canvases, then later in draw order. Canvases were visited in ascending
    // order, so a stable sort on (sorting order, depth) descending keeps creation order ties right.
    std::vector<std::size_t> order(hits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Compares positions in the hit list rather than depths, since two canvases of equal sorting
    // order can both hold a depth of 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (hits[a].sortingOrder != hits[b].sortingOrder) return hits[a].sortingOrder > hits[b].sortingOrder;
        return a > b; // visited later = drawn later = on top
    });
    std::vector<RaycastResult> sorted;
    sorted.reserve(hits.size());
    for (std::size_t i : order) sorted.push_back(hits[i]);
    return sorted;
}

std::vector<UiDrawItem> UiSystem::BuildDrawList() const {
    std::vector<UiDrawItem> items;
    items.reserve(_lastDrawCount);
    const float screenHeight = static_cast<float>(_input.ScreenHeight());
    for (Canvas* canvas : RootCanvases()) {
        const float pixelScale = canvas->ScaleFactor();
        WalkCanvas(_parts, *canvas,
                   [&](GameObject& object, Graphic& g, NodeParts::Kind kind, const Matrix2D& world, const Rect& local,
                       const WalkState& st, int) {
                       Color color = g.GetColor() * g.TransitionTint();
                       color.a *= st.alpha;
                       // Drops only this graphic; the walk still goes on to the children, where a
                       // group that ignores its parents may be visible again.
                       if (color.a <= 0) return;
                       UiDrawItem item;
                       item.node = &object;
                       item.color = color;
                       if (st.clipped) {
                           item.clipped = true;
                           // Flips y up to y down, so the clip's upper edge becomes the window
                           // rectangle's y. On a screen 1080 high, a clip at y 100 with height 200
                           // starts at 1080 - 300 = 780.
                           item.clipRect = {st.clip.x, screenHeight - st.clip.YMax(), st.clip.width, st.clip.height};
                       }
                       if (kind == NodeParts::Kind::Image) {
                           const auto* image = static_cast<const Image*>(&g);
                           item.kind = UiDrawItem::Kind::Image;
                           if (image->GetSprite()) item.texture = image->GetSprite()->texture;
                           item.mesh = image->BuildMesh(local, color);
                       } else if (kind == NodeParts::Kind::Text) {
                           const auto* text = static_cast<const Text*>(&g);
                           const TextLayout& layout = text->Layout(local.Size());
                           if (layout.lines.empty()) return;
                           // The box spans the rectangle and any line that overflows it.
                           float left = 0, right = local.width, top = 0, bottom = local.height;
                           for (const TextLine& line : layout.lines) {
                               left = std::min(left, line.x);
                               right = std::max(right, line.x + line.width);
                               top = std::min(top, line.top);
                               bottom = std::max(bottom, line.top + layout.lineHeight);
                           }
                           item.kind = UiDrawItem::Kind::Text;
                           item.text = text;
                           item.textLayout = layout;
                           // Makes line positions relative to the box instead of the text
                           // rectangle. This edits the item's own copy, because the layout above
                           // is a reference to the text's cached one.
                           for (TextLine& line : item.textLayout.lines) {
                               line.x -= left;
                               line.top -= top;
                           }
                           item.textBoxSize = {right - left, bottom - top};
                           item.pixelScale = pixelScale;
                           item.font = text->Font();
                           item.fontSize = text->FontSize();
                           item.textKey = text->CacheKey(pixelScale, local.Size());
                           // Line offsets run down from the top edge while local space has y up,
                           // so they are subtracted from YMax and the larger offset gives the
                           // lower corner.
                           const Vector2 lo{local.XMin() + left, local.YMax() - bottom};
                           const Vector2 hi{local.XMin() + right, local.YMax() - top};
                           // The v coordinate is 1 at the bottom and 0 at the top, matching a
                           // texture whose lines are placed from the top-left.
                           item.mesh.AddQuad(lo, hi, {0, 1}, {1, 0}, color);
                       } else if (!g.PopulateMesh(item.mesh, item.texture, color) || item.mesh.Empty()) {
                           // Other graphics supply their own mesh and texture; those that decline
                           // or produce no triangles add no item.
                           return;
                       }
                       // The branches above build their meshes in the node's local space, so this
                       // one step brings them all to window pixels.
                       TransformMeshToWindow(item.mesh, world, screenHeight);
                       items.push_back(std::move(item));
                   });
    }
    _lastDrawCount = items.size();
    return items;
}

} // namespace engine
