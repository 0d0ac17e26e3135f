/*
 * Checks the hidden debug tools: the tap gesture, the gate for testers, the debug panel with its
 * reports and the performance display. The gate compares hashes of the platform client's ids with
 * a cached list, its result ends up in the isCheatsAllowed variable, and the tap detector reads
 * that variable on the tenth tap before it raises the event that opens the panel. Most pieces are
 * tested alone, and the overlay test at the end runs the whole chain. Time passes through
 * engine.Step, and services are registered in StudioServices, which is shared by the process and
 * has to be cleared after a test.
 */
#include "studio_sdk/cheats/CheatPanelOverlay.h"
#include "studio_sdk/cheats/Cheats.h"

#include <gtest/gtest.h>

#include "engine/device/AppInfo.h"
#include "engine/device/SystemInfo.h"
#include "tests/kit/RemoteConfigRun.h"
#include "tests/studio_sdk/ServiceFakes.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

using engine::PlayerPrefs;
using norrel::StudioServices;

// Starts from an empty store, so no cached tester list or debug flag is left over. Clearing the
// services at the end keeps a later test from finding the ones registered here.
class Cheats : public ::testing::Test {
protected:
    Cheats() { studiotest::FreshStore(); }
    ~Cheats() override { StudioServices::Clear(); }
    engine::Engine engine;
};

class TapGesture : public Cheats {
protected:
    // The detector sits on the same object as the button, which has to be added first. Cheats are
    // allowed from the start here, and the test of the refusal switches them off again.
    TapGesture() {
        auto* object = engine.CreateObject("VersionLabel");
        button = object->AddComponent<engine::Button>();
        detector = object->AddComponent<norrel::CheatTapDetector>(&open, &allowed);
        open.AddCallback([this] { ++opened; });
        allowed.SetValue(true);
    }
    // Taps after the given gaps of game time.
    void Taps(std::initializer_list<double> gaps) {
        // The gap passes before its tap, so the first gap comes before the first tap and n gaps
        // make n taps.
        for (double gap : gaps) {
            engine.Step(gap);
            button->onClick.Raise();
        }
    }
    engine::Button* button;
    norrel::CheatTapDetector* detector;
    engine::GameEvent open{"openCheatPanel"};
    engine::BoolVariable allowed{"isCheatsAllowed", false};
    int opened = 0;
};

TEST_F(TapGesture, TenQuickTapsOpenThePanel) {
    // Nine taps, one short of opening the panel.
    Taps({0.5, 1.5, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(detector->TapCount(), 9); // a gap of exactly 1.5 s continues the series
    Taps({1.0});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(detector->TapCount(), 0);
}

TEST_F(TapGesture, APauseRestartsTheCount) {
    // Five quick taps are followed by one after 1.625 s. That is over the limit of 1.5 s, so the
    // late tap is the first of a new series and the count is 1, not 6.
    Taps({0.5, 0.5, 0.5, 0.5, 0.5, 1.625});
    EXPECT_EQ(detector->TapCount(), 1);
    // Eight more taps make nine in the new series, still not enough; the single tap after them is
    // the tenth.
    Taps({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    EXPECT_EQ(opened, 0);
    Taps({0.5});
    EXPECT_EQ(opened, 1);
}

TEST_F(TapGesture, NotAllowedTheTenthTapLogsAndStartsOver) {
    allowed.SetValue(false);
    studiotest::LogLines log;
    // The permission is looked at on the tenth tap, which logs the refusal and sets the count back
    // to 0, so another attempt needs ten new taps.
    Taps({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(detector->TapCount(), 0);
    EXPECT_TRUE(log.Contains("[CheatTapDetector] Cheats are not allowed."));
    EXPECT_TRUE(log.Contains("[CheatTapDetector] Taps: 10"));
}

TEST_F(Cheats, TapDetectorWithoutAButtonWarnsOnce) {
    studiotest::LogLines log;
    engine.CreateObject("Label")->AddComponent<norrel::CheatTapDetector>();
    // No step has run yet, so the warning comes from adding the component.
    EXPECT_EQ(log.Count("CheatTapDetector requires a Button component."), 1u);
}

class DevelopmentMode : public Cheats {
protected:
    DevelopmentMode() { StudioServices::SetPlatformClient(&client); }
    // Writes the cached values first and then builds a new checker, so each call judges exactly
    // the list and flag it was given.
    bool Allowed(const std::string& list, bool debugEnabled = false) {
        PlayerPrefs::SetString("debug_enabled_user_ids_cached", list);
        PlayerPrefs::SetInt("debug_enabled_cached", debugEnabled ? 1 : 0);
        norrel::DevelopmentModeChecker checker;
        return checker.IsAllowedForDebugUser();
    }
    studiotest::FakePlatformClient client;
};

TEST_F(DevelopmentMode, TestersAreListedByTheHashOfAnIdentifier) {
    client.userId = "player-1";
    client.idfv = "app-set-7";
    const std::string player = norrel::DebugIdHash("player-1");
    EXPECT_EQ(player.size(), 64u);
    EXPECT_TRUE(Allowed("aaaa," + player));
    // The client's other identifier is accepted in the same way; a match of either one is enough.
    EXPECT_TRUE(Allowed(norrel::DebugIdHash("app-set-7")));
    EXPECT_FALSE(Allowed("player-1"));        // an identifier in the clear is no entry
    EXPECT_FALSE(Allowed("aaaa, " + player)); // the piece starts with the space
    EXPECT_FALSE(Allowed(""));
    EXPECT_TRUE(Allowed("", true)); // "debug_enabled" allows every player
    client.userId.clear();
    client.idfv.clear();
    EXPECT_FALSE(Allowed(norrel::DebugIdHash("") + ",")); // an empty id never matches
}

TEST_F(DevelopmentMode, ResultIsRaisedOnEnableAndAgainWhenTheClientIsReady) {
    client.userId = "player-1";
    PlayerPrefs::SetString("debug_enabled_user_ids_cached", norrel::DebugIdHash("player-1"));
    std::vector<bool> raised;
    auto* object = engine.CreateObject("Dev");
    // Kept inactive while the component is added, so that the listener is in place before enabling
    // raises its first result. On an active object that result could be missed.
    object->SetActive(false);
    auto* checker = object->AddComponent<norrel::DevelopmentModeChecker>();
    checker->onDevelopmentModeDetected.Add([&](bool on) { raised.push_back(on); });
    object->SetActive(true);
    engine.Step(0.1);
    // Enabling first raises false and then the real answer, so listeners fall back to the locked
    // state before they may unlock.
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
    // The ids may not be known until the client is ready, so the check runs once more. This time
    // the answer comes without a false before it.
    client.BecomeInitialized();
    EXPECT_EQ(raised, (std::vector<bool>{false, true, true}));
}

TEST_F(Cheats, DevModeToggleLeavesItsTargetInTheNonDevelopmentState) {
    auto* target = engine.CreateObject("DebugButton");
    auto* toggle = engine.CreateObject("Toggle")->AddComponent<norrel::DevModeToggle>();
    // Assigned before the first step, which is when the toggle acts on it.
    toggle->targetObject = target;
    engine.Step(0.1);
    EXPECT_FALSE(target->ActiveSelf());
}

TEST_F(Cheats, DebugTextSkipsMissingServicesSectionBySection) {
    norrel::CheatPanel panel;
    // Neither an ads facade nor a platform client is registered, so both sections have to be
    // passed over without stopping the report.
    panel.ValidateDebugInfo();
    const std::string& text = panel.DebugInfo();
    EXPECT_EQ(text.find("=== DEBUG INFO ===\nApp version: " + engine::AppInfo::Version() + "\nDevice:"), 0u);
    // The two headings follow each other directly: a missing service leaves its heading and no
    // lines under it.
    EXPECT_NE(text.find("====== Ads ======\n====== TavrixApi ======\n"), std::string::npos);
    const std::string last = "====== TavrixApi ======\n";
    // The report ends with this heading, so nothing of the client's part is written when there is
    // no client.
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_F(Cheats, CopiedDebugTextIsTheLastBuiltOneWithoutTokenAndAdvertisingId) {
    studiotest::FakePlatformClient client;
    client.userId = "player-1";
    client.idfa = "ad-id-secret";
    client.idfv = "app-set-7";
    client.status = norrel::PlatformStatusSummary{true, "B"};
    StudioServices::SetPlatformClient(&client);
    // The flags differ on purpose: consent is set but refused, and the text checked below has to
    // show True and False on the right lines.
    struct Ads : norrel::IAdsFacade {
        norrel::AdsReport Report() const override {
            return {"rv-1", "inter-1", "banner-1", true, false, true, true, "shows: 3\n"};
        }
    } ads;
    StudioServices::SetAdsFacade(&ads);

    auto* panel = engine.CreateObject("Panel")->AddComponent<norrel::CheatPanel>();
    std::vector<std::string> shown;
    panel->onDebugInfoContentChanged.Add([&](const std::string& text) { shown.push_back(text); });
    panel->ValidateDebugInfo();
    ASSERT_EQ(shown.size(), 1u);
    // The text shown on screen does contain the advertising id and the token line. They are left
    // out only when the text is copied.
    for (const char* part :
         {"AdUnit RV: rv-1\nAdUnit Inter: inter-1\nAdUnit Banner: banner-1\nAppLovin Has User Consent Set: True\n"
          "AppLovin Has User Consent: False\nAppLovin Do Not Sell Set: True\nAppLovin Do Not Sell: True\nshows: 3\n"
          "====== TavrixApi ======\n",
          "IDFV: app-set-7\nIDFA: ad-id-secret\nUserID: player-1\nIs HT: True\nAdVariant: B\n"
          "ApiBaseURL:  http://127.0.0.1:9/api\nIsPermissionsGranted: False\nToken: \n"})
        EXPECT_NE(shown[0].find(part), std::string::npos) << part;

    // The id changes after the text was built. The copy still says player-1, which shows that
    // copying does not build the text again.
    client.userId = "player-2";
    panel->CopyDebugInfoToClipboard();
    const std::string copied = engine::Clipboard::GetText();
    EXPECT_NE(copied.find("UserID: player-1\n"), std::string::npos);
    // The value and its label are both looked for, so the line has to be gone altogether and not
    // merely emptied.
    EXPECT_EQ(copied.find("ad-id-secret"), std::string::npos);
    EXPECT_EQ(copied.find("IDFA"), std::string::npos);
    EXPECT_EQ(copied.find("Token"), std::string::npos);
}

TEST_F(Cheats, UserIdsAreRaisedInOrderAndCopiedOneByOne) {
    studiotest::FakePlatformClient client;
    client.userId = "player-1";
    client.idfa = "ad-1";
    client.idfv = "app-set-7";
    StudioServices::SetPlatformClient(&client);
    auto* ids = engine.CreateObject("Ids")->AddComponent<norrel::CheatUserIds>();
    std::vector<std::string> raised;
    ids->onIdfvUpdated.Add([&](const std::string& v) { raised.push_back("idfv " + v); });
    ids->onIdfaUpdated.Add([&](const std::string& v) { raised.push_back("idfa " + v); });
    ids->onUserIdUpdated.Add([&](const std::string& v) { raised.push_back("user " + v); });
    ids->ValidateDebugInfo();
    // One call raises all three ids in this fixed order, although the listeners could be added in
    // any order.
    EXPECT_EQ(raised, (std::vector<std::string>{"idfv app-set-7", "idfa ad-1", "user player-1"}));
    ids->CopyIdfv();
    EXPECT_EQ(engine::Clipboard::GetText(), "app-set-7");
    ids->CopyUserId();
    EXPECT_EQ(engine::Clipboard::GetText(), "player-1");
}

TEST_F(Cheats, RemoteConfigurationReport) {
    // Without any source the report still has both headings.
    EXPECT_EQ(norrel::RemoteConfigReportProvider::BuildMessage(),
              "=== TavrixRemoteConfig ===\n=== Firebase Remote Config ===\n");
    studiotest::FakePlatformVariables variables;
    // Listed in the order given and not sorted, so z_first stays ahead of a_second. A variable
    // without a value prints an empty text after the equals sign.
    variables.variables = {{"z_first", norrel::RemoteValue(std::int64_t{3})},
                           {"a_second", norrel::RemoteValue(std::monostate{})},
                           {"ratio", norrel::RemoteValue(0.5)}};
    StudioServices::SetPlatformRemoteVariables(&variables);
    kittest::RemoteConfigRun remote(engine, studiotest::Folder() / "rc", R"({"b": "2", "a": true})");
    // Nothing from Firebase could appear in the report if this fetch failed, so the test stops
    // here in that case.
    ASSERT_TRUE(remote.FetchNow());
    const std::string report = norrel::RemoteConfigReportProvider::BuildMessage();
    EXPECT_EQ(report.find("=== TavrixRemoteConfig ===\nz_first = 3\na_second = \nratio = 0.5\n"
                          "=== Firebase Remote Config ===\n"),
              0u);
    // The file names "b" before "a", but the report lists "a" first: this section is sorted by
    // key, unlike the one above it.
    EXPECT_LT(report.find("a = true\n"), report.find("b = 2\n"));
}

TEST(PerformanceMonitor, ReportsFramesPerSecondAndMemoryOnceASecond) {
    EXPECT_EQ(norrel::PerformanceMonitor::Format(60, 50), "FPS: 60.0\nMemory: 50.0 MB");
    engine::Engine engine;
    std::vector<std::string> reports;
    // The function supplies the memory use in bytes; 50 times 1048576 is shown as 50.0 MB.
    auto* monitor =
        engine.CreateObject("Perf")->AddComponent<norrel::PerformanceMonitor>([] { return 50.0 * 1048576.0; });
    monitor->onPerformanceUpdated.Add([&](const std::string& text) { reports.push_back(text); });
    // 1/64 has an exact binary form, so 64 steps add up to exactly one second. The report falls on
    // the last of them and counts 64 frames.
    for (int i = 0; i < 64; ++i) engine.Step(1.0 / 64);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "FPS: 64.0\nMemory: 50.0 MB");
    monitor->SetEnabled(false);
    // Two more seconds pass, which would bring two more reports if the disabled monitor were still
    // counting.
    for (int i = 0; i < 128; ++i) engine.Step(1.0 / 64);
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace

namespace {

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    return parent->FindChild(name);
}

TEST(CheatPanelOverlay, TenTapsOpenThePanelForATesterOnly) {
    studiotest::FreshStore();
    // The assets outlive the overlay's scene, as the app's do.
    engine::GameEvent open("openCheatPanel");
    engine::BoolVariable allowed("isCheatsAllowed", false);
    engine::Engine engine;
    studiotest::FakePlatformClient client;
    client.userId = "tester-1";
    StudioServices::SetPlatformClient(&client);

    engine::GameObject* overlay = norrel::CheatPanelOverlay::Build(engine, &open, &allowed);
    ASSERT_NE(overlay, nullptr);
    engine::GameObject* panel = Child(overlay, "CheatPanel");
    auto* tap = Child(overlay, "CheatTap")->GetComponent<engine::Button>();
    // Gaps of 0.25 s stay well within the limit of the tap series, so each call is one full
    // gesture.
    auto tenTaps = [&] {
        for (int i = 0; i < 10; ++i) {
            engine.Step(0.25);
            tap->onClick.Raise();
        }
    };
    // The refused gesture sets the count back to 0, so the next ten taps form a complete series of
    // their own.
    tenTaps();
    EXPECT_FALSE(panel->ActiveSelf()); // not a tester

    // Changing the list alone does not open the gate; it is read again when the client reports
    // that it is ready.
    PlayerPrefs::SetString("debug_enabled_user_ids_cached", norrel::DebugIdHash("tester-1"));
    client.BecomeInitialized(); // the gate asks again once the platform client is ready
    EXPECT_TRUE(allowed.Value());
    tenTaps();
    ASSERT_TRUE(panel->ActiveSelf());
    auto* info = Child(panel, "DebugInfo")->GetComponent<engine::Text>();
    // The test never asks for the text itself, so opening the panel has to fill both reports.
    EXPECT_NE(info->GetText().find("UserID: tester-1\n"), std::string::npos);
    EXPECT_EQ(Child(panel, "RemoteConfig")->GetComponent<engine::Text>()->GetText().find("=== TavrixRemoteConfig ==="),
              0u);
    Child(panel, "Copy")->GetComponent<engine::Button>()->onClick.Raise();
    EXPECT_NE(engine::Clipboard::GetText().find("UserID: tester-1"), std::string::npos);
    Child(panel, "Close")->GetComponent<engine::Button>()->onClick.Raise();
    EXPECT_FALSE(panel->ActiveSelf());
    // There is no fixture here to do this, and the registered client is a local that is about to
    // go out of scope.
    StudioServices::Clear();
}

} // namespace
