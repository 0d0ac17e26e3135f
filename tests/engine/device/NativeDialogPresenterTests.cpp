/*
 * Shows dialogs through the static NativeDialogs list and checks what the presenter draws for them
 * in a real UI. NativeDialogs holds the state, and the presenter turns it into a tree of objects
 * during a frame, so a change is visible only after Frame has run. Clicks go in as pointer events
 * at screen positions and come back as button callbacks or a dismissal. Root is null while there
 * is nothing to draw.
 */
#include "engine/device/NativeDialogPresenter.h"

#include "engine/device/NativeDialogs.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class NativeDialogPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativeDialogs::Reset();
        ui = &UiSystem::Of(engine);
        // The resize is queued as input and takes effect in the frame after it, so the screen has
        // its size before the presenter is created.
        ui->GetInput().PushResize(1080, 1920);
        Frame();
        presenter = std::make_unique<NativeDialogPresenter>(engine);
    }
    void TearDown() override {
        presenter.reset();
        NativeDialogs::Reset();
    }
    void Frame() { engine.Step(1.0 / 60); }
    // A click at the centre of a drawn object, as the window delivers it.
    void ClickOn(const std::string& name) {
        GameObject* object = Find(name);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(object, nullptr) << name;
        const Vector2 at = RectTransform::Of(object)->TransformPoint(RectTransform::Of(object)->GetRect().Center());
        ClickAt(at);
    }
    void ClickAt(Vector2 screen) {
        // UI positions grow upwards and pointer positions downwards, so y is flipped: 40 becomes
        // 1880. Press and release get a frame each, so the UI sees them as two separate steps.
        ui->GetInput().PushPointerDown(0, screen.x, 1920 - screen.y);
        Frame();
        ui->GetInput().PushPointerUp(0, screen.x, 1920 - screen.y);
        Frame();
    }
    GameObject* Find(const std::string& name) const {
        GameObject* root = presenter->Root();
        if (!root) return nullptr;
        // Walks the tree depth first with its own stack, root included. Children are popped last
        // first, so of two active siblings with the same name the later one is found.
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (o->Name() == name && o->ActiveInHierarchy()) return o;
            for (GameObject* child : o->Children()) stack.push_back(child);
        }
        return nullptr;
    }
    // A missing object and one without Text both give an empty string, so comparing with real text
    // also proves that the object is there.
    std::string TextOf(const std::string& name) const {
        GameObject* o = Find(name);
        return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->GetText() : "";
    }

    Engine engine;
    UiSystem* ui = nullptr;
    std::unique_ptr<NativeDialogPresenter> presenter;
};

TEST_F(NativeDialogPresenterTest, DrawsTheDialogAndAClickOnAButtonAnswersIt) {
    std::vector<std::string> calls;
    NativeDialog dialog;
    dialog.title = "No ad";
    dialog.message = "Try again later";
    dialog.buttons = {{"Retry", [&] { calls.push_back("retry"); }}, {"Close", [&] { calls.push_back("close"); }}};
    NativeDialogs::Show(dialog);
    Frame();
    ASSERT_NE(presenter->Root(), nullptr);
    EXPECT_EQ(TextOf("Title"), "No ad");
    EXPECT_EQ(TextOf("Message"), "Try again later");

    // Buttons are numbered from 0 in the order given, so Button1 is "Close".
    ClickOn("Button1");
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    EXPECT_TRUE(NativeDialogs::Open().empty());
    // The dialog leaves the list with the click, but its drawing goes in the next frame.
    Frame();
    EXPECT_EQ(presenter->Root(), nullptr);
}

TEST_F(NativeDialogPresenterTest, ATapOutsideTheBoxDismisses) {
    int dismissed = 0;
    NativeDialog dialog;
    dialog.title = "VPN";
    dialog.buttons = {{"OK", {}}};
    dialog.onDismiss = [&] { ++dismissed; };
    NativeDialogs::Show(dialog);
    Frame();
    ClickOn("Dialog"); // on the box itself: nothing
    EXPECT_EQ(dismissed, 0);
    ClickAt({40, 40}); // the dimmed corner
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(NativeDialogs::Open().empty());
}

TEST_F(NativeDialogPresenterTest, TheNewestDialogIsDrawnAndThePreloaderWhenNoneIsOpen) {
    NativeDialogs::ShowPreloader("Title", "Message");
    Frame();
    EXPECT_NE(Find("Preloader"), nullptr);
    NativeDialogs::ShowRate("Rate", "Like it?", "Rate", "No", "Later", "", {}, {}, {}, {});
    Frame();
    EXPECT_EQ(Find("Preloader"), nullptr);
    EXPECT_NE(Find("Button2"), nullptr); // three choices
    EXPECT_EQ(TextOf("Title"), "Rate");
    NativeDialogs::Dismiss(NativeDialogs::Top()->id);
    // The preloader was only covered by the dialog; unless it is hidden too, it would be drawn
    // again.
    NativeDialogs::HidePreloader();
    Frame();
    EXPECT_EQ(presenter->Root(), nullptr);
}

// The buttons sit in a row (up to two, sharing the width) or one under the other (more), inside the
// box's margins and above its bottom edge.
TEST_F(NativeDialogPresenterTest, ButtonsShareARowOrStandInAColumnInsideTheBox) {
    struct Case {
        std::vector<std::string> labels;
        bool stacked;
    };
    for (const Case& c : {Case{{"OK"}, false}, Case{{"Retry", "Close"}, false}, Case{{"Rate", "No", "Later"}, true}}) {
        SCOPED_TRACE(c.labels.size());
        NativeDialog dialog;
        dialog.title = "Title";
        for (const auto& label : c.labels) dialog.buttons.push_back({label, {}});
        NativeDialogs::Show(dialog);
        Frame();
        const auto boxCorners = RectTransform::Of(Find("Dialog"))->GetWorldCorners();
        // The sizes below are in the box's own units while corners are in screen units. At a scale
        // of 0.5 a button 120 high measures 60.
        const float scale = RectTransform::Of(Find("Dialog"))->LocalToWorld().AxisScale().x;
        std::vector<Rect> rects;
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            GameObject* button = Find("Button" + std::to_string(i));
            ASSERT_NE(button, nullptr);
            const auto corners = RectTransform::Of(button)->GetWorldCorners();
            // Corners 0 and 2 lie opposite each other and give the smallest and largest x and y.
            rects.push_back(Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y));
            ASSERT_EQ(button->Children().size(), 1u);
            EXPECT_EQ(button->Children().front()->GetComponent<Text>()->GetText(), c.labels[i]);
        }
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            EXPECT_NEAR(r.height, 120 * scale, 1e-2);
            // Margins of 30 on both sides leave 860 - 60 = 800 units for buttons. Two in a row
            // with a gap of 20 get 390 each, and a single one gets all 800.
            EXPECT_GE(r.x, boxCorners[0].x + 30 * scale - 1e-2);
            EXPECT_LE(r.XMax(), boxCorners[2].x - 30 * scale + 1e-2);
            EXPECT_GE(r.y, boxCorners[0].y + 40 * scale - 1e-2);
            if (i == 0) continue;
            const Rect& before = rects[i - 1];
            if (c.stacked) {
                // Since y grows upwards, the gap runs from the bottom of the upper button to the
                // top of this one. Each button thus starts 120 + 10 = 130 units below the last.
                EXPECT_NEAR(before.y - r.YMax(), 10 * scale, 1e-2); // the first on top
                EXPECT_NEAR(r.width, (860 - 60) * scale, 1e-2);
            } else {
                EXPECT_NEAR(r.x - before.XMax(), 20 * scale, 1e-2);
                EXPECT_NEAR(r.width, before.width, 1e-2);
            }
        }
        if (!c.stacked) {
            const float used = rects.back().XMax() - rects.front().x;
            EXPECT_NEAR(used, (860 - 60) * scale, 1e-2); // the row fills the box between its margins
        }
        // The dialog is closed before the next round, so that Find meets only that round's box and
        // buttons.
        NativeDialogs::Dismiss(NativeDialogs::Top()->id);
        Frame();
        Frame();
    }
}

} // namespace
