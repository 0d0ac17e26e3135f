// The ratio classes, the orientation watcher with its setting and settling second, the screens'
// orientation components and the layout values by ratio, on a stepped clock.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/layout/CanvasSmartOrientation.h"
#include "game/ui/layout/DeviceOrientationHandler.h"
#include "game/ui/layout/ScreenLayout.h"

namespace gameui {
namespace {

TEST(RatioResolution, ClassesByTheLongerSideOverTheShorter) {
    struct Case {
        float w, h;
        RatioClass expected;
    };
    // The ratios are 2, 2, 2.22, 1.78, 1.33, 1.5, 1 and 1.51. Exactly 2 has a class of its own,
    // and 1.5 still counts as a tablet while 1.51 does not. Swapping width and height changes
    // nothing.
    const Case cases[] = {
        {2160, 1080, RatioClass::Equal2}, {1080, 2160, RatioClass::Equal2}, {2400, 1080, RatioClass::Large2},
        {1920, 1080, RatioClass::Normal}, {2048, 1536, RatioClass::Tablet}, {1500, 1000, RatioClass::Tablet},
        {1000, 1000, RatioClass::Tablet}, {1510, 1000, RatioClass::Normal},
    };
    for (const Case& c : cases) EXPECT_EQ(RatioResolution::ClassOf(c.w, c.h), c.expected) << c.w << "x" << c.h;
    // An empty screen yields the ratio 1 instead of a division by zero.
    EXPECT_FLOAT_EQ(RatioResolution::GetResolution(0, 0), 1);
}

TEST(ScreenLayout, TheBoardKeepsMostOfTheScreenInEveryShape) {
    for (engine::Vector2 canvas :
         {engine::Vector2(1080, 1920), engine::Vector2(1080, 2400), engine::Vector2(1440, 1920),
          engine::Vector2(1920, 1080), engine::Vector2(1440, 1080)}) {
        bool vertical = canvas.y >= canvas.x;
        ScreenLayout l = ScreenLayout::For(canvas, vertical, 120);
        float board = canvas.y - l.BoardTop() - l.BoardBottom();
        // For 1080x1920 the board must be taller than 1344, and for 1920x1080 taller than 594.
        // Landscape has the lower share because its height is the short side.
        EXPECT_GT(board, canvas.y * (vertical ? 0.7f : 0.55f)) << canvas.x << "x" << canvas.y;
        EXPECT_FLOAT_EQ(l.banner, 120);
        EXPECT_FLOAT_EQ(l.WindowRoom().y, canvas.y - 120);
    }
    // An oversized banner is cut to a quarter of the canvas height, here 480 instead of 5000.
    EXPECT_FLOAT_EQ(ScreenLayout::For({1080, 1920}, true, 5000).banner, 1920 * 0.25f);
}

// An engine with a window size and an orientation setting, plus a log of what the watcher reports.
// The first entry of events is the orientation found at the start, and the later ones are the
// changes signalled after it.
struct Watched {
    engine::Engine engine;
    std::vector<bool> events;
    engine::Connection connection;

    explicit Watched(int w, int h, OrientationType setting) {
        // The setting and the size are in place, and one frame has taken in the resize, before the
        // watcher is first asked for; otherwise the first logged orientation could belong to
        // another size or setting.
        DeviceOrientationHandler::SetSettingQuery([setting] { return setting; });
        Input().PushResize(w, h);
        engine.Step(1.0 / 60);
        DeviceOrientationHandler& watcher = DeviceOrientationHandler::Instance(engine);
        events.push_back(watcher.isVertical);
        // The handler keeps this pointer, so a Watched has to stay where it was built and must not
        // be copied or moved.
        connection = watcher.OnVerticalOrientationChanged.Connect([this](bool v) { events.push_back(v); });
    }
    ~Watched() { DeviceOrientationHandler::SetSettingQuery(nullptr); }
    engine::Input& Input() { return engine::UiSystem::Of(engine).GetInput(); }
    DeviceOrientationHandler& Watcher() { return DeviceOrientationHandler::Instance(engine); }
    void Seconds(double s) {
        // The product is cut to whole frames: 0.1 s gives 6 frames, 0.3 s gives 19 and 1.2 s gives
        // 76.
        for (int k = 0; k < static_cast<int>(s * 64); ++k) engine.Step(1.0 / 64);
    }
};

TEST(DeviceOrientationHandler, ALockedSettingIgnoresTheDevice) {
    {
        Watched w(1920, 1080, OrientationType::Portrait);
        EXPECT_TRUE(w.Watcher().isVertical);
        EXPECT_EQ(w.Watcher().currentOrientation, engine::ScreenOrientation::PortraitUpsideDown);
        w.Input().PushResize(1080, 1920);
        // Three seconds are well past the settling second, so a change that was merely delayed
        // would show up in the log too.
        w.Seconds(3);
        w.Input().PushResize(1920, 1080);
        w.Seconds(3);
        EXPECT_EQ(w.events, std::vector<bool>{true});
    }
    {
        // The reverse case: an upright window under a landscape setting, which must be obeyed from
        // the first reading.
        Watched w(1080, 1920, OrientationType::LandSpace);
        EXPECT_FALSE(w.Watcher().isVertical);
        w.Seconds(3);
        EXPECT_EQ(w.events, std::vector<bool>{false});
    }
}

TEST(DeviceOrientationHandler, FollowingTheDeviceAppliesOnlyWhereItSettlesAfterASecond) {
    Watched w(1080, 1920, OrientationType::Auto);
    EXPECT_TRUE(w.Watcher().isVertical);
    // Lets the first settling second run out, so the next turn is applied without a wait and is
    // already visible 0.1 s later.
    w.Seconds(1.5);
    w.Input().PushResize(1920, 1080); // turned
    w.Seconds(0.1);
    EXPECT_EQ(w.events, (std::vector<bool>{true, false}));
    w.Input().PushResize(1080, 1920); // and back, twice, within the second
    w.Seconds(0.3);
    w.Input().PushResize(1920, 1080);
    w.Seconds(0.3);
    // About 0.69 s have passed since the turn (6 + 19 + 19 frames), so both swings fall inside the
    // second and neither is reported.
    EXPECT_EQ(w.events, (std::vector<bool>{true, false}));
    w.Input().PushResize(1080, 1920);
    // Now the second runs out with the device upright. One event is added for the final position
    // and none for the swings in between.
    w.Seconds(1);
    EXPECT_EQ(w.events, (std::vector<bool>{true, false, true})); // only where it settled
}

// Logs the values handed to the orientation hook. The override does not call the base, and the
// objects and the scaler are still switched in the test below, so that switching does not depend
// on the hook.
class Recording : public CanvasSmartOrientation {
public:
    std::vector<bool> seen;

protected:
    void OnDeviceOrientationChanged(bool v) override { seen.push_back(v); }
};

TEST(CanvasSmartOrientation, SwitchesItsObjectsAndTheCanvasMatching) {
    Watched w(1080, 1920, OrientationType::Auto);
    engine::GameObject* canvas = w.engine.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    engine::GameObject* portraitOnly = w.engine.CreateObject("Portrait", canvas);
    engine::GameObject* landscapeOnly = w.engine.CreateObject("Landscape", canvas);
    auto* smart = canvas->AddComponent<Recording>();
    smart->portraitOnlyObjects = {portraitOnly};
    smart->landscapeOnlyObjects = {landscapeOnly};
    // Height matching in landscape shows as a scaler value of 1, against 0 while the canvas is
    // upright.
    smart->landscapeMatching = CanvasSmartOrientation::LandscapeMatchingMode::HEIGHT;
    w.engine.Step(1.0 / 60);
    EXPECT_TRUE(portraitOnly->ActiveSelf());
    EXPECT_FALSE(landscapeOnly->ActiveSelf());
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0);
    w.Seconds(1.2);
    w.Input().PushResize(1920, 1080);
    w.Seconds(0.1);
    EXPECT_FALSE(portraitOnly->ActiveSelf());
    EXPECT_TRUE(landscapeOnly->ActiveSelf());
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 1);
    // The leading true shows that the hook is also called for the orientation found at the start,
    // not just for later turns.
    EXPECT_EQ(smart->seen, (std::vector<bool>{true, false}));
    smart->Refresh();
    // Both calls fall in the same frame, so they add a single entry. A refresh reports the
    // orientation even when it has not changed, hence the repeated false.
    smart->Refresh(); // at most once per game-time value
    EXPECT_EQ(smart->seen, (std::vector<bool>{true, false, false}));
    EXPECT_NEAR(smart->AspectRatio(), 1080.0f / 1920, 1e-5);
}

TEST(LayoutSupportDisplay, PicksTheValuesOfTheScreensRatioClass) {
    Watched w(1536, 2048, OrientationType::Auto); // a tablet
    engine::GameObject* node = w.engine.CreateObject("Row");
    engine::RectTransform::Ensure(*node).SetSizeDelta({600, 200});
    auto* element = node->AddComponent<engine::LayoutElement>();
    // The 7 here and the spacing of 3 below are recognisable starting values: one must survive the
    // first update and the other must be replaced.
    element->minWidth = 7;
    auto* row = node->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 3;
    auto* sizes = node->AddComponent<LayoutSupportDisplay>();
    // This component has values for the normal ratio alone and the next one for the tablet alone,
    // so each screen shape exercises one of them.
    sizes->layoutValues[static_cast<int>(RatioClass::Normal)] = {100, 50, false, false};
    auto* group = node->AddComponent<LayoutSupportDisplay>();
    group->layoutSupportType = LayoutSupportDisplay::LayoutSupportType::Group;
    // The fourth number arrives as the bottom padding and the fifth as the spacing.
    group->layoutGroupValues[static_cast<int>(RatioClass::Tablet)] = {10, 20, 30, 40, 25, false};
    w.engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(element->minWidth, 7); // no value of its own for a tablet: left as it was
    EXPECT_FLOAT_EQ(row->spacing, 25);
    EXPECT_FLOAT_EQ(row->padding.bottom, 40);

    w.Input().PushResize(1080, 1920); // a phone
    w.engine.Step(1.0 / 60);
    // A size of 1080x1920 has the ratio 1.78 and so falls in the normal class. The update is
    // static and reaches the components without being given them.
    LayoutSupportDisplay::UpdateLayouts();
    EXPECT_FLOAT_EQ(element->minWidth, 100);
    EXPECT_FLOAT_EQ(element->minHeight, 50);
    // With the last flag set, the numbers divide the node's size instead of being taken as they
    // are: 600 / 3 gives 200 and 200 / 4 gives 50.
    sizes->layoutValues[static_cast<int>(RatioClass::Normal)] = {3, 4, false, true}; // by the node's size
    LayoutSupportDisplay::UpdateLayouts();
    EXPECT_FLOAT_EQ(element->minWidth, 200);
    EXPECT_FLOAT_EQ(element->minHeight, 50);
    EXPECT_TRUE(sizes->isUpdate);
}

} // namespace
} // namespace gameui
