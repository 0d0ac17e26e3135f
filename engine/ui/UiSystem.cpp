#include "engine/ui/UiSystem.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <map>

namespace engine {

UiSystem& UiSystem::Of(Engine& engine) {
    // One per engine; tests make many engines, so the cache checks that the object still lives.
    static std::map<const Engine*, ObjectRef<UiSystem>> cache;
    if (UiSystem* known = cache[&engine].Get()) return *known;
    UiSystem* found = engine.FindObjectOfType<UiSystem>(true);
    if (!found || found->IsDestroyed()) {
        GameObject* object = engine.CreateObject("UiSystem");
        engine.DontDestroyOnLoad(object);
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

void UiSystem::OnDestroy() {
    GetEngine().RemoveHook(FramePhase::Input, _inputHook);
    GetEngine().RemoveHook(FramePhase::BeforeRender, _renderHook);
}

void UiSystem::InputPhase() {
    _input.BeginFrame();
    UpdateCanvases();
    EventSystem* es = EventSystem::Current(GetEngine());
    if (!es) es = _eventSystem;
    es->Process(_input);
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : GetEngine().FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UiSystem::UpdateCanvases() {
    LayoutInputs state;
    state.Add(static_cast<std::uint64_t>(_input.ScreenWidth()));
    state.Add(static_cast<std::uint64_t>(_input.ScreenHeight()));
    for (Canvas* c : RootCanvases()) {
        c->ApplyScreen(_input.ScreenWidth(), _input.ScreenHeight());
        state.AddPointer(c);
        if (const RectTransform* rt = RectTransform::Of(&c->GetGameObject())) state.Add(rt->Version());
    }
    if (state.Value() != _canvasState) {
        _canvasState = state.Value();
        _layouts.MarkAll();
    }
    _layouts.Update();
}

namespace {

// State handed down the hierarchy while walking a canvas.
struct WalkState {
    Matrix2D world;          // of the parent
    Rect parentRect;         // the parent's local rectangle
    float alpha = 1;         // product of group alphas
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;               // screen space (y up)
};

Rect ScreenBounds(const Matrix2D& m, const Rect& r) {
    const Vector2 c[4] = {m.MultiplyPoint(r.Min()), m.MultiplyPoint({r.XMin(), r.YMax()}), m.MultiplyPoint(r.Max()),
                          m.MultiplyPoint({r.XMax(), r.YMin()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

// Walks the active tree under a canvas in draw order; visit(object, graphic, world, localRect, state).
template <typename Visit>
void Walk(GameObject& object, WalkState state, int& depth, const Visit& visit) {
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    const RectTransform* rt = RectTransform::Of(&object);
    Matrix2D world = state.world;
    Rect local = state.parentRect;
    if (rt) {
        const RectModel& m = rt->Model();
        local = LocalRectOf(m, state.parentRect);
        world = state.world * Matrix2D::TRS(LocalPositionOf(m, state.parentRect), rt->LocalRotation(), rt->LocalScale());
    }
    bool stopGroups = false;
    for (CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
        if (!g->Enabled()) continue;
        if (g->ignoreParentGroups && !stopGroups) {
            state.alpha = g->alpha;
            state.blocksRaycasts = g->blocksRaycasts;
            stopGroups = true;
        } else {
            state.alpha *= g->alpha;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
        }
    }
    for (RectMask2D* mask : object.GetComponents<RectMask2D>()) {
        if (!mask->Enabled()) continue;
        const Rect bounds = ScreenBounds(world, local);
        state.clip = state.clipped ? state.clip.Intersect(bounds) : bounds;
        state.clipped = true;
    }
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (!g->Enabled()) continue;
        visit(object, *g, world, local, state, depth++);
    }
    state.world = world;
    state.parentRect = local;
    for (GameObject* child : std::vector<GameObject*>(object.Children())) Walk(*child, state, depth, visit);
}

template <typename Visit>
void WalkCanvas(Canvas& canvas, const Visit& visit) {
    int depth = 0;
    WalkState state;
    // A root canvas may sit under plain objects; start from their (identity) transform.
    Walk(canvas.GetGameObject(), state, depth, visit);
}

} // namespace

std::vector<RaycastResult> UiSystem::RaycastAll(Vector2 screen) const {
    std::vector<RaycastResult> hits;
    for (Canvas* canvas : RootCanvases()) {
        if (!canvas->raycasting) continue;
        WalkCanvas(*canvas, [&](GameObject& object, Graphic& g, const Matrix2D& world, const Rect& local,
                                const WalkState& st, int depth) {
            if (!g.raycastTarget || !st.blocksRaycasts) return;
            if (st.clipped && !st.clip.Contains(screen)) return;
            if (std::fabs(world.Determinant()) < 1e-12f) return;
            if (!local.Contains(world.Inverse().MultiplyPoint(screen))) return;
            hits.push_back({&object, &g, canvas->sortingOrder, depth, screen});
        });
    }
    // Topmost first: higher canvases, then later in draw order. Canvases were visited in ascending
    // order, so a stable sort on (sorting order, depth) descending keeps creation order ties right.
    std::vector<std::size_t> order(hits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (hits[a].sortingOrder != hits[b].sortingOrder) return hits[a].sortingOrder > hits[b].sortingOrder;
        return a > b;  // visited later = drawn later = on top
    });
    std::vector<RaycastResult> sorted;
    sorted.reserve(hits.size());
    for (std::size_t i : order) sorted.push_back(hits[i]);
    return sorted;
}

std::vector<UiDrawItem> UiSystem::BuildDrawList() const {
    std::vector<UiDrawItem> items;
    const float screenHeight = static_cast<float>(_input.ScreenHeight());
    for (Canvas* canvas : RootCanvases()) {
        const float pixelScale = canvas->ScaleFactor();
        WalkCanvas(*canvas, [&](GameObject& object, Graphic& g, const Matrix2D& world, const Rect& local,
                                const WalkState& st, int) {
            Color color = g.GetColor() * g.TransitionTint();
            color.a *= st.alpha;
            if (color.a <= 0) return;
            UiDrawItem item;
            item.node = &object;
            item.color = color;
            if (st.clipped) {
                item.clipped = true;
                item.clipRect = {st.clip.x, screenHeight - st.clip.YMax(), st.clip.width, st.clip.height};
            }
            if (auto* image = dynamic_cast<Image*>(&g)) {
                item.kind = UiDrawItem::Kind::Image;
                if (image->GetSprite()) item.texture = image->GetSprite()->texture;
                item.mesh = image->BuildMesh(color);
            } else if (auto* text = dynamic_cast<Text*>(&g)) {
                const TextLayout& layout = text->Layout();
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
                for (TextLine& line : item.textLayout.lines) {
                    line.x -= left;
                    line.top -= top;
                }
                item.textBoxSize = {right - left, bottom - top};
                item.pixelScale = pixelScale;
                item.font = text->Font();
                item.fontSize = text->FontSize();
                item.textKey = text->CacheKey(pixelScale);
                const Vector2 lo{local.XMin() + left, local.YMax() - bottom};
                const Vector2 hi{local.XMin() + right, local.YMax() - top};
                item.mesh.AddQuad(lo, hi, {0, 1}, {1, 0}, color);
            } else if (!g.PopulateMesh(item.mesh, item.texture, color) || item.mesh.Empty()) {
                return;
            }
            TransformMeshToWindow(item.mesh, world, screenHeight);
            items.push_back(std::move(item));
        });
    }
    return items;
}

} // namespace engine
