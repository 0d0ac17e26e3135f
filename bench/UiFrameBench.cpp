// Per-frame cost of a UI tree shaped like the game's: a scaled canvas, a board of 52 cards and 8
// pile slots (a dozen cards flying every frame), a HUD of horizontal / vertical layout groups
// with texts and buttons, and a scroll view of 30 rows. Headless: null renderer, fixed text
// metrics.

#include "engine/core/Engine.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace engine;

// Moves its card along a circle every frame, as a tween of a flying card does.
class Flyer : public Component {
public:
    explicit Flyer(float phase) : _phase(phase) {}
    void Update() override {
        _t += 0.05f;
        auto& rt = RectTransform::Ensure(GetGameObject());
        rt.SetAnchoredPosition({300 * std::cos(_t + _phase), 400 * std::sin(_t + _phase)});
        rt.SetLocalRotation(10 * std::sin(_t));
    }

private:
    float _phase, _t = 0;
};

GameObject* Node(Engine& e, const std::string& name, GameObject* parent, Vector2 size) {
    GameObject* o = e.CreateObject(name, parent);
    RectTransform::Ensure(*o).SetSizeDelta(size);
    return o;
}

Text* AddText(Engine& e, GameObject* parent, const std::string& s) {
    GameObject* o = Node(e, "Text", parent, {160, 40});
    Text* t = o->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(28);
    return t;
}

struct Scene {
    Engine engine;
    NullRenderer renderer;
    Text* score = nullptr;

    explicit Scene(bool flying) {
        UiSystem& ui = UiSystem::Of(engine);
        ui.GetInput().PushResize(1080, 1920);
        engine.AddRenderBackend(&renderer);
        GameObject* canvasObject = engine.CreateObject("Canvas");
        canvasObject->AddComponent<Canvas>();
        auto* scaler = canvasObject->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;

        auto sprite = std::make_shared<Sprite>();
        sprite->texture = "cards";
        sprite->textureWidth = 1024;
        sprite->textureHeight = 1024;
        sprite->region = {0, 0, 120, 170};

        // Board: 8 slots, 52 cards; every fourth card flies.
        GameObject* board = Node(engine, "Board", canvasObject, {1000, 1400});
        for (int i = 0; i < 8; ++i) {
            GameObject* slot = Node(engine, "Slot", board, {120, 170});
            RectTransform::Ensure(*slot).SetAnchoredPosition({-420.0f + 120 * static_cast<float>(i), 500});
            slot->AddComponent<Image>()->SetColor({1, 1, 1, 0.3f});
        }
        for (int i = 0; i < 52; ++i) {
            GameObject* card = Node(engine, "Card", board, {120, 170});
            RectTransform::Ensure(*card).SetAnchoredPosition(
                {-420.0f + 15 * static_cast<float>(i % 8), 300.0f - 20 * static_cast<float>(i / 8)});
            card->AddComponent<Image>()->SetSprite(sprite);
            if (flying && i % 4 == 0) card->AddComponent<Flyer>(static_cast<float>(i));
        }

        // HUD: a top bar of four vertical groups (label, value, button) and a bottom bar of buttons.
        GameObject* hud = Node(engine, "Hud", canvasObject, {1080, 1920});
        auto& hudRt = RectTransform::Ensure(*hud);
        hudRt.SetAnchors({0, 0}, {1, 1});
        hudRt.SetSizeDelta({});
        auto* hudLayout = hud->AddComponent<VerticalLayoutGroup>();
        hudLayout->childForceExpandHeight = false;
        GameObject* top = Node(engine, "Top", hud, {1080, 160});
        auto* topLayout = top->AddComponent<HorizontalLayoutGroup>();
        topLayout->spacing = 10;
        topLayout->padding = {20, 20, 10, 10};
        for (int i = 0; i < 4; ++i) {
            GameObject* cell = Node(engine, "Cell", top, {200, 140});
            cell->AddComponent<VerticalLayoutGroup>()->spacing = 4;
            AddText(engine, cell, "Label " + std::to_string(i));
            Text* value = AddText(engine, cell, std::to_string(1000 * i));
            if (i == 0) score = value;
        }
        GameObject* bottom = Node(engine, "Bottom", hud, {1080, 140});
        bottom->AddComponent<HorizontalLayoutGroup>()->spacing = 12;
        for (int i = 0; i < 6; ++i) {
            GameObject* b = Node(engine, "Button", bottom, {150, 120});
            b->AddComponent<Image>();
            b->AddComponent<Button>();
            AddText(engine, b, "Button " + std::to_string(i));
        }

        // Scroll view: 30 rows in a vertical group sized by a content size fitter.
        GameObject* scroll = Node(engine, "Scroll", canvasObject, {700, 800});
        auto* rect = scroll->AddComponent<ScrollRect>();
        scroll->AddComponent<Image>();
        GameObject* viewport = Node(engine, "Viewport", scroll, {700, 800});
        viewport->AddComponent<RectMask2D>();
        GameObject* content = Node(engine, "Content", viewport, {700, 0});
        auto& contentRt = RectTransform::Ensure(*content);
        contentRt.SetAnchors({0, 1}, {1, 1});
        contentRt.SetPivot({0.5f, 1});
        content->AddComponent<VerticalLayoutGroup>()->spacing = 6;
        content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 30; ++i) {
            GameObject* row = Node(engine, "Row", content, {700, 80});
            row->AddComponent<Image>();
            row->AddComponent<LayoutElement>()->preferredHeight = 80;
            AddText(engine, row, "Row " + std::to_string(i));
        }
        rect->SetContent(&contentRt);
        rect->SetViewport(&RectTransform::Ensure(*viewport));

        for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);
    }
    ~Scene() { engine.RemoveRenderBackend(&renderer); }
};

// One whole frame, a dozen cards flying.
void BM_StepFlying(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state) scene.engine.Step(1.0 / 60);
}
BENCHMARK(BM_StepFlying);

// One whole frame with nothing changing.
void BM_StepIdle(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) scene.engine.Step(1.0 / 60);
}
BENCHMARK(BM_StepIdle);

// One frame in which the HUD's score text changes (its group lays out again).
void BM_StepScoreChange(benchmark::State& state) {
    Scene scene(true);
    int n = 0;
    for (auto _ : state) {
        scene.score->SetText(std::to_string(++n));
        scene.engine.Step(1.0 / 60);
    }
}
BENCHMARK(BM_StepScoreChange);

// The draw list alone (what a renderer asks for once a frame).
void BM_BuildDrawList(benchmark::State& state) {
    Scene scene(true);
    UiSystem& ui = UiSystem::Of(scene.engine);
    for (auto _ : state) benchmark::DoNotOptimize(ui.BuildDrawList());
}
BENCHMARK(BM_BuildDrawList);

// A resize: everything is laid out again.
void BM_StepResize(benchmark::State& state) {
    Scene scene(false);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        UiSystem::Of(scene.engine).GetInput().PushResize(wide ? 1200 : 1080, 1920);
        scene.engine.Step(1.0 / 60);
    }
}
BENCHMARK(BM_StepResize);

} // namespace

BENCHMARK_MAIN();
