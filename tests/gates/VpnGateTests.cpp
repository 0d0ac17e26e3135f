/*
 * Checks the VPN detector alone, then the sanity check gate that uses it, from the request sent to
 * the panel, popup, mail link and analytics event that follow. The detector judges the interface
 * list that the tests override and keeps its answer for the rest of the frame. VpnGateTest starts
 * popups, consent and the checker in that order, with the loopback server in place of the game
 * API. A typical test sets the VPN state and the reply before Start, steps the engine until the
 * check passes or a dialog appears, and presses a button to begin the next round.
 */
#include "tests/gates/GatesTestSupport.h"

#include "engine/device/UrlLauncher.h"
#include "gates/VpnCheckerController.h"
#include "kit/net/UrlBuilder.h"
#include "kit/popups/NativePopupsController.h"

using namespace gates;
using engine::AddressFamily;
using engine::NetworkInterfaceInfo;
using gatestest::GatesTest;

namespace {

// Gives one fixed address per listed family, in the order given: {IPv6, IPv4} yields fd00::2 and
// then 10.8.0.2.
NetworkInterfaceInfo Interface(std::string name, bool up, std::vector<AddressFamily> families) {
    NetworkInterfaceInfo info{std::move(name), up, {}};
    for (auto f : families) info.unicastAddresses.push_back({f, f == AddressFamily::IPv4 ? "10.8.0.2" : "fd00::2"});
    return info;
}

} // namespace

TEST_F(GatesTest, VpnDetectorCountsOnlyUpInterfacesWithAVpnNameAndAnIpv4Address) {
    struct Case {
        const char* name;
        std::vector<NetworkInterfaceInfo> interfaces;
        bool detected;
        std::string found;
    };
    // The name is matched in any case and anywhere inside a longer name, as PPP1 and my-ipsec-link
    // show; the latter lists IPv6 first, so the search must look past the first address. With two
    // matches the first in the list wins, utun3 before tap0, whatever the alphabet says.
    const Case cases[] = {
        {"no interfaces", {}, false, ""},
        {"ethernet and loopback",
         {Interface("lo", true, {AddressFamily::IPv4}), Interface("eth0", true, {AddressFamily::IPv4})},
         false,
         ""},
        {"tun0 up with IPv4",
         {Interface("eth0", true, {AddressFamily::IPv4}), Interface("tun0", true, {AddressFamily::IPv4})},
         true,
         "tun0"},
        {"tun0 with IPv6 only", {Interface("tun0", true, {AddressFamily::IPv6})}, false, ""},
        {"tun0 down", {Interface("tun0", false, {AddressFamily::IPv4})}, false, ""},
        {"upper-case name", {Interface("PPP1", true, {AddressFamily::IPv4})}, true, "PPP1"},
        {"ipsec in a longer name",
         {Interface("my-ipsec-link", true, {AddressFamily::IPv6, AddressFamily::IPv4})},
         true,
         "my-ipsec-link"},
        {"the first in the system's order",
         {Interface("utun3", true, {AddressFamily::IPv4}), Interface("tap0", true, {AddressFamily::IPv4})},
         true,
         "utun3"},
    };
    for (const auto& c : cases) {
        engine::NetworkInterfaces::SetOverride(c.interfaces);
        // No frame is stepped between cases, so without this the answer kept from the previous
        // case would be returned again.
        VpnDetector::ResetCache();
        EXPECT_EQ(VpnDetector::IsVpnDetected(), c.detected) << c.name;
        EXPECT_EQ(VpnDetector::FoundVpnInterfaceName(), c.found) << c.name;
    }
}

TEST_F(GatesTest, VpnDetectorReadsTheInterfacesOncePerFrame) {
    engine::NetworkInterfaces::SetOverride(std::vector{Interface("tun0", true, {AddressFamily::IPv4})});
    // Begins a new frame, so that the first question below has to read the interfaces.
    engine->Step(0.05);
    // The counter runs on from earlier reads, so only the difference from this value means
    // anything.
    const int before = engine::NetworkInterfaces::ReadCount();
    EXPECT_TRUE(VpnDetector::IsVpnDetected());
    EXPECT_TRUE(VpnDetector::IsVpnDetected());
    // Two questions in one frame cost one read; the question after the next step costs the second.
    EXPECT_EQ(engine::NetworkInterfaces::ReadCount(), before + 1);
    engine->Step(0.05);
    VpnDetector::IsVpnDetected();
    EXPECT_EQ(engine::NetworkInterfaces::ReadCount(), before + 2);
}

TEST_F(GatesTest, VpnDetectorReadsTheMachinesRealInterfaces) {
    // Removes the fixture's empty list, so that the real interfaces are read.
    engine::NetworkInterfaces::SetOverride(std::nullopt);
    auto all = engine::NetworkInterfaces::All();
    bool hasLoopback = false;
    for (const auto& i : all)
        if (i.name == "lo") hasLoopback = true;
    EXPECT_TRUE(hasLoopback) << "a Linux machine has its loopback interface";
}

namespace {

class VpnGateTest : public GatesTest {
protected:
    // The gate with its dependencies met: remote configuration fetched, consent set (outside the
    // privacy regions), the identifiers ready; the game API on a loopback server.
    void Start(const std::string& remote = "{}") {
        // The game API's base URL is a remote value.
        auto values = nlohmann::json::parse(remote);
        // Written after parsing, so the caller's values are kept and the address always points at
        // the loopback server. The text passed in has to be a JSON object.
        values["tx_api_base_url"] = server.BaseUrl();
        Remote(values.dump());
        // The order follows the dependencies: popups, then consent with one frame to settle, then
        // the checker. A failed ASSERT leaves only this helper, so a later wait in the test will
        // fail as well.
        ASSERT_TRUE(kit::NativePopupsController::InitializeService());
        ASSERT_TRUE(UserConsentController::InitializeService());
        Frames(1, 0.05);
        // Flags set by hand replace a region detection. They have to be known before AskConsent,
        // and false for both means that neither law applies.
        ConsentRequirements::SetFlags(false, false);
        UserConsentController::AskConsent();
        ASSERT_TRUE(VpnCheckerController::InitializeService());
    }
    // One scripted reply repeats, so a test that must see a second answer scripts two on the
    // server itself.
    void Reply(int status, std::string body) { server.Script("/get/sanityCheck", {{status, std::move(body)}}); }
    // Returns at once if a dialog is already up and does not say which one, so callers check its
    // title, message or buttons afterwards.
    bool WaitForDialog() {
        return StepUntil([] { return engine::NativeDialogs::Top().has_value(); }, 15);
    }
    // eth0 is up in both lists, so tun0 alone makes the difference. The kept answer is dropped so
    // that the change counts within the same frame.
    void Vpn(bool up) {
        engine::NetworkInterfaces::SetOverride(up ? std::vector{Interface("eth0", true, {AddressFamily::IPv4}),
                                                                Interface("tun0", true, {AddressFamily::IPv4})}
                                                  : std::vector{Interface("eth0", true, {AddressFamily::IPv4})});
        VpnDetector::ResetCache();
    }
    VpnCheckerController& Gate() { return *VpnCheckerController::Instance(); }

    gatestest::ScriptedServer server;
};

} // namespace

TEST_F(VpnGateTest, AValidPlayerPassesAndTheQueryCarriesTheAppTheIdsAndTheConsent) {
    Reply(200, R"({"isValidUser": true, "isFromAllowedCountry": true, "isUsingVpn": false, "fraudScore": "0"})");
    identifiers.gaid = ""; // no advertising id: no "gaid" pair at all
    Start();
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetIsTestPassed(); }));
    EXPECT_FALSE(VpnCheckerController::GetPanelState());
    EXPECT_FALSE(engine::NativeDialogs::Top().has_value());
    auto seen = server.SeenAt("/get/sanityCheck");
    ASSERT_EQ(seen.size(), 1u);
    // The closing "&" makes these matches exact: a longer value that merely starts the same way
    // would not be found.
    EXPECT_NE(seen[0].query.find("package=com.tavrix.klondike&"), std::string::npos);
    EXPECT_NE(seen[0].query.find("user_id=player-7&"), std::string::npos);
    EXPECT_NE(seen[0].query.find("idfv=app-set-9&"), std::string::npos);
    EXPECT_NE(seen[0].query.find("c_adv=true&"), std::string::npos);
    EXPECT_EQ(seen[0].query.find("gaid"), std::string::npos);
    // The header carries the result of the device's own VPN detection as text.
    EXPECT_EQ(seen[0].vd, "false");
    EXPECT_EQ(seen[0].authorization.rfind("Basic ", 0), 0u) << "credentials go to the loopback";
    bool ran = false;
    // After the check has passed the callback runs inside the call; no frame is stepped before ran
    // is read.
    Gate().ExecuteWhenInited([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(VpnGateTest, TheGateWaitsForConsentAndTheIdentifiers) {
    Reply(200, R"({"isValidUser": true})");
    // Start already settles the consent, so the identifiers alone hold the request back. The gate
    // has to keep looking at them, since nothing tells it when they become ready.
    identifiers.gettersDone = false;
    Start();
    Seconds(2);
    EXPECT_TRUE(server.SeenAt("/get/sanityCheck").empty());
    identifiers.gettersDone = true;
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetIsTestPassed(); }));
}

namespace {

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    bool vpn;
    // Extra remote values, merged with the server's address in Start.
    const char* remote;
    bool panel;
    std::string title;
    // Compared as a prefix, so a row may stop before the changing end of the message.
    std::string messageStart;
    std::string vd;
};

// For a refused player the popup depends on the local detection: with tun0 up it is the VPN
// warning, otherwise the account message with no title. In the third row vpn_check_skip makes the
// header say "false" while the warning still appears. An unreadable reply or a 500 gives the
// connection message and leaves the panel off.
const ReplyCase replyCases[] = {
    {"NotValidNoVpn", 200, R"({"isValidUser": false})", false, "{}", true, "",
     "It looks like there is something wrong with your account, please contact support@norrel.example ", "false"},
    {"NotValidVpnUp", 200, R"({"isValidUser": false, "isUsingVpn": true})", true, "{}", true, "Warning",
     "In order to play this game you must disable your VPN connection", "true"},
    // The local detection decides the popup even when the server is told nothing.
    {"NotValidVpnUpCheckSkipped", 200, R"({"isValidUser": false})", true, R"({"vpn_check_skip": true})", true,
     "Warning", "In order to play", "false"},
    {"ReplyNotJson", 200, "<html>oops", false, "{}", false, "", "Please check your internet connection and try again",
     "false"},
    {"ServerError", 500, "", false, "{}", false, "", "Please check your internet connection and try again", "false"},
};

class VpnReplyTest : public VpnGateTest, public ::testing::WithParamInterface<ReplyCase> {};

} // namespace

TEST_P(VpnReplyTest, LeadsToItsPanelAndPopup) {
    const ReplyCase& c = GetParam();
    // The VPN state and the reply come before Start, because the one request is sent as soon as
    // the gate's conditions are met.
    Vpn(c.vpn);
    Reply(c.status, c.body);
    Start(c.remote);
    ASSERT_TRUE(WaitForDialog());
    auto dialog = *engine::NativeDialogs::Top();
    EXPECT_EQ(dialog.title, c.title) << dialog.message;
    EXPECT_EQ(dialog.message.rfind(c.messageStart, 0), 0u) << dialog.message;
    EXPECT_FALSE(VpnCheckerController::GetIsTestPassed());
    EXPECT_EQ(VpnCheckerController::GetPanelState(), c.panel);
    // Gives the panel's view time to follow the state, and a wrongly repeated request time to show
    // up in the count below.
    Seconds(1);
    ASSERT_NE(Gate().vpnCheckerPanel(), nullptr);
    EXPECT_EQ(Gate().vpnCheckerPanel()->IsShown(), c.panel);
    auto seen = server.SeenAt("/get/sanityCheck");
    ASSERT_EQ(seen.size(), 1u) << "one attempt, no retry by itself";
    EXPECT_EQ(seen.back().vd, c.vd);
}

INSTANTIATE_TEST_SUITE_P(Replies, VpnReplyTest, ::testing::ValuesIn(replyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VpnGateTest, OkOnTheVpnPopupAsksAgainOnlyOnceTheVpnIsOff) {
    Vpn(true);
    // The second reply is reached only by a second request, so passing proves that the gate asked
    // again.
    server.Script("/get/sanityCheck", {{200, R"({"isValidUser": false})"}, {200, R"({"isValidUser": true})"}});
    Start();
    ASSERT_TRUE(WaitForDialog());
    auto dialog = *engine::NativeDialogs::Top();
    ASSERT_EQ(dialog.buttonLabels, std::vector<std::string>{"Ok"});
    engine::NativeDialogs::Press(dialog.id, 0);
    ASSERT_TRUE(WaitForDialog()) << "the VPN is still up: the popup comes back";
    EXPECT_EQ(engine::NativeDialogs::Top()->title, "Warning");
    // The popup's return is decided on the device; the server has still had only the first
    // request.
    EXPECT_EQ(server.SeenAt("/get/sanityCheck").size(), 1u);

    // The VPN goes down before the button is pressed, since the press is what makes the gate look
    // again.
    Vpn(false);
    engine::NativeDialogs::Press(engine::NativeDialogs::Top()->id, 0);
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetIsTestPassed(); }));
    EXPECT_EQ(server.SeenAt("/get/sanityCheck").size(), 2u);
    Seconds(1);
    EXPECT_FALSE(Gate().vpnCheckerPanel()->IsShown());
}

TEST_F(VpnGateTest, ContactSupportOpensAMailLinkAndQuitEndsTheApp) {
    // The history outlives a single test, so it is emptied for the count of one link below to
    // hold.
    engine::UrlLauncher::ClearHistory();
    Reply(200, R"({"isValidUser": false})");
    Start(R"({"customer_support_email": "help@tavrix.example"})");
    ASSERT_TRUE(WaitForDialog());
    auto dialog = *engine::NativeDialogs::Top();
    ASSERT_EQ(dialog.buttonLabels, (std::vector<std::string>{"Contact support", "Quit"}));
    EXPECT_NE(dialog.message.find("help@tavrix.example "), std::string::npos);
    engine::NativeDialogs::Press(dialog.id, 0);
    // Opening a link may still be going on after the press, so the history is read only when the
    // openers are done.
    engine::UrlLauncher::WaitForOpeners();
    auto links = engine::UrlLauncher::History();
    ASSERT_EQ(links.size(), 1u);
    // Decoded, the body reads "ID: app-set-9", which is the app set id of the fake identifiers.
    EXPECT_EQ(links[0], "mailto:help@tavrix.example?subject=User%20Support%20Request%20-%20Unable%20to%20Access%20Game"
                        "&body=ID%3A%20app-set-9");
    ASSERT_TRUE(WaitForDialog()) << "the account popup comes back";
    // Index 1 is "Quit"; the popup had to come back first, because the earlier press used up the
    // old dialog.
    engine::NativeDialogs::Press(engine::NativeDialogs::Top()->id, 1);
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(VpnGateTest, ARemoteSupportAddressThatIsNotAMailAddressIsReplacedByTheBuiltInOne) {
    Reply(200, R"({"isValidUser": false})");
    Start(R"({"customer_support_email": "x?subject=spam&body=<script>"})");
    ASSERT_TRUE(WaitForDialog());
    EXPECT_NE(engine::NativeDialogs::Top()->message.find("contact support@norrel.example "), std::string::npos);
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case& c : {Case{"a@b.co", true}, Case{"first.last+tag@mail.example.org", true}, Case{"", false},
                          Case{"no-at-sign", false}, Case{"a@b", false}, Case{"a b@c.de", false},
                          Case{"a@b.de?cc=x@y.z", false}, Case{"-flag@x.de\n", false}})
        EXPECT_EQ(VpnCheckerPopups::IsMailAddress(c.text), c.ok) << c.text;
}

TEST_F(VpnGateTest, AGatePopupWaitsForAnInterstitialToClose) {
    ads.showingInterstitial = true;
    Reply(200, R"({"isValidUser": false})");
    Start();
    // The panel goes up while the interstitial is still showing; only the dialog has to wait.
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetPanelState(); }));
    Seconds(2);
    EXPECT_FALSE(engine::NativeDialogs::Top().has_value());
    ads.showingInterstitial = false;
    // 0.4 s falls just short of the 0.5 s delay after the interstitial, so there must be no dialog
    // yet; the wait below covers the rest.
    Seconds(0.4);
    EXPECT_FALSE(engine::NativeDialogs::Top().has_value()) << "0.5 s after the interstitial";
    ASSERT_TRUE(WaitForDialog());
}

TEST_F(VpnGateTest, AResumeWithANewlyStartedVpnForgetsThePassedReplyAndAsksAgain) {
    server.Script("/get/sanityCheck", {{200, R"({"isValidUser": true})"}, {200, R"({"isValidUser": false})"}});
    Start();
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetIsTestPassed(); }));
    // The first resume has to fall within the first 3 s of the run, so a slow start fails here and
    // not in a confusing way further down.
    ASSERT_LT(engine->RealTime(), 3.0);
    Vpn(true);
    // Each change is followed by one frame, so that the engine notices the pause and the resume
    // separately.
    auto pauseAndResume = [this] {
        engine->SetPaused(true);
        engine->Step(0.05);
        engine->SetPaused(false);
        engine->Step(0.05);
    };
    pauseAndResume();
    EXPECT_TRUE(VpnCheckerController::GetIsTestPassed()) << "a resume in the first 3 s does nothing";
    // Takes the run past the 3 s. The result still stands afterwards: the VPN alone, without a
    // resume, does not undo it.
    Seconds(3);
    EXPECT_TRUE(VpnCheckerController::GetIsTestPassed());
    pauseAndResume();
    EXPECT_FALSE(VpnCheckerController::GetIsTestPassed()) << "the reply is forgotten";
    EXPECT_EQ(server.SeenAt("/get/sanityCheck").size(), 1u) << "asked again only after 0.2 s";
    // The second scripted reply refuses the player, and with tun0 up this leads to the VPN
    // warning.
    ASSERT_TRUE(WaitForDialog());
    EXPECT_EQ(engine::NativeDialogs::Top()->title, "Warning");
    EXPECT_EQ(server.SeenAt("/get/sanityCheck").size(), 2u);
    EXPECT_EQ(server.SeenAt("/get/sanityCheck").back().vd, "true");
}

TEST_F(VpnGateTest, AReplyWhileAVpnIsUpIsReportedWithoutTheAppSetId) {
    Vpn(true);
    // The player is valid, so the check passes and yet the event is sent: it depends on the VPN
    // and not on a refusal.
    Reply(200, R"({"isValidUser": true, "isUsingVpn": true, "fraudScore": "HIGH"})");
    identifiers.gaid = "";
    Start();
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetIsTestPassed(); }));
    // Two more frames let the event reach the log before it is read.
    Frames(2, 0.05);
    auto events = AnalyticsEvents("vpn_found");
    ASSERT_EQ(events.size(), 1u);
    const auto& p = events[0]["parameters"];
    // The parameters are text, so the booleans of the reply are compared as "true".
    EXPECT_EQ(p["vd"], "true");
    EXPECT_EQ(p["isValidUser"], "true");
    EXPECT_EQ(p["isUsingVpn"], "true");
    // The reply said "HIGH"; the event carries it in lower case.
    EXPECT_EQ(p["fraudScore"], "high");
    EXPECT_EQ(p["vpn_interface_name"], "tun0");
    EXPECT_EQ(p["user_id"], "player-7");
    // This differs from the request's query, where an empty advertising id leaves no pair at all.
    EXPECT_TRUE(p.contains("gaid")) << "kept, empty, in the event";
    EXPECT_FALSE(p.contains("idfv"));
}
