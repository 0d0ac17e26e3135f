/*
 * Builds small UI trees, lets a renderer draw them during an engine step, and reads single pixels,
 * cache counts or input state back. The fixture gives a test its own engine, texture store and
 * canvas; the test fills the canvas, attaches a renderer and then steps the engine, because the
 * step is what produces a frame to capture. The window test runs the other way: it puts events
 * into SDL's queue and lets the next step carry them to the UI and the engine.
 */
#include "engine/render/NullRenderer.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Ui.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace engine;

constexpr int kW = 200, kH = 100;

// A small scene on a 200 × 100 screen at scale 1; rectangles are given from the lower-left
// corner (the UI's world space), probes in window pixels (from the top-left corner).
struct SceneFixture : ::testing::Test {
    // Engine and store are fixture members, so they outlive the renderer that a test body creates
    // as a local and ties to both.
    Engine engine;
    // getenv gives null for an unset variable, and a path must not be built from null, hence the
    // check before use.
    TextureStore store{std::filesystem::path(std::getenv("TX_DATA_DIR") ? std::getenv("TX_DATA_DIR") : "/tmp")};
    GameObject* canvas = nullptr;

    void SetUp() override {
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // With anchors and pivot at zero, the position is the offset from the parent's lower-left
    // corner and the size delta is the size itself. "Red" at (10, 10) with size 40 × 30 covers x
    // 10..50 and y 10..40 from below, which is window rows 60..90. A null parent means the canvas.
    GameObject* Box(const std::string& name, GameObject* parent, float x, float y, float w, float h, Color color) {
        GameObject* o = engine.CreateObject(name, parent ? parent : canvas);
        auto& rt = RectTransform::Ensure(*o);
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition({x, y});
        rt.SetSizeDelta({w, h});
        o->AddComponent<Image>()->SetColor(color);
        return o;
    }
    // Creation order is drawing order, so the background must come first or it would cover the
    // rest. The scene has seven drawn items, six boxes and one label, and the null renderer test
    // counts on that number.
    void BuildScene() {
        Box("Background", nullptr, 0, 0, kW, kH, Color(0, 0, 1));
        Box("Red", nullptr, 10, 10, 40, 30, Color(1, 0, 0));
        // A 4 × 4 texture: green on the left half, white on the right half.
        auto pixels = CreateSurface(4, 4);
        // Four texels stretched over a 40 unit box give 10 units to a texel: green covers x
        // 100..120 and white 120..140. The probes at 106 and 134 keep well away from the seam at
        // 120, where filtering could mix the two.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                WritePixel(*pixels, x, y, x < 2 ? Rgba8{0, 255, 0, 255} : Rgba8{255, 255, 255, 255});
        // The texture goes into the store before the sprite is made from its name; MakeSprite
        // returns null for a name the store cannot find.
        store.Add("test/two", pixels);
        Box("Sprite", nullptr, 100, 50, 40, 40, Color::White())
            ->GetComponent<Image>()
            ->SetSprite(store.MakeSprite("test/two"));
        // White at half alpha over blue gives 0.5 * 255, about 128, in red and green, while blue
        // stays at 255.
        GameObject* faded = Box("Faded", nullptr, 150, 10, 40, 30, Color::White());
        faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
        // The mask spans x 60..90. Its child starts at the same corner but is 60 wide and would
        // reach 120, so x 75 must show the child's red and x 110 the background.
        GameObject* mask = Box("Mask", nullptr, 60, 10, 30, 30, Color(0, 0, 1));
        mask->AddComponent<RectMask2D>();
        Box("Clipped", mask, 0, 0, 60, 30, Color(1, 0, 0));
        GameObject* label = engine.CreateObject("Label", canvas);
        auto& rt = RectTransform::Ensure(*label);
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        // The box reaches from y 55 to 95 above the bottom. Its right edge at 95 stops short of
        // the sprite at 100, so a scan of the columns below 95 does not meet the sprite.
        rt.SetAnchoredPosition({0, 55});
        rt.SetSizeDelta({95, 40});
        Text* text = label->AddComponent<Text>();
        text->SetText("MMMM");
        text->SetFontSize(24);
        text->SetColor(Color(1, 1, 0));
    }
};

// Compares channel by channel and ignores alpha. The tolerance absorbs rounding in blending: 120
// passes for an expected 128, but 110 does not.
bool Near(Rgba8 p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

TEST_F(SceneFixture, OffscreenFrameShowsTheTreeAtItsPlaces) {
    BuildScene();
    std::string error;
    auto renderer = SdlRenderer::Create({"test", kW, kH, true, false}, store, &error);
    ASSERT_TRUE(renderer) << error;
    renderer->Attach(engine);
    engine.Step(1.0 / 60.0);
    auto frame = renderer->Capture();
    // The frame is dereferenced from here on, so a missing one has to end the test at once.
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Width(), kW);

    struct Probe {
        const char* what;
        int x, y; // window pixels
        int r, g, b;
    };
    for (const Probe& p :
         {Probe{"background", 195, 5, 0, 0, 255}, Probe{"red box", 30, 75, 255, 0, 0},
          Probe{"sprite, left half", 106, 30, 0, 255, 0}, Probe{"sprite, right half", 134, 30, 255, 255, 255},
          Probe{"alpha group of 0.5 over blue", 170, 75, 128, 128, 255},
          Probe{"clipped child inside its mask", 75, 75, 255, 0, 0},
          Probe{"clipped child outside its mask", 110, 75, 0, 0, 255}}) {
        // The casts to int make the message show numbers; 8-bit channels would be streamed as
        // characters.
        EXPECT_TRUE(Near(ReadPixel(*frame, p.x, p.y), p.r, p.g, p.b))
            << p.what << ": " << int(ReadPixel(*frame, p.x, p.y).r) << "," << int(ReadPixel(*frame, p.x, p.y).g) << ","
            << int(ReadPixel(*frame, p.x, p.y).b);
    }
    // The text is drawn in yellow inside its box (window rows 5..45) and nowhere below it.
    int yellowInBox = 0, yellowBelow = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 95; ++x) {
            // The wide tolerance also counts glyph edge pixels that are mostly covered. Yellow at
            // 80% over blue is (204, 204, 51), which is 51 off in each channel and still passes.
            bool yellow = Near(ReadPixel(*frame, x, y), 255, 255, 0, 60);
            (y < 45 ? yellowInBox : yellowBelow) += yellow;
        }
    EXPECT_GT(yellowInBox, 100);
    EXPECT_EQ(yellowBelow, 0);
    EXPECT_EQ(renderer->CachedTextCount(), 1u);

    // The PNG holds the same picture.
    auto file = std::filesystem::path(std::getenv("TX_DATA_DIR") ? std::getenv("TX_DATA_DIR") : "/tmp") / "frame.png";
    ASSERT_TRUE(renderer->SaveScreenshot(file));
    auto png = LoadPng(file);
    ASSERT_TRUE(png);
    // PNG is lossless, so these comparisons are exact and need no tolerance.
    EXPECT_EQ(ReadPixel(*png, 30, 75), ReadPixel(*frame, 30, 75));
    EXPECT_EQ(ReadPixel(*png, 134, 30), ReadPixel(*frame, 134, 30));
}

TEST_F(SceneFixture, TextUsesRealFontMetricsWhileAttachedAndFixedOnesAfter) {
    BuildScene();
    auto renderer = SdlRenderer::Create({"test", kW, kH, true, false}, store);
    ASSERT_TRUE(renderer);
    renderer->Attach(engine);
    auto& ui = UiSystem::Of(engine);
    // Attaching makes the renderer's fonts the UI's measurer, and detaching puts the shared fixed
    // one back. Addresses are compared, because the question is which object is in use, not what
    // it measures.
    EXPECT_EQ(&ui.Measurer(), &renderer->GetFonts());
    renderer->Detach();
    EXPECT_EQ(&ui.Measurer(), &FixedTextMeasurer::Instance());
    // No step ran between Attach and Detach, so a cached text could only come from a renderer that
    // still draws after being detached.
    engine.Step(1.0 / 60.0); // a detached renderer draws nothing
    EXPECT_EQ(renderer->CachedTextCount(), 0u);
}

TEST_F(SceneFixture, ChangedTextureAndTextAreDrawnAnewAndOldTextsAreDropped) {
    BuildScene();
    auto renderer = SdlRenderer::Create({"test", kW, kH, true, false}, store);
    ASSERT_TRUE(renderer);
    renderer->Attach(engine);
    engine.Step(1.0 / 60.0);
    // One blue pixel fills the whole sprite, so the probe at (134, 30), white before, must now be
    // blue.
    auto blue = CreateSurface(1, 1);
    WritePixel(*blue, 0, 0, {0, 0, 255, 255});
    store.Add("test/two", blue); // the sprite's texture changes under the same name
    engine.Find("Label")->GetComponent<Text>()->SetText("WW");
    engine.Step(1.0 / 60.0);
    auto frame = renderer->Capture();
    EXPECT_TRUE(Near(ReadPixel(*frame, 134, 30), 0, 0, 255));
    // "MMMM" from the first frame is still cached beside the new "WW": an unused text is not
    // dropped at once.
    EXPECT_EQ(renderer->CachedTextCount(), 2u);
    // 130 steps are a little over two seconds of engine time, enough for the unused text to be
    // dropped. "WW" is drawn in each of these frames and therefore stays.
    for (int i = 0; i < 130; ++i) engine.Step(1.0 / 60.0);
    EXPECT_EQ(renderer->CachedTextCount(), 1u);

    // A texture taken out of the store is given back by the next frame, though nothing draws it.
    EXPECT_EQ(renderer->CachedTextureCount(), 1u);
    engine.Find("Sprite")->SetActive(false);
    // Adding null under a name takes the texture out. The sprite is switched off first, so the
    // release cannot depend on something drawing it.
    store.Add("test/two", nullptr);
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(renderer->CachedTextureCount(), 0u);
}

TEST_F(SceneFixture, ParticlesAreDrawnInTheirPlaceInTheTree) {
    Box("Background", nullptr, 0, 0, kW, kH, Color(0, 0, 1));
    GameObject* node = engine.CreateObject("Burst", canvas);
    auto& rt = RectTransform::Ensure(*node);
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetAnchoredPosition({50, 50});
    auto* particles = node->AddComponent<ParticleSystem>();
    auto& s = particles->Emitter().Settings();
    // Without speed, gravity or a change of size and colour, the particles stay as white 12 unit
    // squares around (50, 50), which makes the probed pixels predictable.
    s.speedMin = s.speedMax = 0.0f;
    s.gravity = {};
    s.startSize = s.endSize = 12.0f;
    s.endColor = s.startColor = Color(1, 1, 1);
    s.lifetimeMin = s.lifetimeMax = 0.5f;
    auto renderer = SdlRenderer::Create({"test", kW, kH, true, false}, store);
    ASSERT_TRUE(renderer);
    renderer->Attach(engine);
    Box("Cover", nullptr, 0, 0, 48, kH, Color(0, 1, 0)); // after the particles in the tree: above them
    particles->Burst(5);
    engine.Step(1.0 / 60.0);
    // x 52 lies on the particles but right of the cover, which ends at 48. x 46 lies under both,
    // so green there proves that the later sibling is drawn on top.
    EXPECT_TRUE(Near(ReadPixel(*renderer->Capture(), 52, 50), 255, 255, 255));
    EXPECT_TRUE(Near(ReadPixel(*renderer->Capture(), 46, 50), 0, 255, 0));
    EXPECT_FALSE(node->GetComponent<ParticleSystem>()->raycastTarget);
    // 40 steps are about 0.67 seconds, longer than the 0.5 second lifetime, so the burst has ended
    // and the background shows again.
    for (int i = 0; i < 40; ++i) engine.Step(1.0 / 60.0);
    EXPECT_FALSE(particles->IsAlive());
    EXPECT_TRUE(Near(ReadPixel(*renderer->Capture(), 52, 50), 0, 0, 255));
}

TEST_F(SceneFixture, NullRendererDrawsNothingAndKeepsFixedMetrics) {
    BuildScene();
    NullRenderer null;
    // The engine is handed the address of a local that dies before the fixture's engine does, so
    // the backend has to be removed again before the test ends.
    engine.AddRenderBackend(&null);
    engine.Step(1.0 / 60.0);
    engine.Step(1.0 / 60.0);
    engine.RemoveRenderBackend(&null);
    EXPECT_EQ(null.FramesRendered(), 2);
    EXPECT_EQ(null.LastItemCount(), 7u);
    EXPECT_EQ(&UiSystem::Of(engine).Measurer(), &FixedTextMeasurer::Instance());
}

} // namespace

#include "engine/ui/Selectable.h"

namespace {

// The window's events reach the UI (the mouse as touch) and the engine (quit). Under test the
// dummy video driver gives a window without a display.
TEST_F(SceneFixture, WindowEventsReachTheUiAndTheEngine) {
    std::string error;
    auto renderer = SdlRenderer::Create({"test", kW, kH, false, false}, store, &error);
    // A machine without a usable video driver skips the test instead of failing it.
    if (!renderer) GTEST_SKIP() << "no video driver: " << error;
    renderer->Attach(engine);
    GameObject* button = Box("Button", nullptr, 10, 10, 40, 30, Color(1, 0, 0));
    int clicks = 0;
    button->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    engine.Step(1.0 / 60.0);

    // Only queues the event: SDL copies it, and nothing reacts until the next engine step.
    // Coordinates are window pixels counted from the top.
    auto mouse = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 30, 75); // window pixels: inside the button (y 60..90 from the top)
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(UiSystem::Of(engine).GetInput().TouchCount(), 1);
    // The click is counted after the release, which comes at the same place as the press.
    mouse(SDL_MOUSEBUTTONUP, 30, 75);
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(clicks, 1);
    // Press and release wait in the queue together and are handled in a single step; outside the
    // button they must leave the count at 1.
    mouse(SDL_MOUSEBUTTONDOWN, 150, 20); // elsewhere
    mouse(SDL_MOUSEBUTTONUP, 150, 20);
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(clicks, 1);

    // Releasing Escape arrives in the UI as the back button, and the flag is read right after the
    // step that handled it.
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    engine.Step(1.0 / 60.0);
    EXPECT_TRUE(UiSystem::Of(engine).GetInput().BackPressedThisFrame());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    engine.Step(1.0 / 60.0);
    EXPECT_TRUE(engine.QuitRequested());
}

} // namespace
