/*
 * Pins down the rules that choose ad units and decide whether an ad may be shown, from id lists
 * and remote replies to counters, intervals and onboarding. Settings, replies and the onboarding
 * property are tested as plain values without an engine. The gate tests run on the fixture's
 * stepped clock and write preference keys directly to imitate earlier runs. Static state persists
 * between the steps of a test, so their order matters.
 */
#include "tests/ads/AdsTestSupport.h"

#include "ads/AdsSettings.h"
#include "ads/Onboarding.h"
#include "ads/RemoteAdUnitsInitializer.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "tests/kit/RemoteConfigRun.h"

namespace {

using namespace ads;
using adstest::AdsTest;

TEST(AdSettings, IdListsAreNormalisedAndExtraUnitsDiffer) {
    AdNetworksSettings settings;
    settings.interstitial.identifierAndroid = "A";
    settings.interstitial.identifiersAndroid = {"A", "", "A", "B"};
    settings.interstitial.CheckIdentifiersAndSet();
    // Empty and repeated ids are dropped and the order is kept. The banner case below shows a
    // single id filling an empty list.
    EXPECT_EQ(settings.interstitial.Identifiers(), (std::vector<std::string>{"A", "B"}));

    settings.banner.identifierAndroid = "X";
    settings.banner.CheckIdentifiersAndSet();
    EXPECT_EQ(settings.banner.Identifiers(), (std::vector<std::string>{"X"}));
    settings.rewarded.identifierAndroid = "R";
    settings.rewarded.identifiersAndroid = {"R2", "R", "R3"};
    settings.rewarded.CheckIdentifiersAndSet();

    // Extra units are those other than each format's single id: B remains of {A, B}, and R2 and R3
    // remain of {R2, R, R3}.
    EXPECT_EQ(AdNetworksSettingsExt::GetExtraUnits(settings), (std::vector<std::string>{"B", "R2", "R3"}));
    // With true the full lists follow in the order banner, interstitial, rewarded; with false each
    // format gives just its single id.
    EXPECT_EQ(AdNetworksSettingsExt::GetAdUnitsToInit(settings, true),
              (std::vector<std::string>{"X", "A", "B", "R2", "R", "R3"}));
    EXPECT_EQ(AdNetworksSettingsExt::GetAdUnitsToInit(settings, false), (std::vector<std::string>{"X", "A", "R"}));
}

TEST(AdSettings, PresetsAreFoundByExactName) {
    SettingInterstitial settings;
    settings.main.name = "main";
    InterstitialPreset midgame;
    midgame.name = "midgame";
    settings.custom.push_back(midgame);
    // Comparing addresses proves that GetPreset returns a reference into the settings, not a copy.
    // An empty or unknown name yields main, and case matters, so "Midgame" is unknown.
    EXPECT_EQ(&settings.GetPreset(""), &settings.main);
    EXPECT_EQ(&settings.GetPreset("midgame"), &settings.custom[0]);
    EXPECT_EQ(&settings.GetPreset("Midgame"), &settings.main);
}

// One reply body and the ids expected after applying it over recB, recI and recR. A body counts as
// parsed when it is a JSON object, so {} and fields of the wrong type pass and yet change nothing.
struct IdReplyCase {
    // Becomes part of the test's name, so it must be unique in the list and use only letters,
    // digits and underscores.
    const char* name;
    const char* body;
    bool parsed;
    std::vector<std::string> inter;
    std::string interSingle, banner, rewarded;
};

class RemoteIdReply : public ::testing::TestWithParam<IdReplyCase> {};

TEST_P(RemoteIdReply, AppliesOverTheRecordKeepingWhatTheReplyLacks) {
    const IdReplyCase& c = GetParam();
    auto data = RemoteAdIdsData::Parse(c.body);
    ASSERT_EQ(data.has_value(), c.parsed);
    AdNetworksSettings settings;
    settings.banner.SetIdetifier("recB");
    settings.interstitial.SetIdetifiers({"recI"}, "recI");
    settings.rewarded.SetIdetifier("recR");
    // Also called when parsing gave nothing, since an empty optional must leave the record as it
    // was.
    RemoteAdUnitsInitializer::Apply(settings, data);
    EXPECT_EQ(settings.interstitial.Identifiers(), c.inter);
    EXPECT_EQ(settings.interstitial.IdentifierSingle(), c.interSingle);
    EXPECT_EQ(settings.banner.IdentifierSingle(), c.banner);
    EXPECT_EQ(settings.rewarded.IdentifierSingle(), c.rewarded);
}

// In Full the list runs H then N, the empty medium id is skipped, and the plain interstitial id N
// becomes the single one. AllSame folds three equal ids into one. PartialKeepsRecord has only H,
// so the recorded recI fills the last place and stays the single id, while the empty banner text
// counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Replies, RemoteIdReply,
    ::testing::Values(IdReplyCase{"NotAnObject", "[1,2]", false, {"recI"}, "recI", "recB", "recR"},
                      IdReplyCase{"NotJson", "<html>", false, {"recI"}, "recI", "recB", "recR"},
                      IdReplyCase{"Empty", "{}", true, {"recI"}, "recI", "recB", "recR"},
                      IdReplyCase{"Full",
                                  R"({"banner_ad_unit_id":"B","rewarded_ad_unit_id":"R","interstitial_ad_unit_id":"N",
                        "interstitial_high_ad_unit_id":"H","interstitial_medium_ad_unit_id":""})",
                                  true,
                                  {"H", "N"},
                                  "N",
                                  "B",
                                  "R"},
                      IdReplyCase{"AllSame",
                                  R"({"interstitial_ad_unit_id":"N","interstitial_high_ad_unit_id":"N",
                        "interstitial_medium_ad_unit_id":"N"})",
                                  true,
                                  {"N"},
                                  "N",
                                  "recB",
                                  "recR"},
                      IdReplyCase{"PartialKeepsRecord",
                                  R"({"interstitial_high_ad_unit_id":"H","banner_ad_unit_id":""})",
                                  true,
                                  {"H", "recI"},
                                  "recI",
                                  "recB",
                                  "recR"},
                      IdReplyCase{"WrongTypes",
                                  R"({"banner_ad_unit_id":5,"rewarded_ad_unit_id":null})",
                                  true,
                                  {"recI"},
                                  "recI",
                                  "recB",
                                  "recR"}),
    [](const auto& info) { return std::string(info.param.name); });

class ShowGatesTest : public AdsTest {};

TEST_F(ShowGatesTest, ShortTimeCountResetsAfterEnoughRoundedMinutesAway) {
    // The two times lie on either side of the limit: 150 s rounds to 2 minutes and keeps the
    // count, 210 s rounds to 4 and clears it.
    for (auto [seconds, reset] : {std::pair{150, false}, std::pair{210, true}}) {
        // Removes the first pass's stored counts, so the total is 1 in both passes.
        engine::PlayerPrefs::DeleteAll();
        {
            // The inner scope destroys this counter before a second one with the same unit and
            // name reads the stored counts, as a later run would.
            AdsCounter counter("U", "show");
            counter.Add();
        }
        kit::PlayerPrefsManager::SetDateTime(AdsUtils::KEY_SESSION_END,
                                             kit::DateTime::FromUnixSeconds(UtcSeconds() - seconds));
        // No frame is stepped in this test, so work queued for the main thread has to be drained
        // by hand.
        kit::MainThreadDispatcher::Drain();
        AdsCounter again("U", "show");
        EXPECT_EQ(again.ValueShortTime(), reset ? 0 : 1) << seconds << " s away";
        EXPECT_EQ(again.ValueTotal(), 1);
    }
}

TEST_F(ShowGatesTest, DailyRuleAndResetHour) {
    // A negative hour becomes 0, and one past the end of the day wraps: 30 - 24 = 6.
    EXPECT_EQ(AdsCounter::NormalizedResetHour(-1), 0);
    EXPECT_EQ(AdsCounter::NormalizedResetHour(30), 6);
    // The first two arguments are days, followed by the reset hour and the current hour. The same
    // day does not reset, a new day does, but with a reset hour of 5 it still waits at hour 4.
    EXPECT_FALSE(AdsCounter::CheckResetCounters(100, 100, 0, 23));
    EXPECT_TRUE(AdsCounter::CheckResetCounters(99, 100, 0, 0));
    EXPECT_FALSE(AdsCounter::CheckResetCounters(99, 100, 5, 4));
    // Halves go to the even neighbour: 2.5 minutes become 2 and 3.5 become 4.
    EXPECT_EQ(AdsCounter::MinutesRounded(150), 2);
    EXPECT_EQ(AdsCounter::MinutesRounded(210), 4);
    // A fresh install has no reset day stored, so the default (today) never resets.
    AdsCounter counter("Fresh", "show");
    counter.Add();
    counter.CheckResets();
    EXPECT_EQ(counter.ValueDaily(), 1);
}

TEST_F(ShowGatesTest, IntervalsCountFromStartLastInterstitialAndLastRewarded) {
    AdsIntervals::CheckInit();
    // The start of the run counts like a shown ad, so a 30 s interval is not yet over.
    EXPECT_FALSE(AdsIntervals::IsAllowedToShow(30));
    Run(31);
    EXPECT_TRUE(AdsIntervals::IsAllowedToShow(30));
    // Restarts the wait: 10 s later the 30 s interval still blocks, and at 31 s it no longer does.
    AdsIntervals::OnRewardedWatch();
    Run(10);
    EXPECT_FALSE(AdsIntervals::IsAllowedToShow(30));
    Run(21);
    EXPECT_TRUE(AdsIntervals::IsAllowedToShow(30));
    AdsIntervals::OnAdsWatch();
    EXPECT_FALSE(AdsIntervals::IsAllowedToShow(1));
}

TEST_F(ShowGatesTest, FirstLaunchDateIsKeptFromTheFirstReadOn) {
    Run(20); // the run started 20 s before the first read
    AdsIntervals::CheckInit();
    const auto first = AdsIntervals::firstLauncDate();
    // The stored date is the start of the run, 12:00:00, not the first read at 12:00:20.
    EXPECT_EQ(engine::PlayerPrefs::GetString(AdsIntervals::FIRST_LAUNCH_DATE_KEY), "2026-06-15T12:00:00Z");
    Run(30);
    EXPECT_EQ(AdsIntervals::firstLauncDate(), first);
    // 20 s before the first read plus 30 s after it; the tolerance covers rounding in the summed
    // frames.
    EXPECT_NEAR(AdsIntervals::secondsAfterFirstLaunch(), 50, 0.1);

    // A later run reads the stored date; a text that is not a date is replaced by this run's start.
    AdsIntervals::Reset();
    AdsIntervals::CheckInit();
    EXPECT_NEAR(AdsIntervals::secondsAfterFirstLaunch(), 50, 0.1);
    engine::PlayerPrefs::SetString(AdsIntervals::FIRST_LAUNCH_DATE_KEY, "27.12.2026 10:00");
    EXPECT_NEAR(AdsIntervals::secondsAfterFirstLaunch(), 50, 1.0); // this run also started at 12:00:00
    EXPECT_EQ(engine::PlayerPrefs::GetString(AdsIntervals::FIRST_LAUNCH_DATE_KEY), "2026-06-15T12:00:00Z");
}

TEST_F(ShowGatesTest, PresetDelayUsesTheFirstDelayUntilAnInterstitialWasShown) {
    IntervalsSetting setting;
    setting.delayBetweenAds = 60;
    setting.delayFirst = 0;
    // A first delay of 0 is a real setting and not "unset": the first interstitial need not wait,
    // and 60 s apply once one was shown.
    EXPECT_EQ(setting.DelayCurrent(), 0);
    IntervalsSettings::SetAdsShowed();
    EXPECT_EQ(setting.DelayCurrent(), 60);
    // The flag is static, so it is cleared by hand; otherwise the next check would not reach the
    // first-delay case.
    IntervalsSettings::isShowedOnce = false;
    // With delayFirst left alone the ordinary delay applies from the start, so its default has to
    // be distinguishable from 0.
    IntervalsSetting noFirst;
    noFirst.delayBetweenAds = 60;
    EXPECT_EQ(noFirst.DelayCurrent(), 60);
}

TEST_F(ShowGatesTest, LegacyRawSwitchTurnsAdsOffForTheRun) {
    engine::PlayerPrefs::SetInt(AdsUtils::adsEnabledPlayerPrefString, 0);
    EXPECT_FALSE(AdsUtils::AdsEnabled());
    engine::PlayerPrefs::SetInt(AdsUtils::adsEnabledPlayerPrefString, 1);
    // Off is sticky: the key is back at 1, yet the answer stays false.
    EXPECT_FALSE(AdsUtils::AdsEnabled());
    // With no session end stored the answer is 0, not a huge span.
    EXPECT_EQ(AdsUtils::SecondsSinceLastSessionEnd(), 0);
}

TEST(OnboardingProperty, FollowsTheVariantAndRemembersIt) {
    // The first argument is the stored property, the second the current variant. A variant wins
    // over anything stored. Without one, a stored value gets the "OnboardedWith" prefix once and
    // not again on later calls.
    EXPECT_EQ(Onboarding::PropertyFor("", ""), "NotOnboarded");
    EXPECT_EQ(Onboarding::PropertyFor("", "V"), "ad_config_V");
    EXPECT_EQ(Onboarding::PropertyFor("ad_config_V", ""), "OnboardedWithad_config_V");
    EXPECT_EQ(Onboarding::PropertyFor("OnboardedWithad_config_V", ""), "OnboardedWithad_config_V");
    EXPECT_EQ(Onboarding::PropertyFor("ad_config_V", "W"), "ad_config_W");
}

TEST_F(ShowGatesTest, OnboardingReportsTheVariantOnceEverythingIsKnown) {
    std::optional<StatusSummary> summary;
    std::string userId = "player-1";
    AdsEnvironment environment;
    environment.isPlatformClientCreated = [] { return true; };
    environment.areIdGettersDone = [] { return true; };
    // Captured by reference, like userId below, so the test changes what is reported by assigning
    // to its locals.
    environment.statusSummary = [&summary] { return summary; };
    environment.userId = [&userId] { return userId; };
    environment.appSetId = [] { return std::string("app-set"); };
    AdsEnvironment::Install(environment);
    kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / "remote", "{}");
    // The fetch is completed before onboarding starts, which leaves the status summary as the one
    // thing still awaited.
    ASSERT_TRUE(remote.FetchNow());

    Onboarding onboarding;
    onboarding.OnStart();
    Run(1);
    EXPECT_EQ(Onboarding::LastAdConfig(), ""); // no status summary yet
    summary = StatusSummary{"player-1", "V", "", false};
    Run(0.5);
    EXPECT_EQ(Onboarding::LastAdConfig(), "ad_config_V");
    EXPECT_FALSE(Onboarding::NeedCheck());

    // A resume within 10 minutes does not check again; after them it does, and without a user id
    // the variant is ignored and the stored value is kept as "onboarded with".
    summary = StatusSummary{"player-1", "W", "", false};
    userId.clear();
    // These 540 s, then 1 s and 60 s below, make 601 s: the first resume falls inside the 10
    // minutes and the second just after them.
    Run(9 * 60);
    onboarding.OnPause(false);
    Run(1);
    EXPECT_EQ(Onboarding::LastAdConfig(), "ad_config_V");
    Run(60);
    onboarding.OnPause(false);
    Run(1);
    EXPECT_EQ(Onboarding::LastAdConfig(), "OnboardedWithad_config_V");
}

} // namespace
