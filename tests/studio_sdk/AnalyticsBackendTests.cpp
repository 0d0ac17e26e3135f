/*
 * Checks what the analytics backends pass on for each report. For Amplitude and GameAnalytics a
 * recording service is installed that appends every call as a line of text to calls, and the tests
 * compare that list whole, so missing, extra and reordered calls all fail. Reports made before
 * Init are held and replayed by it, and Init takes its settings from cached values in PlayerPrefs,
 * so a test has to store them first. The installed services, StudioServices and PlayerPrefs are
 * shared by the whole process, which is why the fixtures reset them. The Firebase backend is
 * checked through its log file and the console backend through captured log lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "studio_sdk/tracker/AnalyticsBackendAmplitude.h"
#include "studio_sdk/tracker/AnalyticsBackendGA.h"
#include "studio_sdk/utils/Collections.h"
#include "tests/studio_sdk/ServiceFakes.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

using engine::PlayerPrefs;
using norrel::AnalyticsBackendAmplitude;
using norrel::AnalyticsBackendBase;
using norrel::AnalyticsBackendGA;
using norrel::Difficulty;
using Strings = std::vector<std::string>;

// One report and what the service receives for it.
struct MappingCase {
    const char* name;
    // Takes the common base class, so the same case type serves the tables of both backends.
    std::function<void(AnalyticsBackendBase&)> report;
    // The complete list in order; an empty list means that the report must send nothing.
    Strings expected;
};

// ---- Amplitude -------------------------------------------------------------------------------

class AmplitudeBackend : public ::testing::Test {
protected:
    // The store is emptied first, since doing it later would wipe the cached values set below. A
    // sampling rate of 100 takes in every draw, so events go out unless a test changes the rate or
    // stores a decision of its own.
    AmplitudeBackend() {
        studiotest::FreshStore();
        // Remote values as an earlier run cached them.
        PlayerPrefs::SetString("amplitude_api_key_cached", "project-key");
        PlayerPrefs::SetInt("amplitude_sampling_rate_cached", 100);
        PlayerPrefs::SetString("balance_variant_id_cached", "b2");
        sdk::analytics::Sdks::InstallAmplitude(std::make_unique<studiotest::RecordingAmplitude>(calls));
        norrel::StudioServices::SetAdImpressions(&ads);
    }
    // The recorder writes into calls and StudioServices points at ads, both members of this
    // fixture, so they are taken out here while those members still exist. The random source is
    // reset because a test may have set one.
    ~AmplitudeBackend() override {
        norrel::StudioServices::Clear();
        sdk::analytics::Sdks::InstallAmplitude(nullptr);
        norrel::Random::SetSource({});
    }
    Strings calls;
    studiotest::FakeAdImpressions ads;
};

class AmplitudeMapping : public AmplitudeBackend, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(AmplitudeMapping, ReportBecomesItsEvent) {
    AnalyticsBackendAmplitude backend;
    backend.Init();
    // Drops the start-up calls made by Init, so that the comparison sees this one report only.
    calls.clear();
    GetParam().report(backend);
    EXPECT_EQ(calls, GetParam().expected);
}

// Several reports lose details on the way: the completed tutorial step goes out as an activation
// without its difficulty and its 130 seconds, and LevelComplete keeps the level index but not the
// score. The balance variant "b2" comes from the cached value, not from the caller. For
// progressions the first text is sent even when empty, while empty later ones are left out, so
// ("", "", "third") gives progression1 and progression3. The case name becomes part of the test
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, AmplitudeMapping,
    ::testing::Values(
        MappingCase{"GameLoaded", [](auto& b) { b.GameLoaded(); }, {"GameLoaded"}},
        MappingCase{"UIClick", [](auto& b) { b.UIClick("new_game"); }, {R"(UIClick {"ui_name":"new_game"})"}},
        MappingCase{"TutorialStepCompleteIsAnActivation",
                    [](auto& b) { b.TutorialStepComplete("Intro", Difficulty::Hard, 130); },
                    {R"(TutorialStepActivated {"stepName":"Intro"})"}},
        MappingCase{
            "TutorialSkippedSendsNothing", [](auto& b) { b.TutorialSkipped("Intro", Difficulty::Hard, 1); }, {}},
        MappingCase{"CurrencySpent",
                    [](auto& b) { b.CurrencySpent("coins", 5, "shop"); },
                    {R"(CurrentSpend {"typeId":"coins","num":5,"reason":"shop"})"}},
        MappingCase{"LevelCompleteCarriesTheBalanceVariant",
                    [](auto& b) { b.LevelComplete(4, true, 100, 3); },
                    {R"(LevelComplete {"levelIdx":4,"balanceVariant":"b2"})"}},
        MappingCase{
            "IapFailed",
            [](auto& b) { b.IapFailed("pack", "0.99", "cancelled"); },
            {R"(rc_non_subscription_purchase_event_failed {"package_id":"pack","price":"0.99","failed":false,"reason":"cancelled"})"}},
        MappingCase{"CustomEventWithData",
                    [](auto& b) {
                        b.CustomEvent("e", norrel::AnalyticsProperties{{"x", std::int64_t{1}}});
                    },
                    {R"(e {"x":1})"}},
        MappingCase{
            "CustomEventWithEmptyData", [](auto& b) { b.CustomEvent("e", norrel::AnalyticsProperties{}); }, {"e {}"}},
        MappingCase{"CustomEventInt", [](auto& b) { b.CustomEventInt("e", -3); }, {R"(e {"value":-3})"}},
        MappingCase{"ProgressionSkipsEmptyLaterTexts",
                    [](auto& b) { b.CustomProgressionStart("", "", "third"); },
                    {R"(ProgressionStart {"progression1":"","progression3":"third"})"}},
        MappingCase{"ProgressionFail",
                    [](auto& b) { b.CustomProgressionFail("a", "b", ""); },
                    {R"(ProgressionFail {"progression1":"a","progression2":"b"})"}},
        MappingCase{"DesignEventCarriesProgressionProperties",
                    [](auto& b) { b.CustomDesignEvent("d", "x", "", ""); },
                    {R"(d {"progression1":"x"})"}},
        MappingCase{"GameReportsSendNothing", [](auto& b) { b.GameStart(1, Difficulty::Easy); }, {}},
        MappingCase{"ScreenOpenedSendsNothing", [](auto& b) { b.ScreenOpened("menu"); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmplitudeBackend, StartUpSetsTheServerUserPropertiesAndTheEarlierUserIdThenReplaysHeldReports) {
    // Stored before Init, which turns it into the user property firebaseVariant02.
    PlayerPrefs::SetString("amplitude_user_property_02_cached", "v2");
    AnalyticsBackendAmplitude backend;
    backend.SetTXUserId("player-1");
    backend.UIClick("before");
    backend.SetUserProperty("held", "1");
    backend.Init();
    // The server address has to be set before the service starts. Then come the properties from
    // cached values, the user id given earlier, the held property and last the held event. The
    // property precedes the click although it was reported after it, so that the event is already
    // counted under it.
    EXPECT_EQ(calls, (Strings{"server https://api.eu.amplitude.com/2/httpapi", "init", "property firebaseVariant02=v2",
                              "property balanceVariant=b2", "user player-1", "property held=1",
                              R"(UIClick {"ui_name":"before"})"}));
    EXPECT_TRUE(backend.IsSending());
    // The sampling decision is stored as 1. The fallback of -1 tells a missing entry apart from a
    // stored 0.
    EXPECT_EQ(PlayerPrefs::GetInt(AnalyticsBackendAmplitude::SamplingKey, -1), 1);

    calls.clear();
    // A second Init after a successful one sends nothing, neither the start-up calls nor the held
    // reports again.
    backend.Init();
    EXPECT_TRUE(calls.empty());
}

TEST_F(AmplitudeBackend, DisplayedAdsAndPaidImpressionsAreReported) {
    AnalyticsBackendAmplitude backend;
    backend.Init();
    calls.clear();
    // Init adds one handler to each ad event, and the test then calls these handlers directly in
    // place of the ad service.
    ASSERT_EQ(ads.displayed.size(), 1u);
    ASSERT_EQ(ads.revenue.size(), 1u);
    norrel::AdInfo ad{"unit-7", "INTER", "midgame", "NetworkA", 0.25};
    ads.displayed[0](ad);
    ads.revenue[0](ad);
    // The display event leaves out the ad unit and the value. The revenue event carries both,
    // together with a platform name and a currency that are not part of AdInfo.
    EXPECT_EQ(
        calls,
        (Strings{
            R"(AdDisplayed {"format":"INTER","placement":"midgame","networkName":"NetworkA"})",
            R"(AdRevenue {"ad_platform":"MaxAds","ad_source":"NetworkA","ad_unit_name":"unit-7","ad_format":"INTER","placement":"midgame","value":0.25,"currency":"USD"})"}));
}

TEST_F(AmplitudeBackend, AnEmptyKeyDropsReportsInsteadOfHoldingThem) {
    PlayerPrefs::SetString("amplitude_api_key_cached", "");
    studiotest::LogLines log;
    AnalyticsBackendAmplitude backend;
    // Reported before Init, so it is held at first; the failed start must drop it.
    backend.UIClick("before");
    backend.Init();
    // Ad handlers are in place even after the failed start, and ads can keep coming for a whole
    // session. If these hundred were held, the list would grow without an end.
    for (int i = 0; i < 100; ++i) ads.displayed[0](norrel::AdInfo{});
    backend.GameLoaded();
    EXPECT_EQ(backend.HeldEvents(), 0u);
    EXPECT_TRUE(calls.empty());
    // No sampling decision is stored when the start fails, so the install can still draw in a
    // later run that has a key.
    EXPECT_FALSE(PlayerPrefs::HasKey(AnalyticsBackendAmplitude::SamplingKey));
    EXPECT_TRUE(log.Contains("Amplitude API key is empty", engine::LogLevel::Error));
    backend.Init(); // tried again: the ad handlers are not added twice
    EXPECT_EQ(ads.displayed.size(), 1u);
}

TEST_F(AmplitudeBackend, TheFirstDrawOfAnInstallDecidesEveryLaterRun) {
    struct Draw {
        int rate;
        int draw;
        bool sampled;
    };
    // An install is in the sample when its draw is below the rate: 19 is below 20 and goes in, 20
    // is not. A rate of 0 therefore takes nobody, even with a draw of 0, and a rate of 100 still
    // takes a draw of 99.
    for (const Draw& d : {Draw{20, 19, true}, Draw{20, 20, false}, Draw{0, 0, false}, Draw{100, 99, true}}) {
        // Each row stands for a new install. Without an emptied store the decision of the row
        // before would be reused.
        studiotest::FreshStore();
        PlayerPrefs::SetString("amplitude_api_key_cached", "project-key");
        PlayerPrefs::SetInt("amplitude_sampling_rate_cached", d.rate);
        // The source refers to the current row and must not be drawn from after the loop; the
        // fixture's destructor removes it.
        norrel::Random::SetSource([&](int, int) { return d.draw; });
        AnalyticsBackendAmplitude first;
        first.Init();
        EXPECT_EQ(first.EnabledForThisUser(), d.sampled) << d.rate << " " << d.draw;

        // A later run with another rate keeps the install's draw.
        PlayerPrefs::SetInt("amplitude_sampling_rate_cached", d.sampled ? 0 : 100);
        AnalyticsBackendAmplitude later;
        later.Init();
        EXPECT_EQ(later.EnabledForThisUser(), d.sampled);
    }
}

TEST_F(AmplitudeBackend, AnInstallOutsideTheSampleSendsNothing) {
    // A stored 0 is a decision already made, so the cached rate of 100 no longer matters. Both the
    // report held before Init and the one made after it are dropped.
    PlayerPrefs::SetInt(AnalyticsBackendAmplitude::SamplingKey, 0);
    AnalyticsBackendAmplitude backend;
    backend.UIClick("before");
    backend.Init();
    backend.GameLoaded();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(backend.IsSending());
}

// ---- GameAnalytics ---------------------------------------------------------------------------

class GameAnalyticsBackend : public ::testing::Test {
protected:
    // The plain pointer is taken before ownership moves to the installed services. It stays usable
    // until the destructor installs a null service in its place.
    GameAnalyticsBackend() {
        studiotest::FreshStore();
        auto recording = std::make_unique<studiotest::RecordingGameAnalytics>(calls);
        ga = recording.get();
        sdk::analytics::Sdks::InstallGameAnalytics(std::move(recording));
        norrel::StudioServices::SetConsent(&consent);
    }
    ~GameAnalyticsBackend() override {
        norrel::StudioServices::Clear();
        sdk::analytics::Sdks::InstallGameAnalytics(nullptr);
    }
    Strings calls;
    // Not owned; it gives tests a look at the recorder's tracked flag, which the list of calls
    // does not show.
    studiotest::RecordingGameAnalytics* ga;
    studiotest::FakeConsent consent;
};

class GameAnalyticsMapping : public GameAnalyticsBackend, public ::testing::WithParamInterface<MappingCase> {};

// Works like the Amplitude table: start the backend, forget the start-up calls, make one report
// and compare everything that was sent.
TEST_P(GameAnalyticsMapping, ReportBecomesItsEvents) {
    AnalyticsBackendGA backend;
    backend.Init();
    calls.clear();
    GetParam().report(backend);
    EXPECT_EQ(calls, GetParam().expected);
}

// Progression events are written as three parts with bars between them, so "complete Game_3||" has
// two empty parts. A game end sends a second event with a time bucket if it has a time: 119 s
// gives Game_1min, 0 gives none. Difficulty None is left out of game and step names, but
// TutorialComplete spells it out. Tutorial steps send a bucketed name and a second event, marked
// by an underscore, with the exact seconds: 130 appears as 5sec and as 130. Numbers up to 1000 are
// sent, and 1001 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, GameAnalyticsMapping,
    ::testing::Values(
        MappingCase{"GameLoaded", [](auto& b) { b.GameLoaded(); }, {"design GameLoaded"}},
        MappingCase{"UIClick", [](auto& b) { b.UIClick("undo"); }, {R"(design UIClick {"ui_name":"undo"})"}},
        MappingCase{"CustomEventString", [](auto& b) { b.CustomEventString("e", "v"); }, {R"(design e {"value":"v"})"}},
        MappingCase{"DesignEventJoinsNonEmptyParts",
                    [](auto& b) { b.CustomDesignEvent("ev", "", "mid", ""); },
                    {"design ev:mid"}},
        MappingCase{"TutorialCompleteNamesTheDifficulty",
                    [](auto& b) { b.TutorialComplete(Difficulty::None); },
                    {"design TutorialComplete:None"}},
        MappingCase{"GameCompleteWithTimeBucket",
                    [](auto& b) { b.GameComplete(10, false, 3, Difficulty::None, 119); },
                    {"complete Game_3||", "complete Game_1min||"}},
        MappingCase{"GameFailWithoutTime",
                    [](auto& b) { b.GameFail(0, false, 7, Difficulty::Easy, 0); },
                    {"fail Game_Easy_7||"}},
        MappingCase{"GameCompleteAtTenMinutes",
                    [](auto& b) { b.GameComplete(0, true, 2, Difficulty::Hard, 600); },
                    {"complete Game_Hard_2||", "complete Game_Hard_10min||"}},
        MappingCase{"GameStartBeyondTheLimit", [](auto& b) { b.GameStart(1001, Difficulty::Easy); }, {}},
        MappingCase{"LevelAtTheLimit", [](auto& b) { b.LevelStart(1000, false); }, {"start 1000||"}},
        MappingCase{"LevelBeyondTheLimit", [](auto& b) { b.LevelFailed(1001, false, 0, 0); }, {}},
        MappingCase{"TutorialStepCompleteNamesTheBucket",
                    [](auto& b) { b.TutorialStepComplete("Intro", Difficulty::Hard, 130); },
                    {"complete Tutorial_Intro_Hard_5sec||", "complete _Tutorial_Intro|Hard|130"}},
        MappingCase{"TutorialStepStart",
                    [](auto& b) { b.TutorialStepStart("Intro", Difficulty::None); },
                    {"start Tutorial_Intro||", "start _Tutorial_Intro||"}},
        MappingCase{"TutorialSkippedIsAFail",
                    [](auto& b) { b.TutorialSkipped("Intro", Difficulty::Easy, 0); },
                    {"fail Tutorial_Intro_Easy||", "fail _Tutorial_Intro|Easy|"}},
        MappingCase{"CustomProgressionFail", [](auto& b) { b.CustomProgressionFail("a", "b", "c"); }, {"fail a|b|c"}},
        MappingCase{"CurrencyAddFlowsIn",
                    [](auto& b) { b.CurrencyAdd("coins", 20, "reward"); },
                    {"resource in coins 20 reason reward"}},
        MappingCase{"UserPropertyIsADesignEvent",
                    [](auto& b) { b.SetUserProperty("tier", "gold"); },
                    {"design user:tier:gold"}},
        MappingCase{"ScoreSendsNothing", [](auto& b) { b.ReportScore(10, true); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameAnalyticsBackend, TimeBuckets) {
    // Whole minutes are counted and then rounded up to 1, 5, 10 or 15. So 119 s is one minute and
    // stays in 1, 120 s is two minutes and goes to 5, 659 s is still ten minutes, and 660 s goes
    // to 15.
    const std::pair<int, int> table[] = {{1, 1},    {119, 1},  {120, 5},  {359, 5}, {360, 10},
                                         {600, 10}, {659, 10}, {660, 15}, {959, 15}};
    for (const auto& [seconds, bucket] : table) EXPECT_EQ(AnalyticsBackendGA::TimeBucket(seconds), bucket) << seconds;
}

TEST_F(GameAnalyticsBackend, StartUpSetsDimensionsAndReplaysHoldingsInOrder) {
    // Must be stored before Init, which sends it as the second dimension right after start-up.
    PlayerPrefs::SetString("game_analytics_custom_dimension_02_cached", "dim2");
    AnalyticsBackendGA backend;
    backend.LevelStart(2, false);
    backend.UIClick("x");
    backend.SetUserProperty("p", "v");
    // Nothing may reach the service before Init; all three reports are held.
    EXPECT_TRUE(calls.empty());
    backend.Init();
    // The held reports do not come out in the order of the calls: the user property goes first,
    // then the design event, then the level start.
    EXPECT_EQ(calls, (Strings{"build 1.0.0", "initialize", "impressions", "adid off", "dimension2 dim2",
                              "design user:p:v", R"(design UIClick {"ui_name":"x"})", "start 2||"}));
    calls.clear();
    // Starting again repeats neither the set-up calls nor the replay.
    backend.Init();
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameAnalyticsBackend, AdvertisingIdIsTrackedOnlyWithThePlatformFirmsConsent) {
    AnalyticsBackendGA backend;
    backend.Init();
    // Without an answer from the user the id stays untracked, which is the "adid off" call at
    // start-up.
    EXPECT_FALSE(ga->tracked);
    // One of the two flags is not enough. Tracking starts when both are true, and it does so on
    // the running backend without another Init.
    consent.Change(true, false);
    EXPECT_FALSE(ga->tracked);
    consent.Change(true, true);
    EXPECT_TRUE(ga->tracked);
}

// ---- Firebase and console --------------------------------------------------------------------

TEST(FirebaseBackend, CarriesUserPropertiesAndTheUserIdOnly) {
    studiotest::FreshStore();
    studiotest::FirebaseValues firebase("");
    norrel::AnalyticsBackendFirebase backend;
    // Set before Init and held until then, so it becomes the first line of the log.
    backend.SetUserProperty("tier", "gold");
    // An empty user id leaves no line, which the count of two below depends on.
    backend.SetTXUserId("");
    backend.Init();
    backend.SetTXUserId("player-2");
    // These three reports have no counterpart in this backend and must add nothing to the log.
    backend.GameLoaded();
    backend.UIClick("x");
    backend.LevelStart(1, false);
    std::ifstream in(studiotest::Folder() / "analytics.log");
    Strings lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("tier"), std::string::npos);
    EXPECT_NE(lines[1].find("player-2"), std::string::npos);
}

TEST(ConsoleBackend, GameFailLineNamesTheTimeOnlyWhenThereIsOne) {
    studiotest::LogLines log;
    norrel::AnalyticsBackendEditor backend("s", "p", 3, 4);
    // A time of 0 counts as no time given, so the field is left out of the line instead of being
    // printed as 0.
    backend.GameFail(10, true, 2, Difficulty::Medium, 0);
    backend.GameFail(10, false, 2, Difficulty::Medium, 30);
    auto lines = log.Texts();
    ASSERT_EQ(lines.size(), 2u);
    // Compares the whole line, including the colour tags, the capital letter of True and the
    // closing bracket straight after the difficulty.
    EXPECT_EQ(lines[0], "<color=green>[AnalyticsBackendEditor][Event][GameFail][score: 10 isHighScore: True "
                        "totalGamesPlayed: 2 difficulty: Medium]</color>");
    // The bracket in the searched text shows that the time is the last field.
    EXPECT_NE(lines[1].find("difficulty: Medium timeSpendInSec: 30]"), std::string::npos);
}

} // namespace
