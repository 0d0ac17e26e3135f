/*
 * Drives region detection over HTTP and checks the GDPR and CCPA flags it leaves in
 * ConsentRequirements, how many requests it makes and that its callback does not repeat. A remote
 * switch picks one of two paths: a single request for both answers, or a GDPR request followed,
 * where still needed, by a California request. When requests fail for good, the law they asked
 * about counts as applying. A test scripts the server, fetches remote configuration, starts a
 * detection and steps the engine until the callback has run.
 */
#include "tests/gates/GatesTestSupport.h"

using namespace gates;
using gatestest::GatesTest;

namespace {

using Reply = gatestest::ScriptedServer::Reply;

class RegionTest : public GatesTest {
protected:
    RegionTest() {
        // The settings are one shared object, so these loopback addresses are undone in the
        // destructor by assigning a default-constructed value. The server member already exists
        // when this body runs, so its address is known.
        UserConsentSettings::i().userApiHost = server.BaseUrl();
        UserConsentSettings::i().ipHandlerUrl = server.BaseUrl() + "/ip-handler";
    }
    ~RegionTest() override { UserConsentSettings::i() = UserConsentSettings{}; }
    // Starts a detection; `done` counts its callbacks.
    void Detect() {
        // The object ends as soon as this helper returns, long before any reply, so the detection
        // goes on without it. The callback holds the fixture, not the object.
        ConsentRequirements detection([this] { ++done; });
    }
    bool WaitDone() {
        // The 40 game seconds leave room for the cases that make 15 attempts before the callback.
        return StepUntil([this] { return done > 0; }, 40);
    }
    std::size_t Hits(const char* path) { return server.SeenAt(path).size(); }

    static constexpr const char* Region = "/orvanta/location/attributes";
    static constexpr const char* Gdpr = "/orvanta/location/gdprState";
    static constexpr const char* California = "/ip-handler";

    gatestest::ScriptedServer server;
    int done = 0;
};

struct CurrentCase {
    const char* name;
    Reply reply;
    bool gdpr, ccpa;
    // Requests expected at the Region path, retries included.
    std::size_t attempts;
};

// A reply that is an object but lacks isUs reads as false for it, as in GdprOnly, while a blank,
// unreadable or non-object body sets both flags. Only the 500 is retried, up to five attempts; the
// 404 is final after one.
const CurrentCase currentCases[] = {
    {"BothAnswers", {200, R"({"useGdpr": false, "isUs": true})"}, false, true, 1},
    {"GdprOnly", {200, R"({"useGdpr": true})"}, true, false, 1},
    {"Neither", {200, R"({"useGdpr": false, "isUs": false})"}, false, false, 1},
    {"BlankBody", {200, "   \n "}, true, true, 1},
    // An unreadable reply counts as a failed request and finishes the detection.
    {"NotJson", {200, "{\"useGdpr\": tru"}, true, true, 1},
    {"NotAnObject", {200, "[true, true]"}, true, true, 1},
    {"ServerError", {500, ""}, true, true, 5},
    {"NotFound", {404, ""}, true, true, 1},
};

class CurrentPathTest : public RegionTest, public ::testing::WithParamInterface<CurrentCase> {};

} // namespace

TEST_P(CurrentPathTest, SetsBothFlagsAndRunsTheCallbackOnce) {
    const CurrentCase& c = GetParam();
    server.Script(Region, {c.reply});
    Remote(R"({"consent_new_region_detection": true})");
    Detect();
    // No frame has been stepped since Detect, so no answer can have been taken in yet.
    EXPECT_FALSE(ConsentRequirements::IsReady());
    ASSERT_TRUE(WaitDone());
    // The extra second gives a repeated callback or a late request the chance to show up in the
    // counts below.
    Seconds(1);
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(ConsentRequirements::IsReady());
    EXPECT_EQ(*ConsentRequirements::IsGdpr(), c.gdpr);
    EXPECT_EQ(*ConsentRequirements::IsCcpa(), c.ccpa);
    auto seen = server.SeenAt(Region);
    EXPECT_EQ(seen.size(), c.attempts);
    // rfind from position 0 is a prefix test: it returns 0 only when the header starts with "Basic
    // ".
    EXPECT_EQ(seen.front().authorization.rfind("Basic ", 0), 0u);
    EXPECT_EQ(Hits(Gdpr) + Hits(California), 0u);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Region, CurrentPathTest, ::testing::ValuesIn(currentCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct OlderCase {
    const char* name;
    // Replies in order, the last one repeating, so a single 500 serves all 15 attempts. An empty
    // deque answers 404.
    std::deque<Reply> gdpr;
    std::deque<Reply> california;
    bool isGdpr, isCcpa;
    std::size_t gdprHits, californiaHits;
};

// GDPR true ends the detection without a California request, but a GDPR failure does not, though
// both leave isGdpr true. In GdprFailsCaliforniaFalse the GDPR path gets 3 x 5 = 15 hits, then
// California is asked once. In CaliforniaNeverAnswers each "{}" arrives with status 200 and uses
// up a whole try, so there are 3 hits, not 15.
const OlderCase olderCases[] = {
    {"GdprTrueAsksNoMore", {{200, R"({"useGdpr": true})"}}, {}, true, false, 1, 0},
    {"GdprFalseCaliforniaTrue",
     {{200, R"({"useGdpr": false})"}},
     {{200, R"({"isCalifornia": true})"}},
     false,
     true,
     1,
     1},
    {"GdprFalseCaliforniaFalse",
     {{200, R"({"useGdpr": false})"}},
     {{200, R"({"isCalifornia": false})"}},
     false,
     false,
     1,
     1},
    // Three tries of five attempts each, then the law applies.
    {"GdprFalseCaliforniaFails", {{200, R"({"useGdpr": false})"}}, {{500, ""}}, false, true, 1, 15},
    {"GdprFailsCaliforniaFalse", {{500, ""}}, {{200, R"({"isCalifornia": false})"}}, true, false, 15, 1},
    // A GDPR reply without the answer fails at once; a California reply without it costs a try.
    {"GdprWithoutAnswer", {{200, R"({"other": 1})"}}, {{200, R"({"isCalifornia": true})"}}, true, true, 1, 1},
    {"CaliforniaWithoutAnswerThenAnswer",
     {{200, R"({"useGdpr": false})"}},
     {{200, "{}"}, {200, R"({"isCalifornia": false})"}},
     false,
     false,
     1,
     2},
    {"CaliforniaNeverAnswers", {{200, R"({"useGdpr": false})"}}, {{200, "{}"}}, false, true, 1, 3},
    {"GdprNotJson", {{200, "useGdpr: yes"}}, {{200, R"({"isCalifornia": false})"}}, true, false, 1, 1},
};

class OlderPathTest : public RegionTest, public ::testing::WithParamInterface<OlderCase> {};

} // namespace

TEST_P(OlderPathTest, FollowsTheOutcomeTable) {
    const OlderCase& c = GetParam();
    server.Script(Gdpr, c.gdpr);
    server.Script(California, c.california);
    Remote(R"({"consent_new_region_detection": false})");
    Detect();
    ASSERT_TRUE(WaitDone());
    Seconds(2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(*ConsentRequirements::IsGdpr(), c.isGdpr);
    EXPECT_EQ(*ConsentRequirements::IsCcpa(), c.isCcpa);
    EXPECT_EQ(Hits(Gdpr), c.gdprHits);
    EXPECT_EQ(Hits(California), c.californiaHits);
    EXPECT_EQ(Hits(Region), 0u);
    // front() needs at least one record, so the check is skipped where California was not asked.
    if (c.californiaHits) {
        EXPECT_EQ(server.SeenAt(California).front().authorization, "") << "no credentials";
    }
}

INSTANTIATE_TEST_SUITE_P(Region, OlderPathTest, ::testing::ValuesIn(olderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionTest, AFailedRemoteFetchDoesNotHoldTheDetection) {
    // California needs no script, because a GDPR answer of true ends the detection.
    server.Script(Gdpr, {{200, R"({"useGdpr": true})"}});
    RemoteFails();
    Detect();
    ASSERT_TRUE(WaitDone()) << "the cached or default values decide the path";
    EXPECT_FALSE(kit::FirebaseRemoteConfigController::IsUpdated());
    EXPECT_EQ(Hits(Gdpr), 1u) << "the default is the older path";
    EXPECT_TRUE(*ConsentRequirements::IsGdpr());
}

TEST_F(RegionTest, WhileOfflineNoRequestIsMadeAndTheDetectionGoesOnOnceOnline) {
    server.Script(Gdpr, {{200, R"({"useGdpr": false})"}});
    server.Script(California, {{200, R"({"isCalifornia": true})"}});
    Remote("{}");
    // Set after Remote, so the configuration is already there and only reachability holds the
    // detection back.
    engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    Detect();
    Seconds(12);
    EXPECT_EQ(Hits(Gdpr) + Hits(California), 0u);
    EXPECT_EQ(done, 0);
    engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(WaitDone());
    EXPECT_FALSE(*ConsentRequirements::IsGdpr());
    EXPECT_TRUE(*ConsentRequirements::IsCcpa());
}

TEST_F(RegionTest, TheForcedAnswersOfTheSettingsWorkInDebugBuildsOnly) {
    // The server's answers are the opposite of the forced ones, so the flags show which source was
    // used.
    server.Script(Gdpr, {{200, R"({"useGdpr": true})"}});
    server.Script(California, {{200, R"({"isCalifornia": false})"}});
    UserConsentSettings::i().isForceGdprSet = true;
    UserConsentSettings::i().isForceGdprValue = false;
    UserConsentSettings::i().isForceCaliforniaSet = true;
    UserConsentSettings::i().isForceCaliforniaValue = true;
    Remote("{}");
    Detect();
    ASSERT_TRUE(WaitDone());
    if (ConsentRequirements::DebugOverridesAllowed) {
        EXPECT_EQ(Hits(Gdpr) + Hits(California), 0u);
        EXPECT_FALSE(*ConsentRequirements::IsGdpr());
        EXPECT_TRUE(*ConsentRequirements::IsCcpa());
    } else {
        EXPECT_EQ(Hits(Gdpr), 1u);
        EXPECT_TRUE(*ConsentRequirements::IsGdpr());
        EXPECT_FALSE(*ConsentRequirements::IsCcpa());
    }
}

TEST_F(RegionTest, ASecondDetectionMakesTheRegionUnknownAgainUntilItAnswers) {
    server.Script(Region, {{200, R"({"useGdpr": false, "isUs": false})"}});
    Remote(R"({"consent_new_region_detection": true})");
    Detect();
    ASSERT_TRUE(WaitDone());
    ASSERT_TRUE(ConsentRequirements::IsReady());
    Detect();
    // Starting again clears the earlier flags at once, so code that reads them must check IsReady
    // first.
    EXPECT_FALSE(ConsentRequirements::IsReady());
    // done is not reset between detections, so the second answer shows as 2; WaitDone would return
    // at once on the first.
    ASSERT_TRUE(StepUntil([this] { return done == 2; }));
    EXPECT_TRUE(ConsentRequirements::IsReady());
}
