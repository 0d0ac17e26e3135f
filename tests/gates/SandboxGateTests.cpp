// The gates against the platform sandbox on the loopback, as a development run uses them.

#include "tests/gates/GatesTestSupport.h"
#include "tests/support/SandboxHarness.h"

#include "gates/VpnCheckerController.h"
#include "kit/popups/NativePopupsController.h"

using namespace gates;
using gatestest::GatesTest;

namespace {

// Runs the gates against an in-process sandbox, whose answers follow from its switches and its
// list of faults, not from replies scripted per request. Each test has its own sandbox, and the
// destructor puts the shared settings back to their defaults.
class SandboxGateTest : public GatesTest {
protected:
    SandboxGateTest() {
        UserConsentSettings::i().userApiHost = sandbox.BaseUrl();
        UserConsentSettings::i().ipHandlerUrl = sandbox.BaseUrl() + "/ip-handler";
    }
    ~SandboxGateTest() override { UserConsentSettings::i() = UserConsentSettings{}; }
    // An UPDATE touches only rows that exist, so an unknown name changes nothing here, and the
    // reading overload reports it as false.
    void Switch(const std::string& name, bool value) {
        sandbox->Db().Exec("UPDATE gate_switches SET value = ? WHERE name = ?", {std::int64_t{value ? 1 : 0}, name});
    }
    bool Switch(const std::string& name) {
        return sandbox->Db().QueryInt("SELECT value FROM gate_switches WHERE name = ?", {name}).value_or(0) != 0;
    }
    // The path is written without a leading slash, unlike the paths scripted on the loopback
    // server.
    void Fail(const std::string& path, const std::string& kind, int status = 500) {
        sandbox->GetFaults().Add({path, kind, status, 0});
    }
    // A detection on the path chosen by the remote switch; true once it answered.
    bool Detect(bool newDetection) {
        // Assembles one JSON object by hand; the last raw string ends with the quote that opens
        // the address, and the final piece closes both. Each call fetches a new remote
        // configuration, so one test can switch between the paths.
        Remote(std::string(R"({"consent_new_region_detection": )") + (newDetection ? "true" : "false") +
               R"(, "tx_api_base_url": ")" + sandbox.BaseUrl() + "\"}");
        // The callback refers to this local counter, so the wait takes place here, before the
        // function returns.
        int done = 0;
        ConsentRequirements detection([&done] { ++done; });
        return StepUntil([&done] { return done > 0; }, 40);
    }
    // Remote must have been called before, since the gate reads the API address from it. The flags
    // are set by hand in place of a detection: false for both puts the player outside both laws,
    // and AskConsent can then settle the consent that the checker, started last, waits for.
    void StartGate() {
        ASSERT_TRUE(kit::NativePopupsController::InitializeService());
        ASSERT_TRUE(UserConsentController::InitializeService());
        Frames(1, 0.05);
        ConsentRequirements::SetFlags(false, false);
        UserConsentController::AskConsent();
        ASSERT_TRUE(VpnCheckerController::InitializeService());
    }

    sandboxtest::InProcessSandbox sandbox;
};

} // namespace

TEST_F(SandboxGateTest, RegionSwitchesReachBothDetectionPaths) {
    // The fixture's constructor has already used the sandbox's address, so a sandbox that did not
    // start has to end the test here.
    ASSERT_TRUE(sandbox.Started());
    struct Case {
        bool gdpr, us, newDetection;
        bool isGdpr, isCcpa;
    };
    // Columns are the gdpr and us switches, the newer path, then the expected GDPR and CCPA flags.
    // In the fourth row both switches are on, but the older path stops at GDPR true and does not
    // ask about California, so CCPA stays false.
    const Case cases[] = {
        {false, false, true, false, false}, {true, false, true, true, false},  {false, true, true, false, true},
        {true, true, false, true, false},   {false, true, false, false, true}, {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gdpr " << c.gdpr << " us " << c.us << " new " << c.newDetection);
        Switch("gdpr", c.gdpr);
        Switch("us", c.us);
        ASSERT_TRUE(Detect(c.newDetection));
        EXPECT_EQ(*ConsentRequirements::IsGdpr(), c.isGdpr);
        EXPECT_EQ(*ConsentRequirements::IsCcpa(), c.isCcpa);
    }
}

TEST_F(SandboxGateTest, FailingAndMalformedRegionRepliesCountAsBothLaws) {
    ASSERT_TRUE(sandbox.Started());
    for (const char* kind : {"malformed", "status"}) {
        SCOPED_TRACE(kind);
        // Without this the malformed fault of the first round would still be listed when the
        // status fault is tried.
        sandbox->GetFaults().Clear();
        Fail("orvanta/location/attributes", kind);
        // The newer path is needed here, because the fault is set on the address that only this
        // path asks.
        ASSERT_TRUE(Detect(true));
        EXPECT_TRUE(*ConsentRequirements::IsGdpr());
        EXPECT_TRUE(*ConsentRequirements::IsCcpa());
    }
}

TEST_F(SandboxGateTest, AValidPlayerPassesTheSanityCheck) {
    ASSERT_TRUE(sandbox.Started());
    Remote(R"({"tx_api_base_url": ")" + sandbox.BaseUrl() + "\"}");
    StartGate();
    // The fixture reports no network interfaces, so nothing looks like a VPN, although the sandbox
    // blocks VPNs unless told otherwise.
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetIsTestPassed(); }));
    EXPECT_FALSE(engine::NativeDialogs::Top().has_value());
}

TEST_F(SandboxGateTest, AnInvalidUserGetsTheBlockingPanelAndTheAccountPopup) {
    ASSERT_TRUE(sandbox.Started());
    // Switched before the gate starts, so that its first check already gets the refusal.
    Switch("validUser", false);
    Remote(R"({"tx_api_base_url": ")" + sandbox.BaseUrl() + "\"}");
    StartGate();
    ASSERT_TRUE(StepUntil([] { return engine::NativeDialogs::Top().has_value(); }));
    // The order of the labels matters: Press takes the button's index, so 0 is "Contact support"
    // and 1 is "Quit".
    EXPECT_EQ(engine::NativeDialogs::Top()->buttonLabels, (std::vector<std::string>{"Contact support", "Quit"}));
    EXPECT_TRUE(VpnCheckerController::GetPanelState());
    // The panel's state is set at once, but its view needs some frames to reach full opacity.
    Seconds(1);
    EXPECT_TRUE(VpnCheckerController::Instance()->vpnCheckerPanel()->IsShown());
    EXPECT_NEAR(VpnCheckerController::Instance()->vpnCheckerPanel()->Alpha(), 1.0f, 1e-6);

    // The player is made valid on the server; after "Contact support" a tap on the panel asks again.
    Switch("validUser", true);
    engine::NativeDialogs::Press(engine::NativeDialogs::Top()->id, 0);
    VpnCheckerController::Instance()->TryAgainClick();
    ASSERT_TRUE(StepUntil([] { return VpnCheckerController::GetIsTestPassed(); }));
    // Gives the panel the frames it needs to go away after the test has passed.
    Seconds(1);
    EXPECT_FALSE(VpnCheckerController::Instance()->vpnCheckerPanel()->IsShown());
}

TEST_F(SandboxGateTest, AMalformedSanityReplyShowsTheConnectionPopup) {
    ASSERT_TRUE(sandbox.Started());
    Fail("get/sanityCheck", "malformed");
    Remote(R"({"tx_api_base_url": ")" + sandbox.BaseUrl() + "\"}");
    StartGate();
    ASSERT_TRUE(StepUntil([] { return engine::NativeDialogs::Top().has_value(); }));
    EXPECT_EQ(engine::NativeDialogs::Top()->message, "Please check your internet connection and try again");
    // An unreadable reply is treated as a connection problem and not as a refused player, so the
    // blocking panel stays off.
    EXPECT_FALSE(VpnCheckerController::GetPanelState());
}

TEST_F(SandboxGateTest, AVpnMakesThePlayerInvalidWhileTheSandboxBlocksVpns) {
    ASSERT_TRUE(sandbox.Started());
    // Set before the gate starts, because the state of the VPN goes out with the check. The
    // validUser switch is left alone, so the refusal comes from the VPN only. The interface is up,
    // has a VPN name and an IPv4 address, all of which the detector asks for.
    engine::NetworkInterfaces::SetOverride(
        std::vector<engine::NetworkInterfaceInfo>{{"tun0", true, {{engine::AddressFamily::IPv4, "10.8.0.2"}}}});
    Remote(R"({"tx_api_base_url": ")" + sandbox.BaseUrl() + "\"}");
    StartGate();
    ASSERT_TRUE(StepUntil([] { return engine::NativeDialogs::Top().has_value(); }));
    EXPECT_EQ(engine::NativeDialogs::Top()->title, "Warning");
    EXPECT_TRUE(VpnCheckerController::GetPanelState());
}

TEST_F(SandboxGateTest, TheSwitchesAreReadAndSetThroughTheAdminRoute) {
    ASSERT_TRUE(sandbox.Started());
    httplib::Client client("127.0.0.1", sandbox->Port());
    const auto& c = sandbox->GetCredentials();
    client.set_basic_auth(c.user, c.password);
    // Names only two of the four switches. The reading below shows that the others keep their
    // values: us false and blockVpn true.
    auto set = client.Post("/_admin/gates", R"({"gdpr": true, "validUser": false})", "application/json");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    auto read = client.Get("/_admin/gates");
    ASSERT_TRUE(read);
    EXPECT_EQ(nlohmann::json::parse(read->body),
              (nlohmann::json{{"gdpr", true}, {"us", false}, {"validUser", false}, {"blockVpn", true}}));
    // One body for each kind of refusal: an unknown switch, a value that is not a boolean, and
    // JSON that is not an object.
    for (const char* bad : {R"({"admin": true})", R"({"gdpr": 1})", "[]"}) {
        auto refused = client.Post("/_admin/gates", bad, "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << bad;
    }
    // A second client is needed, because the first one sends its credentials with every request.
    httplib::Client anonymous("127.0.0.1", sandbox->Port());
    auto unauthorised = anonymous.Post("/_admin/gates", R"({"gdpr": false})", "application/json");
    ASSERT_TRUE(unauthorised);
    EXPECT_EQ(unauthorised->status, 401);
    // The first request set gdpr to true and the anonymous one asked for false, so true proves
    // that the refused request wrote nothing.
    EXPECT_TRUE(Switch("gdpr")) << "unchanged";
}
