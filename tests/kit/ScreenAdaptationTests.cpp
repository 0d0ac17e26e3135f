/*
 * Checks how the interface adapts to a device: safe-area margins, drag threshold, icon rotation,
 * per-platform objects and callbacks answered by native code. The margin arithmetic is tested as
 * plain functions on a ScreenInfo built by hand, with no engine. The component tests instead push
 * a resize, add the component to a panel and step frames until it has acted. Screen insets and the
 * banner source are static, so the fixture clears them around each test.
 */
#include "kit/utils/DragTresholdFixer.h"
#include "kit/utils/PlatformObjectSwitcher.h"
#include "kit/utils/SafeAreaAdjust.h"
#include "kit/utils/SafeZoneMover.h"
#include "kit/utils/ScreenInfo.h"
#include "kit/utils/TavrixNativeServicesBridging.h"
#include "kit/utils/UIRotate.h"

#include "SpineTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

using engine::DeviceScreen;
using kit::SafeAreaAdjust;
using kit::ScreenInfo;

namespace {

// The safe rectangle is x, y, width, height with y counted from the bottom. {0, 48, 1080, 2232} on
// a 2400 high screen therefore leaves 48 below and 2400 - (48 + 2232) = 120 above. A square screen
// counts as portrait.
ScreenInfo Screen(int w, int h, engine::ScreenRect safe, std::string model = "Desktop") {
    ScreenInfo info;
    info.width = w;
    info.height = h;
    info.safeArea = safe;
    info.orientation = h >= w ? engine::ScreenOrientation::Portrait : engine::ScreenOrientation::LandscapeLeft;
    info.deviceModel = std::move(model);
    return info;
}

// The parent is the canvas size in its own units, which may differ from the screen's pixels.
// Expected top and right are zero or negative, bottom and left zero or positive, because they are
// offsets from the panel's own edges.
struct OffsetCase {
    const char* name;
    ScreenInfo screen;
    engine::Vector2 parent;
    float banner;
    float top, bottom, left, right;
};

TEST(SafeAreaOffsetsTest, TopFromTheTopEdgeAndBottomFromTheBottomEdge) {
    // Worked values: with no inset on the tall screen the top estimate is 96, which is 4% of 2400.
    // A banner of 150 over a 48 inset gives 150, not 198, so the larger one wins. A 540 x 1200
    // canvas halves 120 and 48 to 60 and 24. For "iPhone16,2" an inset of 100 becomes 125, while
    // "iPhone14,5" keeps 100.
    const OffsetCase cases[] = {
        {"no insets on a tall screen: the estimate for the top",
         Screen(1080, 2400, {0, 0, 1080, 2400}),
         {1080, 2400},
         0,
         -96,
         0,
         0,
         0},
        {"no insets at 16:9: no estimate", Screen(1080, 1920, {0, 0, 1080, 1920}), {1080, 1920}, 0, 0, 0, 0, 0},
        {"a notch at the top", Screen(1080, 2400, {0, 0, 1080, 2280}), {1080, 2400}, 0, -120, 0, 0, 0},
        {"notch and a bottom bar stay on their own edges",
         Screen(1080, 2400, {0, 48, 1080, 2232}),
         {1080, 2400},
         0,
         -120,
         48,
         0,
         0},
        {"the banner is taller than the bottom inset",
         Screen(1080, 2400, {0, 48, 1080, 2232}),
         {1080, 2400},
         150,
         -120,
         150,
         0,
         0},
        {"a canvas at half the pixels halves every margin",
         Screen(1080, 2400, {0, 48, 1080, 2232}),
         {540, 1200},
         0,
         -60,
         24,
         0,
         0},
        {"landscape with side cut-outs", Screen(2400, 1080, {80, 0, 2280, 1000}), {2400, 1080}, 0, -80, 0, 80, -40},
        {"a model number of 15 or more scales the top inset",
         Screen(1080, 2400, {0, 0, 1080, 2300}, "iPhone16,2"),
         {1080, 2400},
         0,
         -125,
         0,
         0,
         0},
        {"older models keep it", Screen(1080, 2400, {0, 0, 1080, 2300}, "iPhone14,5"), {1080, 2400}, 0, -100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto o = SafeAreaAdjust::GetOffsets(c.screen, c.parent, c.banner);
        EXPECT_FLOAT_EQ(o.top, c.top) << c.name;
        EXPECT_FLOAT_EQ(o.bottom, c.bottom) << c.name;
        EXPECT_FLOAT_EQ(o.left, c.left) << c.name;
        EXPECT_FLOAT_EQ(o.right, c.right) << c.name;
    }
}

class ScreenAdaptationTest : public kittest::SpineTest {
protected:
    // Insets are cleared before the resize, and one frame is stepped so that each test starts on a
    // settled 1080 x 2400 screen.
    ScreenAdaptationTest() {
        DeviceScreen::SetSafeAreaInsets({});
        Input().PushResize(1080, 2400);
        Frames(1);
    }
    // Both settings are static and outlive the engine; a banner source left in place would raise
    // the bottom margin in later tests.
    ~ScreenAdaptationTest() override {
        DeviceScreen::SetSafeAreaInsets({});
        kit::SafeAreaAdjust::SetBannerHeightSource({});
    }
    engine::Input& Input() { return engine::UiSystem::Of(*engine).GetInput(); }

    // A root canvas at one canvas unit per pixel and a full-screen panel on it.
    engine::GameObject* Panel() {
        auto* canvasObject = engine->CreateObject("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ConstantPixelSize;
        auto* panel = engine->CreateObject("Panel", canvasObject);
        engine::RectTransform::Ensure(*panel);
        return panel;
    }
};

TEST_F(ScreenAdaptationTest, SafeAreaWaitsFrameByFrameForAScreenSizeThenFitsThePanel) {
    // The third value is the top inset and the fourth the bottom one, as the offsets of -120 and
    // 48 below show.
    DeviceScreen::SetSafeAreaInsets({0, 0, 120, 48});
    Input().PushResize(80, 60); // not laid out yet
    Frames(1);
    auto* panel = Panel();
    auto* adjust = panel->AddComponent<SafeAreaAdjust>();
    // Three frames at 80 x 60 must leave the flag false: the component keeps waiting instead of
    // fitting the panel to a size that is about to change.
    Frames(3);
    EXPECT_FALSE(adjust->isSafeAreaApplied);
    Input().PushResize(1080, 2400);
    Frames(2);
    ASSERT_TRUE(adjust->isSafeAreaApplied);
    const auto& rect = *engine::RectTransform::Of(panel);
    EXPECT_EQ(rect.AnchorMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect.AnchorMax(), engine::Vector2(1, 1));
    EXPECT_FLOAT_EQ(rect.OffsetMin().y, 48);
    EXPECT_FLOAT_EQ(rect.OffsetMax().y, -120);

    // Applied once unless forced.
    kit::SafeAreaAdjust::SetBannerHeightSource([] { return 200.0f; });
    adjust->ApplySafeArea();
    EXPECT_FLOAT_EQ(rect.OffsetMin().y, 48);
    // The plain call above kept 48 although the banner now reports 200. The forced one computes
    // the margins again, and 200 wins over the 48 inset.
    SafeAreaAdjust::TriggerOthers(true);
    EXPECT_FLOAT_EQ(rect.OffsetMin().y, 200);
}

TEST_F(ScreenAdaptationTest, DragThresholdFollowsTheDensityOncePerEventSystem) {
    struct Case {
        float dpi;
        int expected;
    };
    // A density of 480 triples the threshold from 10 to 30, while 120 leaves it at 10, so a low
    // density does not shrink it.
    for (const Case& c : {Case{480, 30}, Case{120, 10}}) {
        // Both passes share one engine. Disposing the services lets the second pass start a new
        // fixer, whose count begins again at zero, and the threshold is put back to 10 because the
        // first pass left it at 30.
        kit::ServiceObjects::DisposeAll();
        auto& events = engine::UiSystem::Of(*engine).GetEventSystem();
        events.pixelDragThreshold = 10;
        Input().SetDpi(c.dpi);
        kit::DragTresholdFixer::InitializeService();
        Frames(1);
        EXPECT_EQ(events.pixelDragThreshold, c.expected) << c.dpi;
        engine->AddScene("Next", {});
        // Loading a scene gives the fixer a second chance to act on the same event system. Scaling
        // again at 480 would turn 30 into 90.
        engine->LoadScene("Next");
        EXPECT_EQ(events.pixelDragThreshold, c.expected) << "adjusted twice at " << c.dpi;
        EXPECT_EQ(kit::DragTresholdFixer::Instance()->FixedCount(), 1u);
    }
}

TEST_F(ScreenAdaptationTest, UIRotateTurnsClockwiseOnRealTimeEvenWhenGameTimeStops) {
    auto* icon = Panel();
    auto* rotate = icon->AddComponent<kit::UIRotate>();
    engine->SetTimeScale(0);
    // Ten frames of 0.1 s are one real second, so the default speed is -20 degrees per second,
    // negative being clockwise. Time scale 0 must not stop it.
    Frames(10, 0.1);
    EXPECT_NEAR(engine::RectTransform::Of(icon)->LocalRotation(), -20.0f, 1e-3);
    rotate->speed = 90;
    // Half a second at +90 adds 45 to the existing -20, which gives 25: a new speed continues from
    // the current angle.
    Frames(5, 0.1);
    EXPECT_NEAR(engine::RectTransform::Of(icon)->LocalRotation(), 25.0f, 1e-3);
}

TEST_F(ScreenAdaptationTest, SafeZoneMoverMovesATopBarOnceAndLeavesOneMovedByOthers) {
    DeviceScreen::SetSafeAreaInsets({0, 0, 100, 0});
    for (bool movedBefore : {false, true}) {
        auto* bar = Panel();
        auto& rect = *engine::RectTransform::Of(bar);
        rect.SetAnchors({0, 1}, {1, 1});
        rect.SetAnchoredPosition({0, -10});
        // The mover notes the bar's position of -10 when it is added. On the first frame it
        // compares: an untouched bar goes to -10 - 100 = -110, while one that was set to -50 in
        // between is left there. startOffsetTop stays -10 in both passes.
        auto* mover = bar->AddComponent<kit::SafeZoneMover>();
        if (movedBefore) rect.SetAnchoredPosition({0, -50});
        Frames(1);
        EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, movedBefore ? -50 : -110) << movedBefore;
        Frames(40); // the aligns after 1 s and 3 s change nothing more
        EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, movedBefore ? -50 : -110) << movedBefore;
        EXPECT_FLOAT_EQ(mover->startOffsetTop, -10);
    }
}

TEST(SafeZoneTest, FullPanelZoneAndItsEstimates) {
    // A tall portrait screen with no reported insets: the top takes the estimate.
    const auto z = kit::SafeZoneMover::ComputeZone(Screen(1080, 2400, {0, 0, 1080, 2400}), {1080, 2400});
    // The estimate here is 0.0352 x 2400 = 84.48, a different share from the 96 that
    // SafeAreaAdjust gives for the same screen. Height and top offset together must fill the
    // parent.
    EXPECT_NEAR(z.height, 2400 - 0.0352f * 2400, 1e-3);
    EXPECT_FLOAT_EQ(z.width, 1080);
    EXPECT_FLOAT_EQ(z.offsetBot, 0);
    EXPECT_NEAR(z.offsetTop, 0.0352f * 2400, 1e-3);
    // A 16:9 screen gets no estimate.
    const auto flat = kit::SafeZoneMover::ComputeZone(Screen(1080, 1920, {0, 30, 1080, 1800}), {540, 960});
    // The canvas is half the pixels: a height of 1800 becomes 900, the bottom 30 becomes 15, and
    // the top 1920 - (30 + 1800) = 90 becomes 45.
    EXPECT_FLOAT_EQ(flat.height, 900);
    EXPECT_FLOAT_EQ(flat.offsetBot, 15);
    EXPECT_FLOAT_EQ(flat.offsetTop, 45);
}

TEST_F(ScreenAdaptationTest, PlatformSwitcherShowsTheAndroidVariant) {
    auto* android = engine->CreateObject("android");
    auto* ios = engine->CreateObject("ios");
    android->SetActive(false);
    auto* holder = engine->CreateObject("switcher");
    // The holder is inactive while the component is added, so the switcher acts only on
    // reactivation, when both references are set. The two objects start in the opposite of the
    // expected state, so both must flip.
    holder->SetActive(false);
    auto* switcher = holder->AddComponent<kit::PlatformObjectSwitcher>();
    switcher->objAndroid = android;
    switcher->objIos = ios;
    holder->SetActive(true);
    EXPECT_TRUE(android->ActiveSelf());
    EXPECT_FALSE(ios->ActiveSelf());
}

} // namespace

// Each kind of request has one pending callback. A second OpenUrl replaces the first, which is
// then never called, and an answer uses its callback up, so the repeated answers find nothing to
// run. Answers need not come in request order: the location is answered first here. The callbacks
// capture a local list by reference, so both must be used up before the test returns.
TEST(TavrixNativeServicesBridging, EachAnswerRunsThePendingCallbackOfItsKindOnce) {
    using kit::TavrixNativeServicesBridging;
    std::vector<std::string> calls;
    TavrixNativeServicesBridging::OpenUrl("https://example.invalid/old", [&](bool ok) {
        calls.push_back(std::string("old url ") + (ok ? "opened" : "failed"));
    });
    TavrixNativeServicesBridging::OpenUrl("https://example.invalid/new", [&](bool ok) {
        calls.push_back(std::string("url ") + (ok ? "opened" : "failed"));
    });
    TavrixNativeServicesBridging::RequestLocation([&](int status, const kit::LocationInfo& info) {
        calls.push_back(std::to_string(status) + " " + info.isoCountry);
    });
    EXPECT_TRUE(calls.empty()) << "nothing answers on this platform by itself";
    TavrixNativeServicesBridging::OnLocationReceived(2, {"DE", "Berlin", false});
    TavrixNativeServicesBridging::OnOpenUrlReceived(true);
    TavrixNativeServicesBridging::OnOpenUrlReceived(false);
    TavrixNativeServicesBridging::OnLocationReceived(3, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"2 DE", "url opened"}));
}
