/*
 * Checks how ad callbacks become analytics events for impressions, clicks and the later storage
 * report. The reporter queues its work for the main thread, so a test calls Run to drain the queue
 * before it looks at the recorded events. The fixture supplies the switches, the storage answers
 * and the recorder through hooks that read its fields at call time, so a test may change them
 * after Make. Ad loads matter as well as payments and clicks, because the impression id comes from
 * the load.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "ads/AdNetworksSendStats.h"
#include "kit/startup/MainThreadDispatcher.h"
#include "tests/kit/SpineTestSupport.h"

namespace {

using sdk::firebase::Parameter;
using sdk::firebase::ParameterValue;

// Copy of one LogEvent call, with the calling thread kept so that a test can prove where the
// report was made.
struct LoggedEvent {
    std::string name;
    std::vector<Parameter> parameters;
    std::thread::id thread;

    bool Has(const std::string& key) const {
        for (const auto& p : parameters)
            if (p.name == key) return true;
        return false;
    }
    // A missing key marks the test as failed but lets it run on with an empty string. Text copes
    // with that, while std::get for a number then throws std::bad_variant_access.
    ParameterValue Value(const std::string& key) const {
        for (const auto& p : parameters)
            if (p.name == key) return p.value;
        ADD_FAILURE() << "no parameter " << key << " in " << name;
        return std::string();
    }
    std::string Text(const std::string& key) const { return std::get<std::string>(Value(key)); }
};

class RecordingAnalytics final : public sdk::firebase::IAnalytics {
public:
    // Appends without a lock, so calls must not overlap; the reporter meets this by logging from
    // the drained queue.
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        events.push_back({name, parameters, std::this_thread::get_id()});
    }
    void SetUserProperty(const std::string&, const std::string&) override {}
    void SetUserId(const std::string&) override {}
    // Returns copies in order of arrival, so a result kept across a later Run neither changes nor
    // dangles.
    std::vector<LoggedEvent> Named(const std::string& name) const {
        std::vector<LoggedEvent> out;
        for (const auto& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    std::vector<LoggedEvent> events;
};

// Two calls give equal ads, so a load and a payment built separately are taken for the same ad.
// Another creative makes it an ad the reporter has not seen load.
ads::ReportedAd Inter(std::string creative = "cr1") {
    ads::ReportedAd ad;
    ad.adUnitIdentifier = "unit-inter";
    ad.adFormat = "INTER";
    ad.networkName = "AppLovin";
    ad.networkPlacement = "np";
    ad.placement = "pl";
    ad.creativeIdentifier = std::move(creative);
    ad.revenue = 0.0025;
    ad.revenuePrecision = "exact";
    return ad;
}

class AdReportsTest : public kittest::SpineTest {
protected:
    // The delay is the wait in seconds before the post-impression report, and a negative one turns
    // that report off. Tests set the storage answers afterwards, since the hook looks at them when
    // it is queried.
    void Make(int delay, bool storageCheck) {
        ads::AdNetworksSendStats::Hooks hooks;
        hooks.isSendImpressionEvent = [this] { return sendImpressions; };
        hooks.isSendClickEvent = [this] { return sendClicks; };
        hooks.storage = [this](kit::StorageChecker::StorageInfo& info) {
            // Counted before the answer is looked up, so failed queries are included.
            ++storageQueries;
            // An empty list stands for a failing query; otherwise the answers are used up from the
            // front, one per query.
            if (storageAnswers.empty()) return false;
            const std::int64_t mb = storageAnswers.front();
            storageAnswers.erase(storageAnswers.begin());
            // Answers are given in megabytes: 2048 becomes 2147483648 bytes, and the event is
            // expected to say 2048 again. The 64-bit type matters, as that product does not fit a
            // 32-bit int.
            info = kit::StorageChecker::StorageInfo(mb * 1048576, 1LL << 40);
            return true;
        };
        // The written return type hands out the fixture's own recorder; a deduced one would be a
        // copy.
        hooks.analytics = [this]() -> sdk::firebase::IAnalytics& { return analytics; };
        stats = std::make_unique<ads::AdNetworksSendStats>(delay, storageCheck, hooks);
    }
    // Frames of `dt` game seconds with the main-thread queue drained in each, as the app does.
    void Run(double seconds, double dt = 0.5) {
        for (double t = 0; t < seconds; t += dt) {
            kit::MainThreadDispatcher::Drain();
            engine->Step(dt);
        }
        // Delivers what the last step queued. Run(0) skips the loop, so this is its single drain
        // and no game time passes.
        kit::MainThreadDispatcher::Drain();
    }

    // Declared before stats and therefore destroyed after it, as the reporter's hook refers to it.
    RecordingAnalytics analytics;
    std::unique_ptr<ads::AdNetworksSendStats> stats;
    bool sendImpressions = true;
    bool sendClicks = true;
    int storageQueries = 0;
    std::vector<std::int64_t> storageAnswers;
};

TEST(ImpressionIdTest, IsKeyThenThirtyTwoHexDigitsCutToOneHundredCharacters) {
    const std::string id = ads::AdsStatsCalculator::BuildImpressionId("unit", "creative");
    ASSERT_EQ(id.size(), std::string("unit_creative_").size() + 32);
    EXPECT_EQ(id.rfind("unit_creative_", 0), 0u);
    // The prefix "unit_creative_" is 14 characters long, so the hex digits start at index 14 and
    // the whole id has 46.
    EXPECT_EQ(id.substr(14).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(id, ads::AdsStatsCalculator::BuildImpressionId("unit", "creative")) << "a new id per ad";

    const std::string unit(60, 'u'), creative(30, 'c');
    const std::string longId = ads::AdsStatsCalculator::BuildImpressionId(unit, creative);
    EXPECT_EQ(longId.size(), 100u);
    // 60 + 1 + 30 + 1 characters make a prefix of 92. With 32 digits the id would be 124 long, so
    // the cut at 100 leaves 8 of them.
    EXPECT_EQ(longId.substr(0, 92), unit + "_" + creative + "_");
}

TEST(AdFormatTest, RewardedBeforeInterBeforeBanner) {
    using ads::AdUnitType;
    // REWARDED_INTER contains both words and has to come out as rewarded, which is why the order
    // of the checks matters. Formats that match none of them, the empty one included, give none.
    const std::pair<const char*, AdUnitType> cases[] = {
        {"REWARDED", AdUnitType::rewarded_video},
        {"REWARDED_INTER", AdUnitType::rewarded_video},
        {"INTER", AdUnitType::interstitial},
        {"BANNER", AdUnitType::banner},
        {"MREC", AdUnitType::none},
        {"", AdUnitType::none},
    };
    for (const auto& [format, type] : cases)
        EXPECT_EQ(ads::AdNetworksSendStats::GetAdTypeByFormat(format), type) << format;
}

TEST_F(AdReportsTest, PaidImpressionReachesAnalyticsOnTheMainThreadWithItsData) {
    Make(30, false);
    stats->UpdateUserInfo(ads::UserInfo{"u-42", "", "vendor-id", true});
    stats->OnAdLoaded(Inter());
    std::thread sdkThread([&] { stats->OnAdRevenuePaid(Inter()); });
    // Joining first means the report is already queued when the list is checked, so an empty list
    // proves it was held back and not merely late.
    sdkThread.join();
    EXPECT_TRUE(analytics.events.empty()) << "nothing is reported on the SDK's thread";
    Run(0);
    ASSERT_EQ(analytics.events.size(), 1u);
    const LoggedEvent& e = analytics.events[0];
    EXPECT_EQ(e.name, "ad_impression");
    EXPECT_EQ(e.thread, std::this_thread::get_id());
    std::vector<std::string> names;
    for (const auto& p : e.parameters) names.push_back(p.name);
    // Compares the whole ordered list, so an added, missing or moved parameter fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value",
                                               "currency", "precision", "NetworkPlacement", "Placement",
                                               "CreativeIdentifier", "user_id", "idfv", "isHT", "tx_impression_id"}))
        << "an empty advertising id is left out, isHT is not";
    EXPECT_EQ(e.Text("ad_unit_name"), "unit-inter");
    EXPECT_EQ(e.Text("ad_source"), "AppLovin");
    EXPECT_DOUBLE_EQ(std::get<double>(e.Value("value")), 0.0025);
    EXPECT_EQ(e.Text("isHT"), "True");
    EXPECT_EQ(e.Text("tx_impression_id").rfind("unit-inter_cr1_", 0), 0u);
    EXPECT_NE(stats->StatsReport().find("INTER show count: 1"), std::string::npos);
}

TEST_F(AdReportsTest, WithoutUserInfoNoIdentifiersAndUnknownAdsGetAnEmptyId) {
    Make(30, false);
    stats->OnAdRevenuePaid(Inter("never-loaded"));
    Run(0);
    ASSERT_EQ(analytics.events.size(), 1u);
    for (const char* key : {"user_id", "idfv", "idfa", "isHT", "CalledFrom", "free_space"})
        EXPECT_FALSE(analytics.events[0].Has(key)) << key;
    // The id parameter is still sent, with empty text, while the keys in the loop above are absent
    // altogether.
    EXPECT_EQ(analytics.events[0].Text("tx_impression_id"), "");
}

TEST_F(AdReportsTest, ASecondLoadOfTheSameCreativeTakesANewImpressionId) {
    Make(30, false);
    stats->OnAdLoaded(Inter());
    stats->OnAdRevenuePaid(Inter());
    // Sends the first report before the creative is loaded again, so the two payments belong to
    // different loads.
    Run(0);
    stats->OnAdLoaded(Inter());
    stats->OnAdRevenuePaid(Inter());
    Run(0);
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_NE(analytics.events[0].Text("tx_impression_id"), analytics.events[1].Text("tx_impression_id"));
}

TEST_F(AdReportsTest, SwitchesOffSendNothingAndCountNoClick) {
    Make(30, false);
    // Works after Make because the hooks read these flags through the fixture.
    sendImpressions = false;
    sendClicks = false;
    stats->OnAdLoaded(Inter());
    stats->OnAdRevenuePaid(Inter());
    stats->OnAdClicked(Inter());
    Run(2);
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_EQ(stats->StatsReport().find("click count: 1"), std::string::npos);
}

TEST_F(AdReportsTest, CalledFromIsTakenOncePerFormat) {
    Make(30, false);
    stats->SetMessageImpression(ads::AdUnitType::interstitial, "level_end");
    stats->OnAdLoaded(Inter());
    stats->OnAdRevenuePaid(Inter());
    stats->OnAdRevenuePaid(Inter());
    Run(0);
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[0].Text("CalledFrom"), "level_end");
    // The key remains with empty text; when no text was ever set, as in the test without user
    // info, it is absent.
    EXPECT_EQ(analytics.events[1].Text("CalledFrom"), "") << "the text is reset once taken";
}

TEST_F(AdReportsTest, FirstClickMeasuresStorageAndReportsPostImpressionAfterTheDelay) {
    Make(30, true);
    storageAnswers = {2048, 1900, 1500}; // first click, second click, after the delay
    stats->OnAdLoaded(Inter());
    stats->OnAdRevenuePaid(Inter());
    stats->OnAdClicked(Inter());
    stats->OnAdClicked(Inter());
    Run(1);
    ASSERT_EQ(analytics.Named("ad_impression").size(), 1u);
    EXPECT_FALSE(analytics.Named("ad_impression")[0].Has("free_space"));
    auto clicks = analytics.Named("ad_clicked");
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>(clicks[0].Value("free_space")), 2048);
    EXPECT_FALSE(clicks[1].Has("free_space")) << "only the first click of an impression measures";
    EXPECT_TRUE(analytics.Named("ad_post_impression_stats").empty());
    // Together with the second above this makes 31 s, just past the delay of 30.
    Run(30);
    auto post = analytics.Named("ad_post_impression_stats");
    ASSERT_EQ(post.size(), 1u);
    // Answers are handed out in order, so 1500 here means that 1900 was used up by a query in
    // between, although the second click's event carries no free_space.
    EXPECT_EQ(std::get<std::int64_t>(post[0].Value("free_space")), 1500);
    EXPECT_NE(stats->StatsReport().find("click count: 2"), std::string::npos);
}

TEST_F(AdReportsTest, FailedStorageQueriesRetryThreeTimesThenSendWithoutFreeSpace) {
    // No storage answers are set, so all queries in this test fail.
    Make(-1, true);
    stats->OnAdLoaded(Inter());
    stats->OnAdClicked(Inter());
    Run(2);
    EXPECT_TRUE(analytics.Named("ad_clicked").empty()) << "still retrying";
    Run(3);
    ASSERT_EQ(analytics.Named("ad_clicked").size(), 1u);
    EXPECT_FALSE(analytics.Named("ad_clicked")[0].Has("free_space"));
    // The first query plus three retries. The click is held back meanwhile and goes out between 2
    // and 5 s after it was made.
    EXPECT_EQ(storageQueries, 4);
    Run(40);
    EXPECT_TRUE(analytics.Named("ad_post_impression_stats").empty()) << "a negative delay turns it off";
}

TEST_F(AdReportsTest, StorageCheckOffSendsEachClickWithoutMeasuring) {
    Make(30, false);
    stats->OnAdLoaded(Inter());
    stats->OnAdClicked(Inter());
    stats->OnAdClicked(Inter());
    Run(40);
    EXPECT_EQ(analytics.Named("ad_clicked").size(), 2u);
    // The delay of 30 s has long passed, so this report needs the storage check switched on as
    // well as a delay that is not negative.
    EXPECT_TRUE(analytics.Named("ad_post_impression_stats").empty());
    EXPECT_EQ(storageQueries, 0);
}

} // namespace

namespace {

TEST_F(AdReportsTest, FollowsTheSdkCallbacksOfEachFormatUntilDisposed) {
    sdk::mediation::Callbacks sdkEvents;
    ads::AdNetworksSendStats::Hooks hooks;
    // The switch hooks stay unset and both events still arrive, so an unset switch counts as on.
    hooks.analytics = [this]() -> sdk::firebase::IAnalytics& { return analytics; };
    hooks.events = &sdkEvents;
    stats = std::make_unique<ads::AdNetworksSendStats>(30, false, hooks);
    ads::ReportedAd rewarded = Inter();
    rewarded.adFormat = "REWARDED";
    sdkEvents.Rewarded.Loaded.Raise(rewarded.adUnitIdentifier, rewarded);
    sdkEvents.Rewarded.RevenuePaid.Raise(rewarded.adUnitIdentifier, rewarded);
    // The banner group carries the same rewarded ad; what counts is that clicks raised there reach
    // the reporter too.
    sdkEvents.Banner.Clicked.Raise(rewarded.adUnitIdentifier, rewarded);
    Run(0);
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[0].name, "ad_impression");
    // An id that is not empty proves that the Loaded callback was received, since a payment
    // without a load gets an empty one.
    EXPECT_NE(analytics.events[0].Text("tx_impression_id"), "");
    EXPECT_EQ(analytics.events[1].name, "ad_clicked");

    sdkEvents.Rewarded.RevenuePaid.Raise(rewarded.adUnitIdentifier, rewarded);
    // sdkEvents is a local while stats belongs to the fixture, so the reporter also has to go
    // before the test returns.
    stats.reset(); // a report still queued from the SDK's thread is dropped with its reporter
    sdkEvents.Rewarded.RevenuePaid.Raise(rewarded.adUnitIdentifier, rewarded);
    Run(0);
    // Covers both late payments: the one queued before the reset and the one raised after it.
    EXPECT_EQ(analytics.events.size(), 2u);
}

} // namespace
