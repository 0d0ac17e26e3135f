/*
 * Pins down the edge cases of the small helpers the studio SDK shares: singletons, cached
 * preferences, reference counting, reactive values, searches, time texts, the formula and
 * versions. Singleton instances, the random source and the preference store outlive a single test,
 * so the tests reset what they depend on or replace. Messages are checked through LogLines where
 * they go to the log, and through captured standard output where the helper prints directly.
 */
#include <gtest/gtest.h>

#include "studio_sdk/utils/Collections.h"
#include "studio_sdk/utils/PlayerPrefsCachedVariable.h"
#include "studio_sdk/utils/ReactiveProperty.h"
#include "studio_sdk/utils/RefCounter.h"
#include "studio_sdk/utils/Singletons.h"
#include "studio_sdk/utils/TimeAndMath.h"
#include "studio_sdk/utils/Version.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

using engine::PlayerPrefs;

// ---- singletons ------------------------------------------------------------------------------

struct Counted : norrel::SingletonWithUpdate<Counted> {
    int updates = 0, late = 0, fixed = 0;
    Counted* seenInInitialize = nullptr;
    // Asking for the instance from inside its own initialisation must give this same object, so it
    // has to be registered before this hook runs.
    void OnInitialize() override { seenInInitialize = &Instance(); }
    void OnUpdate() override { ++updates; }
    void OnLateUpdate() override { ++late; }
    void OnFixedUpdate() override { ++fixed; }
};
struct Other : norrel::SingletonWithUpdate<Other> {
    int updates = 0;
    void OnUpdate() override { ++updates; }
};

TEST(Singletons, PerFrameSingletonsShareOneRunnerAndEachGetsOneCallPerFrame) {
    engine::Engine engine;
    // Equal to the step length used below, so that each step brings one fixed update along with
    // the one ordinary update.
    engine.GetClock().SetFixedDeltaTime(0.1);
    Counted& counted = Counted::Instance();
    EXPECT_EQ(counted.seenInInitialize, &counted);
    Other& other = Other::Instance();
    int runners = 0;
    // The comparison adds 1 for each root object with the runner's name.
    for (auto* root : engine.RootObjects()) runners += root->Name() == "[SingletonUpdateRunner]";
    EXPECT_EQ(runners, 1);
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(counted.updates, 2);
    EXPECT_EQ(counted.late, 2);
    EXPECT_EQ(counted.fixed, 2);
    EXPECT_EQ(other.updates, 2);

    Counted::ResetInstance();
    // A frame with no Counted instance must pass without trouble, and it is not credited to the
    // next instance, which counts just the one step after its creation.
    engine.Step(0.1);
    Counted& fresh = Counted::Instance();
    engine.Step(0.1);
    EXPECT_EQ(fresh.updates, 1);
    Counted::ResetInstance();
    Counted::ResetInstance(); // with no instance: nothing to do
    EXPECT_FALSE(Counted::HasInstance());
    // The instance is static and would otherwise outlive this test's engine.
    Other::ResetInstance();
}

struct Plain : norrel::Singleton<Plain> {
    // Records which construction this is: the first instance gets 1, and the one made after a
    // reset gets 2.
    int made = ++count;
    static inline int count = 0;
};

TEST(Singletons, PlainSingletonIsMadeOnceUntilReset) {
    EXPECT_EQ(&Plain::Instance(), &Plain::Instance());
    EXPECT_EQ(Plain::count, 1);
    Plain::ResetInstance();
    EXPECT_EQ(Plain::Instance().made, 2);
}

struct Panel : norrel::SingletonMono<Panel> {};

TEST(Singletons, ComponentSingletonRefusesToComeBackOnceDestroyed) {
    // The mark of an earlier destruction is static and survives the engine, so without this the
    // result would depend on test order.
    Panel::ResetStatics();
    engine::Engine engine;
    Panel* panel = Panel::Instance();
    ASSERT_NE(panel, nullptr);
    // With none in the scene, Instance creates the object itself and makes it persistent.
    EXPECT_TRUE(engine.IsPersistent(&panel->GetGameObject()));
    EXPECT_EQ(panel->GetGameObject().Name().rfind("[Singleton] ", 0), 0u);
    EXPECT_EQ(Panel::Instance(), panel);
    engine.Destroy(&panel->GetGameObject());
    engine.Step(0.1);
    // Even a live component in the scene is not picked up after the first one was destroyed:
    // Instance returns null and logs a warning.
    engine.CreateObject("Another")->AddComponent<Panel>();
    studiotest::LogLines log;
    EXPECT_EQ(Panel::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("already destroyed on application quit. Won't create again.", engine::LogLevel::Warning));
}

TEST(Singletons, ComponentSingletonFoundInTheSceneKeepsItsSceneLifetime) {
    Panel::ResetStatics();
    engine::Engine engine;
    auto* inScene = engine.CreateObject("Panel")->AddComponent<Panel>();
    EXPECT_EQ(Panel::Instance(), inScene);
    // An object that was only found keeps its own lifetime, unlike one that Instance creates.
    EXPECT_FALSE(engine.IsPersistent(&inScene->GetGameObject()));
}

// ---- cached preference variables -------------------------------------------------------------

TEST(CachedPrefs, BoolReadsPositiveAsTrueAndWritesOnlyChanges) {
    studiotest::FreshStore();
    const std::pair<int, bool> stored[] = {{2, true}, {1, true}, {0, false}, {-3, false}};
    for (const auto& [value, expected] : stored) {
        PlayerPrefs::SetInt("flag", value);
        // The default is the opposite of the expected value, so a result taken from the default
        // instead of the store would fail.
        EXPECT_EQ(norrel::PlayerPrefsCachedVariableBool("flag", !expected).Value(), expected) << value;
    }
    PlayerPrefs::DeleteKey("flag");
    norrel::PlayerPrefsCachedVariableBool flag("flag", true);
    EXPECT_TRUE(flag.Value());
    // Equal to the default in use, so nothing is written and the key stays absent. The change to
    // false below is the first write, stored as 0.
    flag.Set(true);
    EXPECT_FALSE(PlayerPrefs::HasKey("flag"));
    flag.Set(false);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", -1), 0);
    studiotest::FreshStore();
    EXPECT_FALSE(PlayerPrefs::HasKey("flag")); // saved at once: the reopened store has it
}

TEST(CachedPrefs, SetIsSavedAtOnceAndIncAlwaysWrites) {
    studiotest::FreshStore();
    norrel::PlayerPrefsCachedVariableInt count("count", 0);
    EXPECT_EQ(count.Inc(), 1);
    EXPECT_EQ(count.Dec(), 0);
    EXPECT_EQ(count.Inc(), 1);
    engine::PlayerPrefs::Reopen(studiotest::Folder() / "prefs.db"); // unsaved writes would be lost
    // A default of -1 tells a missing key from a stored number.
    EXPECT_EQ(PlayerPrefs::GetInt("count", -1), 1);

    // Both read the absent key as 0 before either writes, so second still compares against 0 when
    // it sets 7.
    norrel::PlayerPrefsCachedVariableInt first("same", 0), second("same", 0);
    first.Set(4);
    second.Set(7);
    EXPECT_EQ(first.Value(), 4); // each keeps its own copy; the last write wins in the store
    EXPECT_EQ(PlayerPrefs::GetInt("same", 0), 7);
}

TEST(CachedPrefs, AnAbsentTextTakesAnySetAsAChange) {
    studiotest::FreshStore();
    norrel::PlayerPrefsCachedVariableString absent("text", std::nullopt);
    EXPECT_FALSE(absent.HasValue());
    // No value differs from an empty one, so this counts as a change and creates the key. Below,
    // "a" equals the default and nothing is written.
    absent.Set("");
    EXPECT_TRUE(PlayerPrefs::HasKey("text"));
    norrel::PlayerPrefsCachedVariableString present("other", std::string("a"));
    present.Set("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("other"));
}

// ---- reference counter and reactive property -------------------------------------------------

TEST(RefCounter, ListenersHearOnlyTheEmptyToNotEmptyPassages) {
    studiotest::LogLines log;
    norrel::RefCounter counter;
    int told = 0;
    counter.AddListener([&] { ++told; });
    counter.Acquire("A");
    counter.Acquire("A");
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(log.Contains("[acquire] Owner: A. Refs left: 2"));
    // B keeps the counter occupied while both of A's references go, so the listener hears nothing
    // until B's release empties it.
    counter.Acquire("B");
    counter.Release("A");
    counter.Release("A");
    EXPECT_EQ(told, 1);
    counter.Release("B");
    EXPECT_EQ(told, 2);
    // An owner that holds nothing is reported as an error, and the listeners are not called.
    counter.Release("C");
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(log.Contains("[release] Owner C not found.", engine::LogLevel::Error));
    counter.Acquire("A");
    // Silent: the third call came from the acquire just before. The counter is empty afterwards,
    // so the next acquire is again a passage and makes the fourth.
    counter.ResetReferences();
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(counter.IsEmpty());
    counter.Acquire("A");
    EXPECT_EQ(told, 4);
}

TEST(ReactiveProperty, NotifiesChangesAndRefusesASecondSubscription) {
    struct Holder {
        std::vector<int> seen;
        void On(const int& v) { seen.push_back(v); }
    } holder;
    studiotest::LogLines log;
    norrel::ReactiveProperty<int> property(3);
    // Subscribing calls the handler at once with the current value, 3. The second attempt is
    // refused with a log line and brings no further call.
    property.Subscribe(&holder, &Holder::On);
    property.Subscribe(&holder, &Holder::On);
    EXPECT_EQ(log.Count("Can not subscribe same subscriber twice"), 1u);
    // Setting the same value notifies nobody, so the holder sees 3 from subscribing and then 5.
    property.SetValue(3);
    property.SetValue(5);
    EXPECT_EQ(holder.seen, (std::vector<int>{3, 5}));
    std::vector<int> quiet;
    // The final false suppresses the first call with the current value. A lambda has no object and
    // method pair to identify it, so it gets a unique id.
    property.Subscribe(
        engine::CallbackId::Unique(), [&](const int& v) { quiet.push_back(v); }, false);
    EXPECT_TRUE(quiet.empty());
    property.Unsubscribe(&holder, &Holder::On);
    property.SetValue(6);
    EXPECT_EQ(holder.seen.size(), 2u);
    EXPECT_EQ(quiet, (std::vector<int>{6}));
}

// ---- collections, time, math, versions -------------------------------------------------------

TEST(Collections, SearchesAndShuffle) {
    std::vector<int> even{2, 4, 6};
    auto odd = [](int v) { return v % 2 == 1; };
    EXPECT_EQ(norrel::FindOrNull(&even, odd), nullptr);
    // With no match the last element, 6, is returned, where FindOrNull gives null.
    EXPECT_EQ(*norrel::FindOrLast(&even, odd), 6);
    // A null list is accepted and gives null. The cast is there because a bare nullptr has no
    // element type to deduce from.
    EXPECT_EQ(norrel::FindOrLast(static_cast<std::vector<int>*>(nullptr), odd), nullptr);
    int draws = 0;
    // Draws the lowest allowed value each time and counts the draws, which makes the shuffle
    // repeatable.
    norrel::Random::SetSource([&](int from, int) {
        ++draws;
        return from;
    });
    std::vector<int> one{1};
    norrel::Shuffle(&one);
    EXPECT_EQ(draws, 0);
    std::vector<int> three{1, 2, 3};
    norrel::Shuffle(&three);
    EXPECT_EQ(draws, 3); // the last index draws too
    // The source is global and its lambda refers to the local draws, so it must be taken out
    // before this test returns.
    norrel::Random::SetSource({});
}

enum class Suit {
    Clubs = 0,
    Diamonds = 1,
    Hearts = 2,
    Spades = 3
};
// C++ cannot list an enum's names by itself, so the lookup works from this table of names and
// values.
constexpr norrel::EnumMember<Suit> kSuits[] = {
    {"Clubs", Suit::Clubs}, {"Diamonds", Suit::Diamonds}, {"Hearts", Suit::Hearts}, {"Spades", Suit::Spades}};

TEST(Collections, EnumFromText) {
    EXPECT_EQ(norrel::GetEnumValueOrDefault("Hearts", Suit::Clubs, kSuits), Suit::Hearts);
    // A number in text form is accepted when the table has its value: 3 gives Spades, while 99
    // falls back to the default.
    EXPECT_EQ(norrel::GetEnumValueOrDefault("3", Suit::Clubs, kSuits), Suit::Spades);
    EXPECT_EQ(norrel::GetEnumValueOrDefault("99", Suit::Clubs, kSuits), Suit::Clubs);
    // Names match by exact case. The default here is Diamonds, so a fallback cannot be mistaken
    // for a match.
    EXPECT_EQ(norrel::GetEnumValueOrDefault("hearts", Suit::Diamonds, kSuits), Suit::Diamonds);
}

TEST(TimeAndMath, DurationsClockTextsAndTheFormula) {
    using norrel::TimeUtils;
    // 11:30 at +01:00 is 10:30 UTC, so 30 minutes lie between the two, counted in milliseconds.
    EXPECT_EQ(TimeUtils::GetDurationSafe("2026-01-01T10:00:00Z", "2026-01-01T11:30:00+01:00")->count(), 30 * 60000);
    testing::internal::CaptureStdout();
    // An end before the start and an unreadable time both give no duration and print nothing; only
    // an empty text prints the error.
    EXPECT_FALSE(TimeUtils::GetDurationSafe("2026-01-01T12:00:00Z", "2026-01-01T11:00:00Z"));
    EXPECT_FALSE(TimeUtils::GetDurationSafe("yesterday", "2026-01-01T11:00:00Z"));
    // Ends the capture, which GoogleTest requires before another capture of the same stream
    // starts.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(TimeUtils::GetDurationSafe("", "2026-01-01T11:00:00Z"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: One or both timestamps are null or empty.\n");
    EXPECT_EQ(TimeUtils::FormatHHMMSS(3599), "00:59:59");
    // The compact form leaves out the hours below 3600 s, while the full form writes them as 00.
    EXPECT_EQ(TimeUtils::FormatCompact(3599), "59:59");
    EXPECT_EQ(TimeUtils::FormatCompact(3600), "01:00:00");
    // Hours are not wrapped into days and take a third digit when needed.
    EXPECT_EQ(TimeUtils::FormatHHMMSS(100 * 3600), "100:00:00");
    // The expected value fits (2 + 1)^2 + 0.5 = 9.5 with the fraction cut off, not rounded. The
    // case below likewise fits 2 * 3 - 0.5 = 5.5, giving 5.
    EXPECT_EQ(norrel::FormulaCalculator(1, 1, 2, 0.5f).Calculate(2), 9);
    EXPECT_EQ(
        norrel::FormulaCalculator(*norrel::FormulaCoefs::FromJson(R"({"a":2,"b":0,"c":1,"d":-0.5})")).Calculate(3), 5);
    // The base is 1 - 4 = -3, and raising it to the power 0.5 gives NaN, which must come out as 0.
    EXPECT_EQ(norrel::FormulaCalculator(1, -4, 0.5f, 0).Calculate(1), 0); // not a number
}

TEST(Version, OrderAndTexts) {
    using norrel::Version;
    // Compare returns 1 when the second version is the newer one and -1 when the first is. Parts
    // compare as numbers, so 10 is above 2.
    EXPECT_EQ(Version::Compare("1.2.0.0", "1.10.0.0"), 1);
    EXPECT_EQ(Version::Compare("2.0", "1.9.9.9"), -1);
    // At equal numbers the version with the beta flag ranks as the newer. The text form below
    // agrees and accepts the suffix in capitals.
    EXPECT_EQ(Version::Compare(Version(1, 0, 0, 0, false), Version(1, 0, 0, 0, true)), 1);
    EXPECT_EQ(Version::Compare("1.0.0.0-BETA", "1.0.0.0"), -1);
    // A lone number becomes the third part, behind a major of 1, and an empty text gives 0.0.1.0.
    EXPECT_EQ(Version::FromString("7").ToString(), "1.0.7.0");
    EXPECT_EQ(Version::FromString("").ToString(), "0.0.1.0");
    EXPECT_EQ(Version("3.4.5.6-beta").ToString(), "3.4.5.6-beta");
    // The sign runs the other way from Compare: positive means the first version is newer, here
    // 1.3 over 1.2.9.
    EXPECT_GT(norrel::CompareTo(Version(1, 3), "1.2.9"), 0);
    // Fixed width: versions that differ never share a comparable text, and the texts sort as they do.
    EXPECT_NE(Version(1, 1, 0, 0).ToStringComparable(), Version(11, 0, 0, 0).ToStringComparable());
    EXPECT_LT(Version(1, 1, 0, 0).ToStringComparable(), Version(11, 0, 0, 0).ToStringComparable());
    // The comparable text places the beta after the plain version too, matching Compare.
    EXPECT_LT(Version(1, 0, 0, 0).ToStringComparable(), Version(1, 0, 0, 0, true).ToStringComparable());
    // Created only now, so lines from the versions parsed above are not counted.
    studiotest::LogLines log;
    Version("1.2.3.4.5.6");
    // A single construction from six parts writes the line twice.
    EXPECT_EQ(log.Count("Version is not standard: 1.2.3.4.5.6"), 2u);
}

} // namespace
