/*
 * Exercises the static dialog list: a test shows a dialog, keeps the id it gets back, answers it
 * through Press or Dismiss, and then checks which callbacks ran. Callbacks append to a local list
 * or count changes, so both their number and their order can be compared. The open dialogs and the
 * preloader are static state shared between tests, which is why the fixture resets them before and
 * after each one.
 */
#include "engine/device/NativeDialogs.h"

#include "UrlTestSupport.h"

#include <gtest/gtest.h>

using engine::NativeDialog;
using engine::NativeDialogs;

namespace {

class NativeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { NativeDialogs::Reset(); }
    void TearDown() override {
        NativeDialogs::Reset();
        NativeDialogs::SetChangedListener({});
    }
};

TEST_F(NativeDialogsTest, PressRunsThatButtonsCallbackOnceAfterTheDialogClosed) {
    std::vector<std::string> calls;
    NativeDialog dialog;
    dialog.title = "VPN";
    dialog.message = "Turn it off";
    // Records how many dialogs are open while the callback runs; "open=0" shows that the dialog
    // left the list before its callback was called.
    dialog.buttons = {{"Retry", [&] { calls.push_back("retry open=" + std::to_string(NativeDialogs::Open().size())); }},
                      {"Quit", [&] { calls.push_back("quit"); }}};
    dialog.onDismiss = [&] { calls.push_back("dismiss"); };
    const auto id = NativeDialogs::Show(dialog);

    const auto top = NativeDialogs::Top();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->title, "VPN");
    EXPECT_EQ(top->buttonLabels, (std::vector<std::string>{"Retry", "Quit"}));

    EXPECT_FALSE(NativeDialogs::Press(id, 2)); // no third button: still open
    EXPECT_TRUE(NativeDialogs::Press(id, 0));
    EXPECT_FALSE(NativeDialogs::Press(id, 1)); // answered once only
    EXPECT_FALSE(NativeDialogs::Dismiss(id));
    // A single entry also shows that neither the rejected presses nor the late Dismiss reached the
    // Quit or dismiss callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"retry open=0"}));
}

TEST_F(NativeDialogsTest, DismissRunsTheDismissCallbackAndACallbackMayOpenTheNextDialog) {
    int changes = 0;
    NativeDialogs::SetChangedListener([&] { ++changes; });
    NativeDialog first;
    first.title = "first";
    // Runs inside Dismiss, so Show re-enters the dialog list while the outer call is still on the
    // stack.
    first.onDismiss = [] {
        NativeDialog next;
        next.title = "second";
        next.buttons = {{"OK", {}}}; // a button without a callback is fine
        NativeDialogs::Show(next);
    };
    const auto id = NativeDialogs::Show(first);
    ASSERT_TRUE(NativeDialogs::Dismiss(id));
    const auto open = NativeDialogs::Open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, "second");
    EXPECT_TRUE(NativeDialogs::Press(open[0].id, 0));
    EXPECT_TRUE(NativeDialogs::Open().empty());
    EXPECT_EQ(changes, 4); // show, dismiss, show, press
}

TEST_F(NativeDialogsTest, RateDialogOpensTheStoreLinkOnRateOnly) {
    // Installed before any dialog is shown, so that pressing Rate starts the recording program
    // instead of a real browser.
    RecordingOpener opener;
    std::vector<std::string> calls;
    const std::string link = "https://store.example.test/details?id=com.example.game";
    // Shows a fresh dialog per call, because an answered id cannot be answered again. Button 0 is
    // Rate, 1 is No and 2 is Later.
    auto show = [&] {
        return NativeDialogs::ShowRate(
            "Rate", "Like it?", "Rate", "No", "Later", link, [&] { calls.push_back("rate"); },
            [&] { calls.push_back("no"); }, [&] { calls.push_back("later"); }, [&] { calls.push_back("dismiss"); });
    };
    EXPECT_TRUE(NativeDialogs::Press(show(), 1));
    EXPECT_TRUE(NativeDialogs::Press(show(), 2));
    EXPECT_TRUE(NativeDialogs::Dismiss(show()));
    // Starts() waits for running openers first, so an empty result cannot be a record that is
    // merely late.
    EXPECT_TRUE(opener.Starts().empty());
    EXPECT_TRUE(NativeDialogs::Press(show(), 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"no", "later", "dismiss", "rate"}));
    const auto starts = opener.Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].back(), link);
}

TEST_F(NativeDialogsTest, PreloaderShowsAndHides) {
    EXPECT_FALSE(NativeDialogs::Preloader());
    NativeDialogs::ShowPreloader("Title", "Message");
    // Must stop the test on failure, since the next check dereferences the result.
    ASSERT_TRUE(NativeDialogs::Preloader());
    EXPECT_EQ(NativeDialogs::Preloader()->message, "Message");
    NativeDialogs::HidePreloader();
    EXPECT_FALSE(NativeDialogs::Preloader());
}

} // namespace
