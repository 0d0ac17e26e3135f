/*
 * Checks a preference store that keeps typed values in a file: what survives a save and reopen,
 * what a read gives when key or type does not match, and what happens when the file is damaged,
 * may not be written, or the process is killed. Most tests open a store on a file in a folder of
 * their own, close it, and open a second one, so that the values must come from disk. The crash
 * tests fork a child that reports progress through a pipe until the parent kills it, then inspect
 * the file it left. The permission test also runs in a child, which gives up root and returns its
 * verdict as text and an exit code. TX_DATA_DIR must name the base folder.
 */
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder named after it, so tests do not see each other's files, and collects
// the messages its stores send.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TX_DATA_DIR");
        // A failed assertion leaves SetUp here, before a path is built from a null pointer and
        // removed.
        ASSERT_NE(base, nullptr);
        _dir = fs::path(base) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would otherwise be read back as saved values.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _file = _dir / "prefs.db";
    }

    // Each call builds a new store on the same file. The message callback holds `this`, so a store
    // must not outlive the fixture.
    std::unique_ptr<engine::PrefsStore> Open() {
        return std::make_unique<engine::PrefsStore>(_file, [this](const std::string& m) { _messages.push_back(m); });
    }

    // Looks at the names directly in the test folder, not in folders below it.
    int FilesNamedLike(const std::string& part) const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(_dir))
            if (entry.path().filename().string().find(part) != std::string::npos) ++n;
        return n;
    }

    fs::path _dir;
    fs::path _file;
    std::vector<std::string> _messages;
};

TEST_F(PrefsStoreTest, TypedValuesSurviveSaveAndReopen) {
    struct Case {
        std::string key;
        std::variant<int, float, std::string> value;
    };
    // The values are picked to break careless storage: one third changes if written with too few
    // digits, 1.0e-30 becomes 0 in fixed notation, the quotes end an SQL literal if pasted into a
    // statement, and the text with a NUL, built with length 3, shrinks to "a" if handled as a C
    // string.
    const std::vector<Case> cases = {
        {"int.zero", 0},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.max", std::numeric_limits<int>::max()},
        {"float.negative", -1.25f},
        {"float.tiny", 1.0e-30f},
        {"float.third", 1.0f / 3.0f},
        {"text.empty", std::string()},
        {"text.unicode", std::string("Пасьянс \xE2\x99\xA0 ok")},
        {"text.sql", std::string("'); DROP TABLE prefs; --")},
        {"text.nul", std::string("a\0b", 3)},
        {"key with 'quote\"", 7},
    };
    {
        // The inner scope destroys this store, so the checks below read from the file and not from
        // its memory.
        auto store = Open();
        for (const auto& c : cases) {
            if (auto* i = std::get_if<int>(&c.value)) store->SetInt(c.key, *i);
            if (auto* f = std::get_if<float>(&c.value)) store->SetFloat(c.key, *f);
            if (auto* s = std::get_if<std::string>(&c.value)) store->SetString(c.key, *s);
        }
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    // The defaults 42, 42.0f and "x" differ from all stored values, so a lost key or a changed
    // type cannot pass as a match.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(store->HasKey(c.key));
        if (auto* i = std::get_if<int>(&c.value)) {
            EXPECT_EQ(store->GetInt(c.key, 42), *i);
        } else if (auto* f = std::get_if<float>(&c.value)) {
            EXPECT_EQ(store->GetFloat(c.key, 42.0f), *f);
        } else {
            EXPECT_EQ(store->GetString(c.key, "x"), std::get<std::string>(c.value));
        }
    }
    // An ordinary save and reopen must send no message.
    EXPECT_TRUE(_messages.empty());
}

TEST_F(PrefsStoreTest, MissingKeysAndOtherTypesGiveTheDefault) {
    auto store = Open();
    store->SetInt("i", 5);
    store->SetString("s", "7");
    EXPECT_EQ(store->GetInt("absent", -3), -3);
    // Types are not converted: the int 5 read as a float gives the default 2.5, not 5.0, and
    // below, the text "7" read as an int gives 1, not 7.
    EXPECT_EQ(store->GetFloat("i", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetInt("s", 1), 1);
    EXPECT_FALSE(store->HasKey("absent"));
    // A later write of another type replaces the value and its type.
    store->SetFloat("i", 0.5f);
    EXPECT_EQ(store->GetFloat("i"), 0.5f);
    EXPECT_EQ(store->GetInt("i", 9), 9);
}

TEST_F(PrefsStoreTest, OnlySavedChangesPersist) {
    {
        auto store = Open();
        store->SetInt("kept", 1);
        store->SetInt("deleted", 2);
        store->SetInt("overwritten", 3);
        ASSERT_TRUE(store->Save());
        store->DeleteKey("deleted");
        store->SetInt("overwritten", 4);
        EXPECT_TRUE(store->HasUnsavedChanges());
        ASSERT_TRUE(store->Save());
        EXPECT_FALSE(store->HasUnsavedChanges());
        store->SetInt("unsaved", 5);
        // Neither of these two writes is saved before the store goes away, so finding 1 and not 6
        // below shows that destruction does not save.
        store->SetInt("kept", 6);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_EQ(store->GetInt("overwritten"), 4);
    EXPECT_FALSE(store->HasKey("unsaved"));
}

TEST_F(PrefsStoreTest, DeleteAllClearsTheFileAndKeepsLaterWrites) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetString("b", "x");
        ASSERT_TRUE(store->Save());
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        // The clear and this write go out in the same Save. They must be applied in call order; a
        // clear applied last would take "c" with it.
        store->SetInt("c", 3);
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("c"), 3);
}

TEST_F(PrefsStoreTest, UnreadableFileIsMovedAsideAndAFreshStoreUsed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    // Each row damages a good file in a different way: replaced by plain text, overwritten in the
    // middle while the start stays intact, or cut to 40 bytes, which is less than SQLite's
    // 100-byte file header.
    const std::vector<Case> cases = {
        {"not a database",
         [](const fs::path& f) {
             std::ofstream out(f, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 200; ++i) out << "this is not a database\n";
         }},
        {"damaged pages",
         [](const fs::path& f) {
             // The middle is used so that the header still looks right and the damage shows up
             // only when the content behind it is read.
             auto size = fs::file_size(f);
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(static_cast<std::streamoff>(size / 2));
             for (int i = 0; i < 4096; ++i) io.put(static_cast<char>(0xA5));
         }},
        {"truncated header", [](const fs::path& f) { fs::resize_file(f, 40); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _messages.clear();
        {
            auto store = Open();
            // 400 values of 100 bytes make about 40 KB, enough for the middle of the file to lie
            // well behind its header.
            for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
            ASSERT_TRUE(store->Save());
        }
        // Fold the log into the main file, then damage it.
        fs::remove(fs::path(_file.string() + "-wal"));
        // With both side files gone, nothing next to the main file can supply good pages and hide
        // the damage.
        fs::remove(fs::path(_file.string() + "-shm"));
        c.damage(_file);

        auto store = Open();
        ASSERT_TRUE(store->MovedAsideTo().has_value());
        EXPECT_TRUE(fs::exists(*store->MovedAsideTo()));
        // One message per move, and it must name the new path so that the user can find the old
        // file.
        ASSERT_EQ(_messages.size(), 1u);
        EXPECT_NE(_messages[0].find(store->MovedAsideTo()->string()), std::string::npos);
        EXPECT_FALSE(store->HasKey("key1"));
        EXPECT_TRUE(store->IsPersistent());
        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->Save());
        // Closes the replacement store first, so the next one has to read "fresh" from the file
        // and must find that file good, with no second move.
        store.reset();
        auto again = Open();
        EXPECT_EQ(again->GetInt("fresh"), 1);
        EXPECT_FALSE(again->MovedAsideTo().has_value());
    }
}

TEST_F(PrefsStoreTest, StoreThatCannotBeCreatedWorksInMemory) {
    // A regular file in the place of the parent folder makes creation fail for root as well, which
    // file modes would not.
    std::ofstream(_dir / "blocker") << "a file where a folder should be";
    engine::PrefsStore store(_dir / "blocker" / "prefs.db", [this](const std::string& m) { _messages.push_back(m); });
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(_messages.size(), 1u);
    store.SetInt("x", 3);
    EXPECT_EQ(store.GetInt("x"), 3);
    EXPECT_FALSE(store.Save());
    // A failed save must keep the changes marked as unsaved.
    EXPECT_TRUE(store.HasUnsavedChanges());
}

// Reads one line from the child's pipe; false at end of file.
bool ReadLine(int fd, std::string& line) {
    // Reads byte by byte because nothing is buffered between calls: a larger read could swallow
    // the start of the next line. Text without a final newline counts as end of file.
    line.clear();
    char c;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

// Sends text and newline in one write. On failure it leaves through _exit, so the forked child
// does not run the test program's exit handlers or flush output buffers copied from the parent.
void Report(int fd, const std::string& text) {
    std::string line = text + "\n";
    if (write(fd, line.data(), line.size()) < 0) _exit(3);
}

// The child writes three related keys per save, reports each save, and is killed at a moment it
// does not choose: during a later save or between two of them.
TEST_F(PrefsStoreTest, KillDuringSavesNeverCorruptsTheStore) {
    // Kept across the rounds, since each round goes on with the file of the one before.
    int lastReported = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            engine::PrefsStore store(_file, [](const std::string&) {});
            // Goes on from the saved counter, so the numbers keep rising from round to round.
            for (int i = store.GetInt("counter") + 1;; ++i) {
                store.SetInt("counter", i);
                store.SetString("counter.text", std::to_string(i));
                store.SetFloat("counter.float", static_cast<float>(i));
                // The filler length changes with the counter, from 0 to 499 letters (503 gives 3),
                // so the amount of data differs between saves.
                for (int k = 0; k < 20; ++k) store.SetString("filler" + std::to_string(k), std::string(i % 500, 'f'));
                // The report follows a successful Save, so a number the parent reads stands for a
                // finished save.
                if (!store.Save()) _exit(2);
                Report(fds[1], std::to_string(i));
            }
        }
        // The parent must drop its copy of the write end, or ReadLine would never see end of file
        // if the child died early.
        close(fds[1]);
        std::string line;
        int saves = 0;
        // Waits for 30, 47 and 64 saves in the three rounds, so the kill falls at different
        // points.
        while (saves < 30 + round * 17 && ReadLine(fds[0], line)) {
            lastReported = std::stoi(line);
            ++saves;
        }
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        waitpid(child, &status, 0);
        // Closed after the child is gone; earlier, a report into the closed pipe could end it with
        // SIGPIPE instead of the intended kill.
        close(fds[0]);
        // kill also succeeds on a child that has exited but was not yet waited for, so the status
        // has to tell the two apart.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;

        auto store = Open();
        EXPECT_FALSE(store->MovedAsideTo().has_value());
        EXPECT_TRUE(_messages.empty());
        int counter = store->GetInt("counter");
        // The child runs on between its last report read here and the kill, so the counter may be
        // ahead: with 30 reported, 33 is fine. The other keys must then belong to save 33 too, as
        // a mix would mean that half a save reached the file.
        EXPECT_GE(counter, lastReported);
        EXPECT_EQ(store->GetString("counter.text"), std::to_string(counter));
        EXPECT_EQ(store->GetFloat("counter.float"), static_cast<float>(counter));
        EXPECT_EQ(store->GetString("filler7"), std::string(counter % 500, 'f'));
    }
}

TEST_F(PrefsStoreTest, KillAfterSaveLosesOnlyTheLaterWrites) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        engine::PrefsStore store(_file, [](const std::string&) {});
        store.SetInt("saved", 1);
        store.SetString("name", "first");
        if (!store.Save()) _exit(2);
        store.SetInt("saved", 2);
        store.SetString("name", "second");
        store.SetInt("unsaved", 3);
        // Reported after the later writes, so the kill comes when they exist in memory but were
        // not saved.
        Report(fds[1], "written");
        // Keeps the child alive until the kill, so the store's destructor never runs.
        for (;;) pause();
    }
    close(fds[1]);
    std::string line;
    ASSERT_TRUE(ReadLine(fds[0], line));
    ASSERT_EQ(line, "written");
    ASSERT_EQ(kill(child, SIGKILL), 0);
    waitpid(child, nullptr, 0);
    close(fds[0]);

    auto store = Open();
    EXPECT_FALSE(store->MovedAsideTo().has_value());
    EXPECT_EQ(store->GetInt("saved"), 1);
    EXPECT_EQ(store->GetString("name"), "first");
    EXPECT_FALSE(store->HasKey("unsaved"));
}

// Runs `scenario` in a child process without the power to ignore file modes (as root the child
// becomes "nobody" first, after handing it the test folder), so a read-only folder or file is one.
// As root, `dir` must be reachable by others (see below).
// The scenario returns what went wrong, empty when nothing did; the child's verdict is its exit code.
void RunWithoutOverride(const fs::path& dir, const std::function<std::string()>& scenario) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // The order matters: files are handed over while the child is still root, and the group is
        // changed before the user, because after setuid it may no longer change its group. Exit
        // code 5 is kept for a failure here.
        if (geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (lchown(entry.path().c_str(), 65534, 65534) != 0) _exit(5);
            if (chown(dir.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(5);
        }
        // What the scenario changes in memory stays in the child, so it has to return its finding
        // as text for the pipe.
        std::string failure = scenario();
        if (write(fds[1], failure.data(), failure.size()) < 0) _exit(3);
        _exit(failure.empty() ? 0 : 1);
    }
    close(fds[1]);
    // The pipe is read to its end before waitpid; waiting first could block both sides if the text
    // filled the pipe.
    std::string failure;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) failure.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // The skip returns from this helper only, so the caller still goes on to restore the file
    // modes.
    if (WEXITSTATUS(status) == 5) GTEST_SKIP() << "cannot drop the power to override file modes";
    EXPECT_EQ(WEXITSTATUS(status), 0) << failure;
}

// Returns the raw bytes of the file, or an empty string if it cannot be opened.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(PrefsStoreTest, AStoreItMayNotWriteIsKeptAndUsedInMemory) {
    struct Case {
        const char* name;
        fs::perms folder, file;
        bool corrupt;
        bool valuesRead; // the saved values are still served from memory
    };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms folderRw = fs::perms::owner_all;
    // Execute permission still lets files inside be reached, but without write permission nothing
    // can be created, renamed or removed in the folder.
    const fs::perms folderRo = fs::perms::owner_read | fs::perms::owner_exec;
    // As root the scenario runs as "nobody", which must reach the folder: a temporary folder then.
    fs::path temporary;
    if (geteuid() == 0) {
        std::string pattern = (fs::temp_directory_path() / "klondike-prefs-XXXXXX").string();
        // mkdtemp writes the chosen name into the string itself, so `pattern` is the real path
        // from here on.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        temporary = pattern;
        // mkdtemp makes the folder accessible to its owner alone; others need to pass through it
        // to reach the data folder.
        chmod(temporary.c_str(), 0755);
        _dir = temporary / "data";
        _file = _dir / "prefs.db";
    }
    // A destructor does the cleanup so that it also happens when a failed ASSERT leaves the test
    // early. When not root the path is empty and nothing is removed.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            if (!dir.empty()) fs::remove_all(dir, ec);
        }
    } cleanup{temporary};
    // In the last row the file itself may be written but not renamed, because that needs a
    // writable folder; so even a corrupt file has to stay where it is.
    const Case cases[] = {
        {"read-only data folder", folderRo, rw, false, true},
        {"read-only store file", folderRw, fs::perms::owner_read, false, true},
        {"unreadable store file", folderRw, fs::perms::none, false, false},
        {"corrupt store in a read-only folder", folderRo, rw, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // On the first pass as root the data folder does not exist yet, so an error here is
        // expected and ignored.
        fs::permissions(_dir, folderRw, ec);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        {
            auto store = Open();
            store->SetString("progress", "level 12");
            ASSERT_TRUE(store->Save());
        }
        fs::remove(fs::path(_file.string() + "-wal"));
        fs::remove(fs::path(_file.string() + "-shm"));
        if (c.corrupt) std::ofstream(_file, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
        // Read before the modes change, as the row without any permission would make the file
        // unreadable to a normal user.
        const std::string before = FileText(_file);
        fs::permissions(_file, c.file);
        fs::permissions(_dir, c.folder);
        // The store is built inside the child, after root is given up, so that opening it already
        // meets the restricted modes.
        RunWithoutOverride(_dir, [&]() -> std::string {
            std::vector<std::string> messages;
            engine::PrefsStore store(_file, [&](const std::string& m) { messages.push_back(m); });
            if (store.IsPersistent()) return "the store claims to persist";
            if (store.MovedAsideTo()) return "a good file was moved aside";
            if (messages.size() != 1) return "expected one message, got " + std::to_string(messages.size());
            const std::string& m = messages[0];
            if (m.find(_file.string()) == std::string::npos || m.find("in memory") == std::string::npos)
                return "the message does not say the store runs in memory: " + m;
            if (m.find("moved to") != std::string::npos || m.find("removed") != std::string::npos)
                return "the message claims the file was moved or removed: " + m;
            // Where the file can be read, being unable to write must not cost the saved values.
            if (c.valuesRead && store.GetString("progress") != "level 12") return "the saved values are lost";
            store.SetInt("later", 1);
            if (store.Save()) return "a save reported success";
            return {};
        });
        // The modes are put back first, so that the file can be read for the comparison and the
        // next row can remove the folder.
        fs::permissions(_dir, folderRw);
        fs::permissions(_file, rw);
        // Compared as a bool, so a mismatch does not print the binary content.
        EXPECT_TRUE(FileText(_file) == before) << "the store file changed";
        EXPECT_EQ(FilesNamedLike("unreadable"), 0);
    }
}

// Works on the base folder itself rather than a folder per test, because the default path is what
// it checks.
TEST(PlayerPrefsTest, DefaultStoreLivesInTheDataFolder) {
    const char* base = std::getenv("TX_DATA_DIR");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(engine::PlayerPrefs::DefaultFile(), fs::path(base) / "prefs.db");
    engine::PlayerPrefs::SetInt("facade", 11);
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    // Save comes first, so the value is already in the file when the store is reopened.
    engine::PlayerPrefs::Reopen();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("facade"), 11);
    EXPECT_TRUE(fs::exists(fs::path(base) / "prefs.db"));
}

} // namespace
