/*
 * Checks the preference wrappers against the raw store beneath them: how values are encoded, when
 * a write becomes visible, when it reaches the disk, and how the cached variants differ. The
 * manager's writes wait in the MainThreadDispatcher queue until it is drained, so tests read
 * through the manager for the pending value and through PlayerPrefs for the stored one. The
 * manager puts "__" before its keys, while cached variables use theirs as given. Every test starts
 * from a fresh store under a locale with decimal commas, and reopening the store keeps only what
 * was saved.
 */
#include "KitTestSupport.h"

#include "kit/utils/InvariantNumber.h"
#include "kit/prefs/PlayerPrefsCachedVariable.h"
#include "kit/prefs/PlayerPrefsManager.h"

#include <locale>
#include <thread>

namespace {

using engine::PlayerPrefs;
using kit::MainThreadDispatcher;
using kit::PlayerPrefsManager;
using kit::PlayerPrefsManagerCached;

// A device culture that writes decimal commas, to show that nothing depends on it.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class PrefsWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        kittest::FreshStore();
        // The locale takes ownership of the facet by reference count, so the bare new needs no
        // delete. The global locale belongs to the whole process, hence the previous one is kept
        // for TearDown.
        _previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    }
    void TearDown() override {
        std::locale::global(_previous);
        // The queue is reached through static calls and outlives the fixture, so work left over
        // from one test could otherwise run against the store of the next.
        MainThreadDispatcher::Drain();
    }
    std::locale _previous;
};

TEST_F(PrefsWrapperTest, EncodingsRoundTripAndStoreTheDocumentedForm) {
    // Rows hold functions because each value type goes through its own setter and getter. The
    // stored form is checked apart from the round trip, as a changed encoding could still read
    // back correctly.
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> check; // read back through the wrapper
        const char* storedKey;
        std::function<bool()> stored; // the raw form in the store
    };
    // Written as Utc but expected back as Unspecified: only the tick count is stored, as text, and
    // the kind is lost. Date-times also get a "_dt" suffix, so "t" ends up under "__t_dt".
    const kit::DateTime when = kit::DateTime::FromTicks(638'712'345'678'901'234, kit::DateTimeKind::Utc);
    const std::vector<Case> cases = {
        {"int", [] { PlayerPrefsManager::SetInt("i", -42); },
         [] { EXPECT_EQ(PlayerPrefsManager::GetInt("i", 0), -42); }, "__i",
         [] { return PlayerPrefs::GetInt("__i", 0) == -42; }},
        {"float", [] { PlayerPrefsManager::SetFloat("f", 2.5f); },
         [] { EXPECT_EQ(PlayerPrefsManager::GetFloat("f", 0), 2.5f); }, "__f",
         [] { return PlayerPrefs::GetFloat("__f", 0) == 2.5f; }},
        {"string", [] { PlayerPrefsManager::SetString("s", "Klondike, draw 3"); },
         [] { EXPECT_EQ(PlayerPrefsManager::GetString("s", ""), "Klondike, draw 3"); }, "__s",
         [] { return PlayerPrefs::GetString("__s") == "Klondike, draw 3"; }},
        {"bool true", [] { PlayerPrefsManager::SetBool("b", true); },
         [] { EXPECT_TRUE(PlayerPrefsManager::GetBool("b", false)); }, "__b",
         [] { return PlayerPrefs::GetInt("__b", -1) == 1; }},
        {"bool false", [] { PlayerPrefsManager::SetBool("b0", false); },
         [] { EXPECT_FALSE(PlayerPrefsManager::GetBool("b0", true)); }, "__b0",
         [] { return PlayerPrefs::GetInt("__b0", -1) == 0; }},
        {"double", [] { PlayerPrefsManager::SetDouble("d", 1234.5678); },
         [] { EXPECT_EQ(PlayerPrefsManager::GetDouble("d", 0), 1234.5678); }, "__d",
         [] { return PlayerPrefs::GetString("__d") == "1234.5678"; }},
        {"double, tiny", [] { PlayerPrefsManager::SetDouble("dt", 1e-300); },
         [] { EXPECT_EQ(PlayerPrefsManager::GetDouble("dt", 0), 1e-300); }, "__dt",
         [] { return PlayerPrefs::GetString("__dt") == "1e-300"; }},
        {"big integer from a double", [] { PlayerPrefsManager::SetBigInteger("big", 1e21); },
         [] { EXPECT_EQ(PlayerPrefsManager::GetBigInteger("big").ToString(), "1000000000000000000000"); }, "__big",
         [] { return PlayerPrefs::GetString("__big") == "1000000000000000000000"; }},
        {"big integer, every digit",
         [] { PlayerPrefsManager::SetBigInteger("big2", *kit::BigInteger::Parse("-123456789012345678901234567890")); },
         [] { EXPECT_EQ(PlayerPrefsManager::GetBigInteger("big2").ToString(), "-123456789012345678901234567890"); },
         "__big2", [] { return PlayerPrefs::GetString("__big2") == "-123456789012345678901234567890"; }},
        {"date-time", [when] { PlayerPrefsManager::SetDateTime("t", when); },
         [when] {
             kit::DateTime read = PlayerPrefsManager::GetDateTime("t", kit::DateTime::MinValue());
             EXPECT_EQ(read.Ticks, when.Ticks);
             EXPECT_EQ(read.Kind, kit::DateTimeKind::Unspecified);
         },
         "__t_dt", [] { return PlayerPrefs::GetString("__t_dt") == "638712345678901234"; }},
    };
    // All rows share one store, so each needs a key of its own. A repeated key would already be
    // present from the earlier row and fail the HasKey check below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        c.check(); // before the drain: reads see the queued write
        EXPECT_FALSE(PlayerPrefs::HasKey(c.storedKey)) << "written before the main thread drained";
        MainThreadDispatcher::Drain();
        // The queue is empty now, so the same check has to be answered from the store.
        c.check();
        EXPECT_TRUE(c.stored());
    }
    PlayerPrefsManager::Save();
    // Save is queued like a write. Without this drain it would not have run, and the reopened
    // store would lack the rows.
    MainThreadDispatcher::Drain();
    kittest::ReopenStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after reopening");
        c.check();
    }
}

TEST_F(PrefsWrapperTest, StoredTextsParseByTheirRules) {
    struct Case {
        const char* stored;
        long long bigDefault;
        const char* big;
        double doubleDefault;
        double asDouble;
    };
    // A big integer takes the whole part before a point or a comma, cutting toward zero: "-3.9"
    // gives -3, not -4. It does not read exponents, so "1e+21" falls back to 5 although the same
    // text is a valid double. The default of -1 for "12,7" shows that the double was refused as a
    // whole, not read as 12 or 127.
    const Case cases[] = {
        {"12.7", 5, "12", 0, 12.7},
        {"12,7", 5, "12", -1, -1}, // a comma is no decimal mark for a double
        {" 40 ", 5, "40", 0, 40},
        {"-3.9", 5, "-3", 0, -3.9},
        {"98765432109876543210", 5, "98765432109876543210", 0, 98765432109876543210.0},
        {"1e+21", 5, "5", 0, 1e21},
        {"seven", 5, "5", 7.5, 7.5},
        {"", 5, "5", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written straight to the store, since the manager's setters would not produce malformed
        // text. Rows can reuse one key because the manager reads the text anew on each call.
        PlayerPrefs::SetString("__x", c.stored);
        EXPECT_EQ(PlayerPrefsManager::GetBigInteger("x", kit::BigInteger(c.bigDefault)).ToString(), c.big);
        EXPECT_EQ(PlayerPrefsManager::GetDouble("x", c.doubleDefault), c.asDouble);
    }
    EXPECT_EQ(PlayerPrefsManager::GetBigInteger("absent").ToString(), "0");

    PlayerPrefs::SetString("__when_dt", "not ticks");
    kit::DateTime fallback = kit::DateTime::FromTicks(5);
    EXPECT_EQ(PlayerPrefsManager::GetDateTime("when", fallback), fallback);
    EXPECT_EQ(PlayerPrefsManager::GetDateTime("never", fallback), fallback);
    // Without a given default, a missing date-time reads as the current time. The clock moves on
    // between the two calls, so this lower bound is taken first and compared with "not earlier
    // than".
    kit::DateTime before = kit::DateTime::UtcNow();
    EXPECT_GE(PlayerPrefsManager::GetDateTime("never"), before);
}

TEST_F(PrefsWrapperTest, BooleansReadStrictlyInTheManagerAndLooselyInCachedVariables) {
    // The same name needs two raw entries, one with the manager's prefix and one without it for
    // the cached variable.
    PlayerPrefs::SetInt("__two", 2);
    PlayerPrefs::SetInt("two", 2);
    // The manager takes 2 as false, the cached variable as true. Each default is the opposite of
    // the expected result, so neither check can pass by falling back.
    EXPECT_FALSE(PlayerPrefsManager::GetBool("two", true));
    EXPECT_TRUE(kit::PlayerPrefsCachedVariableBool("two", false).Value());
    EXPECT_TRUE(PlayerPrefsManager::GetBool("absent", true));
}

TEST_F(PrefsWrapperTest, DeletesAreQueuedAndSeenAtOnce) {
    PlayerPrefsManager::SetInt("a", 1);
    PlayerPrefsManager::SetInt("b", 2);
    MainThreadDispatcher::Drain();
    PlayerPrefsManager::DeleteKey("a");
    // The queued delete hides the key from the manager's reads at once, while the raw entry stays
    // until the drain.
    EXPECT_FALSE(PlayerPrefsManager::HasKey("a"));
    EXPECT_EQ(PlayerPrefsManager::GetInt("a", 9), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey("__a"));
    MainThreadDispatcher::Drain();
    EXPECT_FALSE(PlayerPrefs::HasKey("__a"));

    // This key lacks the prefix, to show that DeleteAll empties the whole store and not only the
    // manager's own keys.
    PlayerPrefs::SetInt("raw", 3);
    PlayerPrefsManager::DeleteAll();
    // Queued behind the DeleteAll, so it must survive it: reads find this value while "b" is
    // already hidden, and the drain keeps the same order.
    PlayerPrefsManager::SetInt("after", 4);
    EXPECT_FALSE(PlayerPrefsManager::HasKey("b"));
    EXPECT_EQ(PlayerPrefsManager::GetInt("after", 0), 4);
    MainThreadDispatcher::Drain();
    EXPECT_FALSE(PlayerPrefs::HasKey("raw"));
    EXPECT_FALSE(PlayerPrefs::HasKey("__b"));
    EXPECT_EQ(PlayerPrefs::GetInt("__after"), 4);
}

TEST_F(PrefsWrapperTest, WritesReachTheDiskOnlyThroughASave) {
    PlayerPrefsManager::SetInt("kept", 1);
    PlayerPrefsManager::Save();
    // Comes after the save in the queue. The drain therefore runs write, save, write, and this
    // last value exists only in memory when the store is reopened.
    PlayerPrefsManager::SetInt("lost", 2);
    MainThreadDispatcher::Drain();
    kittest::ReopenStore();
    EXPECT_EQ(PlayerPrefsManager::GetInt("kept", 0), 1);
    EXPECT_FALSE(PlayerPrefsManager::HasKey("lost"));

    // No Save call follows here: Flush has to run the queued write and save it too.
    PlayerPrefsManager::SetInt("flushed", 3);
    MainThreadDispatcher::Flush(); // what pause, focus loss and quit do
    kittest::ReopenStore();
    EXPECT_EQ(PlayerPrefsManager::GetInt("flushed", 0), 3);
}

TEST_F(PrefsWrapperTest, CachedManagerKeepsBooleansInMemory) {
    PlayerPrefsManagerCached::SetBool("x", true);
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("x", false));
    MainThreadDispatcher::Drain();
    PlayerPrefs::SetInt("__x", 0); // changed underneath: the cache still answers
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("x", false));
    PlayerPrefs::SetInt("__y", 1);
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("y", false));
    PlayerPrefs::SetInt("__y", 0);
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("y", false)) << "read once, then cached";
    // Must drop the remembered true as well as the stored key, or the next read would still answer
    // true.
    PlayerPrefsManagerCached::DeleteKey("y");
    EXPECT_FALSE(PlayerPrefsManagerCached::GetBool("y", false));
    PlayerPrefsManagerCached::SetInt("n", 5);
    EXPECT_EQ(PlayerPrefsManagerCached::GetInt("n", 0), 5);
    EXPECT_EQ(PlayerPrefs::GetString("n", "none"), "none") << "the same prefixed key as the manager";
}

TEST_F(PrefsWrapperTest, CachedVariablesWriteAndSaveOnlyOnChange) {
    kit::PlayerPrefsCachedVariableInt games("TavrixMetaBoosterHolder.gamesPlayed", 0);
    EXPECT_EQ(games.Value(), 0);
    EXPECT_EQ(games.Inc(), 1);
    // A cached variable does not use the queue: Inc has written and saved by the time it returns.
    EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());
    // This raw write serves as a probe. If Set(1) wrote, the 40 would be gone, and if it saved,
    // the unsaved mark would be cleared.
    PlayerPrefs::SetInt("TavrixMetaBoosterHolder.gamesPlayed", 40); // changed underneath, not saved
    games.Set(1);
    EXPECT_EQ(PlayerPrefs::GetInt("TavrixMetaBoosterHolder.gamesPlayed"), 40) << "an equal value writes nothing";
    EXPECT_TRUE(PlayerPrefs::Store().HasUnsavedChanges()) << "and saves nothing";
    // Counts down from the remembered 1, not from the 40 in the store, which would give 39. The
    // change overwrites the 40 and saves.
    EXPECT_EQ(games.Dec(), 0);
    EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());
    kittest::ReopenStore();
    // The default of 7 tells a stored 0 from a missing key.
    EXPECT_EQ(kit::PlayerPrefsCachedVariableInt("TavrixMetaBoosterHolder.gamesPlayed", 7).Value(), 0);

    kit::PlayerPrefsCachedVariableString id("NORREL_SESSION_ID", "");
    id.Set("");
    EXPECT_TRUE(PlayerPrefs::HasKey("NORREL_SESSION_ID")) << "an empty text is written even when unchanged";
    kit::PlayerPrefsCachedVariableFloat volume("volume", 0.5f);
    volume.Set(0.25f);
    kit::PlayerPrefsCachedVariableBool first("NorrelApp.is_first_launch", true);
    first.Set(false);
    // Nothing was saved explicitly, so the values read below prove that each changing Set saved by
    // itself. New variables are built because the old ones would answer from memory.
    kittest::ReopenStore();
    EXPECT_EQ(kit::PlayerPrefsCachedVariableFloat("volume", 1).Value(), 0.25f);
    EXPECT_FALSE(kit::PlayerPrefsCachedVariableBool("NorrelApp.is_first_launch", true).Value());
}

TEST_F(PrefsWrapperTest, WritesFromAnotherThreadLandOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i) {
            PlayerPrefsManager::SetInt("progress", i);
            // Runs between two progress writes of the same queue. The vector needs no lock, as it
            // is touched only on the main thread during the drain, while it is still in scope.
            MainThreadDispatcher::Enqueue([&order, i, mainThread] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                order.push_back(i);
            });
        }
    });
    worker.join();
    // Joining the worker runs nothing: queued work waits for the main thread to drain it.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(PlayerPrefsManager::GetInt("progress", -1), 499) << "reads see writes still queued";
    MainThreadDispatcher::Drain();
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(PlayerPrefs::GetInt("__progress", -1), 499);
}

} // namespace
