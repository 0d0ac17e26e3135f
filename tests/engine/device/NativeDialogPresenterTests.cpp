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
        ASSERT_NE(object, nullptr) << name;
        const Vector2 at = RectTransform::Of(object)->TransformPoint(RectTransform::Of(object)->GetRect().Center());
        ClickAt(at);
    }
    void ClickAt(Vector2 screen) {
        ui->GetInput().PushPointerDown(0, screen.x, 1920 - screen.y);
        Frame();
        ui->GetInput().PushPointerUp(0, screen.x, 1920 - screen.y);
        Frame();
    }
    GameObject* Find(const std::string& name) const {
        GameObject* root = presenter->Root();
        if (!root) return nullptr;
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (o->Name() == name && o->ActiveInHierarchy()) return o;
            for (GameObject* child : o->Children()) stack.push_back(child);
        }
        return nullptr;
    }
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

    ClickOn("Button1");
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    EXPECT_TRUE(NativeDialogs::Open().empty());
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
    NativeDialogs::HidePreloader();
    Frame();
    EXPECT_EQ(presenter->Root(), nullptr);
}

} // namespace
