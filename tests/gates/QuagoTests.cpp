#include "tests/gates/GatesTestSupport.h"

#include "gates/QuagoController.h"
#include "sdk/fraud/StandIn.h"

using namespace gates;
using gatestest::GatesTest;

namespace {

class FakeStatus : public IPlatformStatus {
public:
    bool HasStatusSummary() const override { return hasSummary; }
    std::string UserId() const override { return userId; }
    bool hasSummary = false;
    std::string userId;
};

class QuagoTest : public GatesTest {
protected:
    sdk::fraud::StandIn& Start(const std::string& remote) {
        // The reference is taken before the move, because the unique_ptr is empty once Install has
        // the object.
        auto sdk = std::make_unique<sdk::fraud::StandIn>();
        auto& ref = *sdk;
        behaviour::BehaviourSdk::Install(std::move(sdk));
        Remote(remote);
        EXPECT_TRUE(QuagoController::InitializeService());
        Frames(3, 0.05);
        return ref;
    }
    ~QuagoTest() override { behaviour::BehaviourSdk::Install(nullptr); }
    FakeStatus status;
};

} // namespace

TEST_F(QuagoTest, SwitchedOffNothingStarts) {
    auto& sdk = Start(R"({"quago_enabled": false})");
    EXPECT_FALSE(sdk.GetRecord().initialized);
    EXPECT_FALSE(sdk.GetRecord().tracking);
    // Tracking an event while switched off is allowed and leaves nothing recorded.
    QuagoController::Instance()->TrackEvent("k", "v");
    EXPECT_TRUE(sdk.GetRecord().keyValues.empty());
}

TEST_F(QuagoTest, TrackingBeginsAtOnceAndTheUserIdFollowsTheFirstStatusAttempt) {
    struct Case {
        const char* name;
        std::string userId;
    };
    for (const Case& c : {Case{"with a user id", "player-42"}, Case{"without one", ""}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one test body, so this state is reset by hand; otherwise the second
        // would begin with the summary already present.
        kit::AppInit::Reset();
        GateLinks::SetPlatformStatus(nullptr);
        status = FakeStatus{};
        auto& sdk = Start(R"({"quago_enabled": true, "quago_app_token": "tok-secret"})");
        EXPECT_TRUE(sdk.GetRecord().initialized);
        EXPECT_TRUE(sdk.GetRecord().hasToken);
        EXPECT_EQ(sdk.GetRecord().flavour, behaviour::Flavour::Production);
        EXPECT_TRUE(sdk.GetRecord().tracking) << "before any user id";
        GateLinks::SetPlatformStatus(&status);
        Frames(3, 0.05);
        EXPECT_EQ(sdk.GetRecord().userId, "") << "the status attempt has not completed";
        // The id is filled in before the flag that marks the summary as there, so no frame sees a
        // summary with a stale id.
        status.userId = c.userId;
        status.hasSummary = true;
        Frames(2, 0.05);
        EXPECT_EQ(sdk.GetRecord().userId, c.userId);
        QuagoController::Instance()->TrackEvent("level", "3");
        ASSERT_EQ(sdk.GetRecord().keyValues.size(), 1u);
    }
}
