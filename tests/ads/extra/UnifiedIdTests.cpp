// The UID2 token against the sandbox's identity routes, with the wall clock stepped by hand.

#include "tests/ads/extra/IdentityRun.h"

#include "ads/UnifiedIdController.h"

namespace {

using ads::UnifiedIdController;
using identitytest::IdentityRun;

class UnifiedId : public IdentityRun {
protected:
    // Switched off means that the key is left out of the configuration, not that it is false, so
    // this also covers the default. InitializeService must succeed either way.
    void Start(bool enabled = true) {
        StartRun(enabled ? R"(, "unified_id_enabled": true)" : "");
        ASSERT_TRUE(UnifiedIdController::InitializeService());
    }
    UnifiedIdController& Controller() { return *UnifiedIdController::Instance(); }
    // The newest token of this kind as the sandbox recorded it, or an empty string if there is
    // none. Comparing with it shows that the app hands on the very token that was issued.
    std::string LastToken(const std::string& kind) {
        return server->Db()
            .QueryText("SELECT token FROM identity_tokens WHERE kind = ? ORDER BY id DESC LIMIT 1", {kind})
            .value_or("");
    }
    std::string Handed() { return max->ExtraParameter(UnifiedIdController::EXTRA_PARAMETER); }
};

TEST_F(UnifiedId, TheTokenIsHandedOnAndRefreshedOrReplacedOnceExpired) {
    Setting("uid2_enabled", "1");
    // The identity lasts 3600 s and may be refreshed until 86400 s; the clock's jumps below are
    // chosen around these two limits.
    Setting("uid2_identity_seconds", "3600");
    Setting("uid2_refresh_seconds", "86400");
    Start();
    ASSERT_TRUE(StepUntil([&] { return Controller().HasToken(); }));
    const std::string first = LastToken("token");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Handed(), first);
    EXPECT_EQ(mobileFuse->extendedIds["uidapi.com"], first);
    EXPECT_EQ(inMobi->unifiedIds, (std::map<std::string, std::string>{{"uidapi.com", first}}));

    // Not expired yet: the checks every 5 s send nothing.
    engine::WallClock::Advance(std::chrono::seconds(3500));
    // 11 s of frames are long enough for two checks, while the wall clock stays where Advance put
    // it, 100 s short of the expiry.
    Seconds(11);
    // The one request is the first token's.
    EXPECT_EQ(Requests("unifiedid/refresh") + Requests("unifiedid/token"), 1);

    // Past the identity's lifetime, within the refresh window: a refresh.
    engine::WallClock::Advance(std::chrono::seconds(101));
    // 3500 + 101 = 3601 s, just past the lifetime. A request may be counted while its reply is
    // still under way, hence the second condition.
    ASSERT_TRUE(StepUntil([&] { return Requests("unifiedid/refresh") == 1 && !Controller().IsUpdateInProgress(); }));
    const std::string refreshed = LastToken("refresh");
    EXPECT_NE(refreshed, first);
    EXPECT_EQ(Handed(), refreshed);
    // The refreshed token restarts the count.
    Seconds(11);
    // Were the old expiry still in force, these checks would have sent another refresh.
    EXPECT_EQ(Requests("unifiedid/refresh"), 1);

    // Past the refresh window as well: a new token.
    engine::WallClock::Advance(std::chrono::seconds(86401));
    // One second past the refresh window, counted from the refreshed token; the first token
    // request makes this the second.
    ASSERT_TRUE(StepUntil([&] { return Requests("unifiedid/token") == 2 && !Controller().IsUpdateInProgress(); }));
    // Beyond the window a new token is asked for directly, without trying a refresh first.
    EXPECT_EQ(Requests("unifiedid/refresh"), 1);
    EXPECT_EQ(Handed(), LastToken("token"));

    // No token ever reaches the log.
    for (const auto& line : Log()) {
        EXPECT_EQ(line.find(first), std::string::npos) << line;
        EXPECT_EQ(line.find(refreshed), std::string::npos) << line;
    }
}

TEST_F(UnifiedId, TheTokenGoesOnlyWhereConsentAllowsAndIsTakenBackWhenItIsWithdrawn) {
    Setting("uid2_enabled", "1");
    consent.All(false);
    consent.Install();
    Start();
    // The token is fetched although every vendor refuses: consent decides where it goes, not
    // whether it is asked for.
    ASSERT_TRUE(StepUntil([&] { return Controller().HasToken(); }));
    const std::string token = LastToken("token");
    EXPECT_EQ(Handed(), "");
    // The index operator gives an empty string for a missing key, so an id never handed and one
    // taken back look the same here.
    EXPECT_EQ(mobileFuse->extendedIds["uidapi.com"], "");
    EXPECT_TRUE(inMobi->unifiedIds.empty());

    // The rows run in order over one token, so each also tests the change from the row before: the
    // third takes back what the second gave to InMobi.
    struct Case {
        const char* name;
        bool ads, inMobi, mobileFuse;
    } cases[] = {
        {"InMobi only", false, true, false},
        {"all three", true, true, true},
        {"mediation and MobileFuse, InMobi withdrawn", true, false, true},
        {"all withdrawn", false, false, false},
    };
    for (const Case& c : cases) {
        consent.ads = c.ads;
        consent.inMobi = c.inMobi;
        consent.mobileFuse = c.mobileFuse;
        consent.changed.Raise();
        EXPECT_EQ(Handed(), c.ads ? token : "") << c.name;
        EXPECT_EQ(mobileFuse->extendedIds["uidapi.com"], c.mobileFuse ? token : "") << c.name;
        // For InMobi the entry itself must be gone, where the other two SDKs are checked for an
        // empty value.
        EXPECT_EQ(inMobi->unifiedIds.count("uidapi.com"), c.inMobi ? 1u : 0u) << c.name;
    }
}

TEST_F(UnifiedId, NothingIsAskedWhenSwitchedOffOrRefusedAndBadStampsNeverExpire) {
    Setting("uid2_enabled", "1");
    Start(false);
    // Longer than two of the 5 s checks, so a service that had started would have shown itself.
    Seconds(12);
    EXPECT_EQ(Requests("unifiedid/status"), 0);
    EXPECT_FALSE(Controller().IsInitialized());

    // The platform says no: the status is raised, and no token asked for.
    Setting("uid2_enabled", "0");
    Start();
    std::optional<bool> status;
    Controller().OnStatusChanged.Add([&](bool use) { status = use; });
    ASSERT_TRUE(StepUntil([&] { return status.has_value(); }));
    EXPECT_FALSE(*status);
    // Covers at least one more check after the refusal.
    Seconds(6);
    EXPECT_EQ(Requests("unifiedid/token"), 0);

    // Time stamps that do not parse: the token never counts as expired.
    server->Db().Exec("DELETE FROM requests");
    Setting("uid2_enabled", "1");
    server->GetFaults().Add({"unifiedid/token", "identity-bad-stamps", 0, 1});
    Start();
    ASSERT_TRUE(StepUntil([&] { return Controller().HasToken(); }));
    engine::WallClock::Advance(std::chrono::hours(24 * 40));
    Seconds(11);
    EXPECT_EQ(Requests("unifiedid/token"), 1);
    EXPECT_EQ(Requests("unifiedid/refresh"), 0);
    // The log line shows that the checks did run, so the missing refresh is not the silence of an
    // idle controller.
    EXPECT_TRUE(Logged("[UnifiedIdController] [IsTokenExpired] Failed to parse time stamps"));

    // At most one request under way.
    Controller().UpdateToken();
    // UpdateToken has its request under way, so this call only logs and returns. The token count
    // therefore goes from 1 to 2 while the refresh count stays 0.
    Controller().RefreshToken();
    EXPECT_TRUE(Logged("[UnifiedIdController] [RefreshToken] Update is already in progress"));
    ASSERT_TRUE(StepUntil([&] { return !Controller().IsUpdateInProgress(); }));
    EXPECT_EQ(Requests("unifiedid/token"), 2);
    EXPECT_EQ(Requests("unifiedid/refresh"), 0);
}

TEST_F(UnifiedId, AFailedTokenRequestKeepsTheTokenAndIsRetriedWhileExpired) {
    Setting("uid2_enabled", "1");
    // A lifetime of 60 s and a window of 120 s: the jump of 61 s below lands between them, where a
    // refresh is due and not a new token.
    Setting("uid2_identity_seconds", "60");
    Setting("uid2_refresh_seconds", "120");
    Start();
    ASSERT_TRUE(StepUntil([&] { return Controller().HasToken(); }));
    const std::string token = Handed();
    // Makes the first refresh fail with a 503; the one after it succeeds.
    server->GetFaults().Add({"unifiedid/refresh", "status", 503, 1});
    engine::WallClock::Advance(std::chrono::seconds(61));
    ASSERT_TRUE(StepUntil([&] { return Requests("unifiedid/refresh") == 1 && !Controller().IsUpdateInProgress(); }));
    // The expired token stays handed out until a newer one replaces it.
    EXPECT_EQ(Handed(), token);
    EXPECT_TRUE(Logged("[UnifiedIdController] [OnTokenRefreshError] "));
    // The clock need not move again: the token is still expired, so a later check repeats the
    // request by itself.
    ASSERT_TRUE(StepUntil([&] { return Requests("unifiedid/refresh") == 2 && !Controller().IsUpdateInProgress(); }));
    EXPECT_NE(Handed(), token);
}

// App-open ads need a highly trusted player: the sandbox marks one only when switched so.
TEST_F(UnifiedId, TheSandboxMarksThePlayerHighlyTrustedOnlyWhenSwitched) {
    // The setting is written before each start, so that run's status reply carries it. The
    // identity service stays switched off, as only the platform's status matters here.
    for (bool trusted : {false, true}) {
        Setting("highly_trusted", trusted ? "1" : "0");
        Start(false);
        ASSERT_TRUE(StepUntil([&] { return Api().IsStatusComplete(); }));
        EXPECT_EQ(Api().IsHighlyTrustedUser(), trusted);
    }
}

} // namespace
