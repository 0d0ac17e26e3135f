// Files, storage, other apps and time utilities.
#include "engine/core/Log.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/AppInfo.h"
#include "engine/device/DeviceFiles.h"
#include "engine/device/UrlLauncher.h"
#include "kit/utils/AppInstallChecker.h"
#include "kit/utils/StorageChecker.h"
#include "kit/utils/TimeUtils.h"
#include "kit/net/UrlUtils.h"
#include "kit/utils/ZeoFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace kit;
using namespace std::chrono_literals;

namespace {

// Captures console lines for the length of a test.
struct ConsoleLines {
    // Declared before the sink on purpose: members are destroyed in reverse order, so the vector
    // outlives the callback that appends to it. The callback holds this, so an instance has to
    // stay where it was created.
    std::vector<std::string> lines;
    engine::ScopedLogSink sink{[this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); }};
    // Looks for a substring, so a test can give just the fixed start of a message whose end
    // varies.
    bool Has(std::string_view text) const {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// ---- storage ----

TEST(StorageInfoTest, DerivedFiguresClampAsSpecified) {
    // The 64-bit literal matters for the products below: 3 * GiB is 3221225472, which does not fit
    // a 32-bit int.
    constexpr std::int64_t GiB = 1LL << 30;
    // The arguments are free, then total. With 3 GiB free of 2 GiB the used figure would be -1 GiB
    // and is held at 0, while the free figure is not cut down to the total: 3 GiB stays 3072 MB.
    const StorageChecker::StorageInfo overFull(3 * GiB, 2 * GiB);
    EXPECT_EQ(overFull.UsedBytes(), 0);
    EXPECT_EQ(overFull.FreeMB(), 3072);
    EXPECT_FLOAT_EQ(overFull.FreeGB(), 3.0f);

    // 2^52 bytes are 2^32 MB, more than a 32-bit int can hold, so the megabyte figures stop at
    // 2147483647 instead of wrapping round to 0.
    const StorageChecker::StorageInfo huge(0, 1LL << 52);
    EXPECT_EQ(huge.TotalMB(), 2147483647);
    EXPECT_EQ(huge.UsedMB(), 2147483647);

    // Negative input becomes 0 in the stored fields themselves, not just in the figures derived
    // from them.
    const StorageChecker::StorageInfo negative(-5, -7);
    EXPECT_EQ(negative.FreeBytes, 0);
    EXPECT_EQ(negative.TotalBytes, 0);

    // Free is one byte short of 1 MB and total is 3 MB plus one byte. Used is 3145729 - 1048575 =
    // 2097154 bytes, which is 2 whole MB; subtracting the rounded figures would give 3 - 0 = 3.
    // The bytes therefore have to be subtracted before the division.
    const StorageChecker::StorageInfo partial(1048575, 3 * 1048576 + 1);
    EXPECT_EQ(partial.FreeMB(), 0); // whole division
    EXPECT_EQ(partial.UsedMB(), 2);
}

// Runs the same query on both sides of SDK level 18, where Android's StatFs gained its 64-bit byte
// counts. The exact total is compared from that level up; below it the figures just have to be
// plausible.
TEST(StorageCheckerTest, ReadsTheDataFolderVolumeOnOldAndNewSdkLevels) {
    for (int sdk : {33, 17}) {
        engine::AndroidBuild::SetSdkInt(sdk);
        StorageChecker::StorageInfo info;
        ASSERT_TRUE(StorageChecker::TryGetStorageInfo(info)) << sdk;
        // Only the capacity serves for an exact comparison, because free space can change between
        // the two readings.
        const auto space = fs::space(engine::DeviceDataFolder());
        EXPECT_GT(info.TotalBytes, 0);
        EXPECT_LE(info.FreeBytes, info.TotalBytes);
        if (sdk >= 18) {
            EXPECT_EQ(info.TotalBytes, static_cast<std::int64_t>(space.capacity));
        }
    }
    // The SDK level is static, so without this the 17 from the last pass would stay in force for
    // later tests.
    engine::AndroidBuild::SetSdkInt(33);
}

// Covers three ways to fail: an empty path, a folder that does not exist and a bridge that fails.
// Each comes back as false, and for the two bad paths the warnings are checked as well.
TEST(StorageCheckerTest, FailuresAreWarningsAndFalse) {
    ConsoleLines console;
    StorageChecker::StorageInfo info;
    EXPECT_FALSE(StorageChecker::TryGetStorageInfo("", info));
    EXPECT_TRUE(console.Has("[StorageChecker] Path is null or empty."));
    EXPECT_FALSE(StorageChecker::TryGetStorageInfo("/no/such/folder/anywhere", info));
    // The expected text stops after the colon, since what follows is the reason given for the
    // failure. A missing folder leaves two lines: this one with the reason and a general one with
    // the path.
    EXPECT_TRUE(console.Has("[StorageChecker] Android StatFs failed for '/no/such/folder/anywhere': "));
    EXPECT_TRUE(console.Has("[StorageChecker] Failed to get bytes for path: /no/such/folder/anywhere"));
    // With the bridge failing, even the data folder, readable in the test above, gives false. The
    // switch is static and has to be turned off again, or later tests would run against a failing
    // bridge.
    engine::AndroidBridge::SetFailing(true);
    EXPECT_FALSE(StorageChecker::TryGetStorageInfo(info));
    engine::AndroidBridge::SetFailing(false);
}

// ---- other apps ----

class OtherAppsTest : public ::testing::Test {
protected:
    // Package list, opener and link history are static and shared by the tests, so each test
    // starts from known values: one installed app, a harmless command in place of a browser and an
    // empty history. The reset comes before the package list is set, so that the list is what the
    // test sees.
    void SetUp() override {
        engine::PackageManager::Reset();
        engine::PackageManager::SetInstalledPackages({"com.tavrix.app"});
        engine::UrlLauncher::SetOpener({"true"}); // opens nothing, records the link
        engine::UrlLauncher::ClearHistory();
    }
    void TearDown() override {
        engine::PackageManager::Reset();
        engine::AndroidBridge::SetFailing(false);
        engine::UrlLauncher::WaitForOpeners();
        engine::UrlLauncher::SetOpener({});
    }
    static std::vector<std::string> Opened() { return engine::UrlLauncher::History(); }
};

// The result of Launch says whether the app was started, not whether anything happened: sending
// the user to the store still returns false.
TEST_F(OtherAppsTest, InstallCheckAndLaunch) {
    EXPECT_TRUE(AppInstallChecker::CheckAppInstallation("com.tavrix.app"));
    EXPECT_FALSE(AppInstallChecker::CheckAppInstallation("com.other.app"));

    // The second argument permits the store page as a fallback. It has no effect here, because the
    // app is installed and starts, so no link is opened.
    EXPECT_TRUE(AppInstallChecker::Launch("com.tavrix.app", true));
    EXPECT_EQ(engine::PackageManager::StartedPackages(), std::vector<std::string>{"com.tavrix.app"});
    EXPECT_TRUE(Opened().empty());

    EXPECT_FALSE(AppInstallChecker::Launch("com.other.app", false)); // not installed, no market
    EXPECT_TRUE(Opened().empty());
    EXPECT_FALSE(AppInstallChecker::Launch("com.other.app", true));
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.other.app"});

    // When the bridge fails, an installed app counts as not installed; the failure does not reach
    // the caller as an exception.
    engine::AndroidBridge::SetFailing(true);
    EXPECT_FALSE(AppInstallChecker::CheckAppInstallation("com.tavrix.app"));
}

// Follows four calls that leave three links. An empty id stands for this app's own identifier, a
// missing app leads to its store page, and the installed app is started and so adds no link.
TEST_F(OtherAppsTest, StorePagesUseTheSettingAndEncodeTheId) {
    StorePage::SetBaseUrl("https://store.example.test/details");
    AppInstallChecker::OpenStore("");
    AppInstallChecker::OpenStore("a b&c");
    AndroidAppStarter::StartApplication("com.missing");
    AndroidAppStarter::StartApplication("com.tavrix.app");
    // The base address is static. It is cleared again because InstallCheckAndLaunch expects links
    // to the Play store.
    StorePage::SetBaseUrl("");
    // The id is percent-encoded: the space becomes %20 and the & becomes %26. Left as it is, the &
    // would end the id and begin another query parameter.
    EXPECT_EQ(Opened(), (std::vector<std::string>{
                            "https://store.example.test/details?id=" + engine::AppInfo::Identifier(),
                            "https://store.example.test/details?id=a%20b%26c",
                            "https://store.example.test/details?id=com.missing",
                        }));
    EXPECT_EQ(engine::PackageManager::StartedPackages(), std::vector<std::string>{"com.tavrix.app"});
}

// ---- time ----

struct DurationCase {
    const char* from;
    const char* to;
    // Empty means the pair is refused, which is a different outcome from a span of zero.
    std::optional<Duration> expected;
};

// The zone is fixed at two hours ahead of UTC so that times without a zone give the same result on
// every machine: 12:00 local is then 10:00Z, and the fourth row comes to zero.
TEST(TimeUtilsTest, GetDurationSafeTable) {
    engine::WallClock::SetZoneOffset(120min);
    // A Duration counts ticks of 100 ns, so 1.5 s is 15,000,000. In the third row 12:00+02:00 is
    // 10:00Z, half an hour before the end. The refused rows cover a start after the end, empty
    // text, words, a day and an hour that do not exist, and characters left over after a valid
    // time.
    const DurationCase cases[] = {
        {"2026-12-27T10:00:00Z", "2026-12-27T10:00:01.5Z", Duration(15'000'000)},
        {"2026-12-27T10:00:00.0000000Z", "2026-12-28T10:00:00.0000000Z", std::chrono::duration_cast<Duration>(24h)},
        {"2026-12-27T12:00:00+02:00", "2026-12-27T10:30:00Z", std::chrono::duration_cast<Duration>(30min)},
        {"2026-12-27T12:00:00", "2026-12-27T10:00:00Z", Duration::zero()}, // no zone: local time
        {"2026-12-27T10:00:00Z", "2026-12-27T10:00:00Z", Duration::zero()},
        {"2026-12-27T10:00:01Z", "2026-12-27T10:00:00Z", std::nullopt}, // from later than to
        {"", "2026-12-27T10:00:00Z", std::nullopt},
        {"2026-12-27T10:00:00Z", "", std::nullopt},
        {"yesterday", "2026-12-27T10:00:00Z", std::nullopt},
        {"2026-02-30T10:00:00Z", "2026-12-27T10:00:00Z", std::nullopt},
        {"2026-12-27T25:00:00Z", "2026-12-27T10:00:00Z", std::nullopt},
        {"2026-12-27T10:00:00Zjunk", "2026-12-27T11:00:00Z", std::nullopt},
    };
    // Presence is compared first and the ticks only when both sides have a value, so a wrong
    // refusal is reported as a failure and an empty optional is not read.
    for (const auto& c : cases) {
        const auto got = TimeUtils::GetDurationSafe(c.from, c.to);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.from << " -> " << c.to;
        if (got && c.expected) {
            EXPECT_EQ(got->count(), c.expected->count()) << c.from << " -> " << c.to;
        }
    }
    // Unlike the safe form, a negative span is a result.
    EXPECT_EQ(TimeUtils::GetDuration("2026-12-27T10:00:01Z", "2026-12-27T10:00:00Z"), Duration(-10'000'000));
    // Gives up the fixed offset, which is static and would otherwise shift zoneless times in later
    // tests.
    engine::WallClock::SetZoneOffset(std::nullopt);
}

// The comparer has to return exactly -1, 0 or 1, not just a number of the right sign.
TEST(TimeUtilsTest, CompareAndElapsed) {
    EXPECT_EQ(DurationComparer::CompareDurations(Duration(1), Duration(2)), -1);
    EXPECT_EQ(DurationComparer::CompareDurations(Duration(2), Duration(2)), 0);
    EXPECT_EQ(DurationComparer::CompareDurations(Duration(3), Duration(2)), 1);

    // The clock has to be fixed before the tracker is made, because the tracker takes its starting
    // point on construction. Advance then moves the time by 75 seconds without any waiting, and
    // the exact comparison holds.
    engine::WallClock::SetFixedNow(engine::WallClock::FromUtc({2026, 12, 27, 10, 0, 0}));
    ElapsedTimeTracker tracker;
    engine::WallClock::Advance(75s);
    EXPECT_EQ(tracker.GetElapsedTime(), std::chrono::duration_cast<Duration>(75s));
    // Start on a running tracker moves its starting point to now, so the 75 seconds are forgotten.
    tracker.Start();
    EXPECT_EQ(tracker.GetElapsedTime(), Duration::zero());
    engine::WallClock::SetFixedNow(std::nullopt);
}

// ---- query strings ----

TEST(UrlUtilsTest, ParseQueryString) {
    ConsoleLines console;
    // The leading ? is dropped, the second a replaces the first, and %20 is decoded while + stays
    // a plus. The empty pair between the two & signs and c=d=e, which has two equals signs, are
    // skipped with a warning and do not spoil the rest.
    const auto parsed = UrlUtils::ParseQueryString("?a=1&&b=x%20y&a=2&c=d=e&plus=a+b");
    EXPECT_EQ(parsed, (std::map<std::string, std::string>{{"a", "2"}, {"b", "x y"}, {"plus", "a+b"}}));
    // Counts whole lines, since the warning ends with the pair itself: for an empty pair it is the
    // bare prefix. Has would not do here, as the line for c=d=e contains that prefix too.
    int empties = 0;
    for (const auto& line : console.lines)
        if (line == "[UrlUtils][ParseQueryString] Skipping malformed query pair: ") ++empties;
    EXPECT_EQ(empties, 1);
    EXPECT_TRUE(console.Has("Skipping malformed query pair: c=d=e"));
    EXPECT_TRUE(UrlUtils::ParseQueryString("").empty());
    // %41 is decoded to A. %zz is not hexadecimal and %4 is cut short, so both stay as written
    // instead of failing the whole text.
    EXPECT_EQ(UrlUtils::UnescapeDataString("%41%zz%4"), "A%zz%4");
}

// ---- files ----

class ZeoFilesTest : public ::testing::Test {
protected:
    // Clears both folders first, because a run that was broken off may have left them behind.
    void SetUp() override {
        _root = engine::DeviceDataFolder() / ("files-" + TestName());
        fs::remove_all(_root);
        fs::remove_all(Outside());
        fs::create_directories(_root);
    }
    // remove_all deletes symbolic links without following them, so links in _root do not take
    // their targets along. The outside folder therefore needs a removal of its own.
    void TearDown() override {
        fs::remove_all(_root);
        fs::remove_all(Outside());
    }
    // Creates missing parent folders, as opening a stream does not. The temporary stream closes at
    // the end of the statement, so the file is complete when the call returns.
    static void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    // A folder next to the data folder, not inside it.
    static fs::path Outside() { return engine::DeviceDataFolder().parent_path() / ("outside-of-data-" + TestName()); }
    // Tests run side by side in one data folder: each works in folders of its own.
    static std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    fs::path _root;
};

// Every folder here holds at most one file and one subfolder. The order in which a folder is
// listed is unspecified, so a second file beside a.txt would make the expected list unreliable.
TEST_F(ZeoFilesTest, HandleRecursivelyVisitsFilesFirstThenSubdirectoriesInnermostFirst) {
    Touch(_root / "a.txt");
    Touch(_root / "sub" / "b.txt");
    Touch(_root / "sub" / "deeper" / "c.txt");
    std::vector<std::string> visits;
    auto rel = [&](const fs::path& p) { return fs::relative(p, _root).string(); };
    ZeoFiles::HandleRecursively(
        _root, [&](const fs::path& p) { visits.push_back("f " + rel(p)); },
        [&](const fs::path& p) { visits.push_back("d " + rel(p)); });
    // A subfolder is reported after everything in it, so a caller that deletes as it goes finds
    // each folder already empty. The starting folder itself is not reported.
    EXPECT_EQ(visits,
              (std::vector<std::string>{"f a.txt", "f sub/b.txt", "f sub/deeper/c.txt", "d sub/deeper", "d sub"}));
    ZeoFiles::HandleRecursively(_root / "missing", {}, {}); // nothing, no failure
}

// The flag says whether the last part of the path is a file name. With true, p and q are created
// and file.bin is not, neither as a folder nor as a file.
TEST_F(ZeoFilesTest, PrepareDirectoriesForAFolderOrAFile) {
    ZeoFiles::PrepareDirectories(_root / "x" / "y", false);
    EXPECT_TRUE(fs::is_directory(_root / "x" / "y"));
    ZeoFiles::PrepareDirectories(_root / "p" / "q" / "file.bin", true);
    EXPECT_TRUE(fs::is_directory(_root / "p" / "q"));
    EXPECT_FALSE(fs::exists(_root / "p" / "q" / "file.bin"));
}

// The meta file is a sibling that bears the folder's name plus .meta, so removing the tree alone
// would leave it behind. keep.txt shows that other siblings are not touched.
TEST_F(ZeoFilesTest, DeleteRemovesTheTreeAndItsMetaFile) {
    Touch(_root / "cache" / "one.bin");
    Touch(_root / "cache" / "nested" / "two.bin");
    Touch(_root / "cache.meta");
    Touch(_root / "keep.txt");
    EXPECT_TRUE(ZeoFiles::DeleteDirectoryRecursively(_root / "cache"));
    EXPECT_FALSE(fs::exists(_root / "cache"));
    EXPECT_FALSE(fs::exists(_root / "cache.meta"));
    EXPECT_TRUE(fs::exists(_root / "keep.txt"));
}

// Deletion must not reach anything beyond the data folder, whether by a direct path, by .. or
// through a link. The file in the outside folder is the witness: it has to survive every call.
TEST_F(ZeoFilesTest, DeleteRefusesPathsThatLeadOutOfTheDataFolder) {
    ConsoleLines console;
    Touch(Outside() / "precious.txt");
    fs::create_directory_symlink(Outside(), _root / "link-out");
    Touch(_root / "tree" / "inner.txt");
    fs::create_directory_symlink(Outside(), _root / "tree" / "link-inside-tree");

    // The second path climbs from the test folder to the data folder and on to its parent, so it
    // names the outside folder in another way. The data folder itself is refused as well, as are
    // the root and an empty path.
    const fs::path refused[] = {
        Outside(),
        _root / ".." / ".." / Outside().filename(),
        _root / "sub" / ".." / "tree", // ".." is refused even when it stays inside
        _root / "link-out",
        engine::DeviceDataFolder(),
        "/",
        "",
    };
    for (const auto& path : refused) EXPECT_FALSE(ZeoFiles::DeleteDirectoryRecursively(path)) << path;
    EXPECT_TRUE(console.Has("[ZeoFiles] refused to delete: path outside the data folder refused"));
    EXPECT_TRUE(console.Has("[ZeoFiles] refused to delete: path with '..' refused"));
    EXPECT_TRUE(fs::exists(Outside() / "precious.txt"));
    EXPECT_TRUE(fs::exists(_root / "tree" / "inner.txt"));

    // A link to a folder inside is refused too: it is not a directory of ours.
    fs::create_directory_symlink(_root / "tree", _root / "link-in");
    // Following this link would remove the tree it points to, so the file inside is checked again
    // afterwards.
    EXPECT_FALSE(ZeoFiles::DeleteDirectoryRecursively(_root / "link-in"));
    EXPECT_TRUE(fs::exists(_root / "tree" / "inner.txt"));

    // A link inside the tree goes with the tree; its target stays.
    EXPECT_TRUE(ZeoFiles::DeleteDirectoryRecursively(_root / "tree"));
    EXPECT_FALSE(fs::exists(_root / "tree"));
    EXPECT_TRUE(fs::exists(Outside() / "precious.txt"));
}

TEST(ZeoFilesNamesTest, GetWithoutExtension) {
    // Only the last extension goes, so a.b.c gives a.b. A dot counts only after the last
    // separator, which may be / or \, so dir.old/file is unchanged. A dot at the very end has no
    // extension behind it and stays.
    const std::pair<const char*, const char*> cases[] = {
        {"dir/file.txt", "dir/file"}, {"dir.old/file", "dir.old/file"}, {"file", "file"}, {"a.b.c", "a.b"},
        {"file.", "file."},           {"dir\\x.y", "dir\\x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ZeoFiles::GetWithoutExtension(in), out) << in;
}

} // namespace
