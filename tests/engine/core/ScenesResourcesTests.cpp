/*
 * Checks how scenes replace each other and how resource files and folders are found. A scene is a
 * named function that fills the engine with objects; loading one drops all objects that are not
 * persistent, at once between frames or at the end of a running frame. The resource tests read
 * small files they write below TX_DATA_DIR, which must be set before the tests run. The path tests
 * change environment variables and the working folder, which belong to the whole process, and put
 * them back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Paths.h"

namespace {

namespace fs = std::filesystem;

class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Indexes follow the order of registration: Splash is 0 and Stage is 1, which the tests
        // rely on.
        engine.AddScene("Splash", [this](engine::Engine& e) {
            built.push_back("Splash");
            e.CreateObject("logo");
        });
        engine.AddScene("Stage", [this](engine::Engine& e) {
            built.push_back("Stage");
            e.CreateObject("board");
        });
        engine.SceneLoaded.Add(
            [this](const std::string& name, int index) { loaded.push_back(name + "#" + std::to_string(index)); });
    }
    engine::Engine engine;
    std::vector<std::string> built;
    std::vector<std::string> loaded;
};

TEST_F(ScenesTest, LoadByNameOrIndexKeepsOnlyPersistentObjects) {
    auto* hub = engine.CreateObject("hub");
    engine::DontDestroyOnLoad(hub);
    // Not marked itself: it must survive because its parent is persistent.
    auto* hubChild = engine.CreateObject("hubChild", hub);
    engine::ObjectRef<engine::GameObject> stray(engine.CreateObject("stray"));

    ASSERT_TRUE(engine.LoadScene(0));
    EXPECT_EQ(engine.ActiveSceneName(), "Splash");
    EXPECT_FALSE(stray);
    ASSERT_NE(engine.Find("logo"), nullptr);

    ASSERT_TRUE(engine.LoadScene("Stage"));
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(engine.Find("logo"), nullptr);
    EXPECT_NE(engine.Find("board"), nullptr);
    EXPECT_EQ(engine.Find("hub"), hub);
    EXPECT_EQ(engine.Find("hubChild"), hubChild);
    EXPECT_TRUE(engine.IsPersistent(hubChild));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Splash#0", "Stage#1"}));
}

TEST_F(ScenesTest, LoadStartedPrecedesLoadedAlsoWhenTheLoadWaitsForTheFrameEnd) {
    std::vector<std::string> signals;
    engine.SceneLoadStarted.Add([&](const std::string& name, int) { signals.push_back("start " + name); });
    engine.SceneLoaded.Add([&](const std::string& name, int) { signals.push_back("end " + name); });
    ASSERT_TRUE(engine.LoadScene("Splash"));
    EXPECT_EQ(signals, (std::vector<std::string>{"start Splash", "end Splash"}));

    struct Loader : engine::Component {
        void Update() override {
            // A local struct has no access to the fixture's engine member, so it asks
            // Engine::Current. Once the load is accepted, asked stays true and later updates do
            // not request it again.
            if (!asked) asked = engine::Engine::Current()->LoadScene("Stage");
        }
        bool asked = false;
    };
    engine.CreateObject("loader")->AddComponent<Loader>();
    engine::DontDestroyOnLoad(engine.Find("loader"));
    signals.clear();
    std::size_t startsDuringFrame = 0;
    auto hook = engine.AddHook(engine::FramePhase::LateUpdate, [&] { startsDuringFrame = signals.size(); });
    engine.Step(0.016);
    engine.RemoveHook(engine::FramePhase::LateUpdate, hook);
    EXPECT_EQ(startsDuringFrame, 1u); // started in Update, ended only after the frame's hooks
    EXPECT_EQ(signals, (std::vector<std::string>{"start Stage", "end Stage"}));
}

TEST_F(ScenesTest, UnknownScenesAreRefused) {
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
    // Two scenes are registered, so 2 is the first index past the end. -1 is refused too, although
    // ActiveSceneIndex returns it while no scene is loaded.
    EXPECT_FALSE(engine.LoadScene(2));
    EXPECT_FALSE(engine.LoadScene(-1));
    EXPECT_EQ(engine.ActiveSceneIndex(), -1);
    EXPECT_TRUE(built.empty());
}

TEST_F(ScenesTest, ALoadDuringAFrameHappensAtItsEnd) {
    engine.LoadScene("Splash");
    bool logoInLate = false;
    engine.AddHook(engine::FramePhase::Update, [&] {
        // Asks only while Splash is active, so the hook would not load Stage again in a later
        // frame.
        if (engine.ActiveSceneName() == "Splash") engine.LoadScene(1);
    });
    engine.AddHook(engine::FramePhase::LateUpdate, [&] { logoInLate = engine.Find("logo") != nullptr; });
    engine.Step(0.1);
    EXPECT_TRUE(logoInLate);
    EXPECT_EQ(engine.ActiveSceneName(), "Stage");
    EXPECT_EQ(engine.Find("logo"), nullptr);
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(std::getenv("TX_DATA_DIR")) / "resources-test";
        // Clears what an earlier run left, so each test starts with just the three files written
        // here.
        fs::remove_all(root);
        fs::create_directories(root / "Deals");
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a test reads it.
        std::ofstream(root / "Configs.json") << "{\"a\":1}";
        std::ofstream(root / "Deals" / "draw1.txt") << "deck";
        std::ofstream(root / "plain") << "raw";
    }
    fs::path root;
};

TEST_F(ResourcesTest, LoadsByNameWithOrWithoutExtension) {
    engine::Resources resources(root);
    struct Case {
        const char* name;
        const char* text;
    };
    // Configs finds Configs.json and Deals/draw1 finds draw1.txt, whereas plain has no extension
    // and the last case gives its extension in full.
    for (const Case& c : {Case{"Configs", "{\"a\":1}"}, Case{"Deals/draw1", "deck"}, Case{"plain", "raw"},
                          Case{"Configs.json", "{\"a\":1}"}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto asset = resources.LoadText(c.name, &error);
        ASSERT_TRUE(asset) << error;
        EXPECT_EQ(asset->text, c.text);
    }
    // Added text wins over the file of the same name, even after that file has been loaded.
    resources.AddText("Configs", "{}");
    EXPECT_EQ(resources.LoadText("Configs")->text, "{}");
}

TEST_F(ResourcesTest, MissingInvalidAndUnreadableNamesGiveAClearError) {
    engine::Resources resources(root);
    struct Case {
        const char* name;
        const char* message;
    };
    // Names that are empty, absolute or climb out with .. are refused as invalid instead of being
    // reported as not found, and a folder gets a message of its own.
    for (const Case& c : {Case{"Nope", "resource \"Nope\" not found"}, Case{"../etc/passwd", "invalid resource name"},
                          Case{"/etc/passwd", "invalid resource name"}, Case{"", "invalid resource name"},
                          Case{"Deals", "resource \"Deals\" is a folder, not a file"}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(resources.LoadText(c.name, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    if (geteuid() != 0) { // root reads anything
        fs::permissions(root / "plain", fs::perms::none);
        std::string error;
        EXPECT_FALSE(resources.LoadText("plain", &error));
        EXPECT_NE(error.find("not readable"), std::string::npos) << error;
    }
}

// Sprite, font and clip names are joined to a folder: only plain relative names pass.
TEST(ResourceNames, PlainNames) {
    struct Case {
        const char* name;
        bool plain;
    };
    // A name consists of parts divided by /, and no part may be empty, . or .., which rules out a
    // leading, trailing or doubled slash. Dots within a part are fine, as in up-1.v2. A backslash,
    // a space and bytes outside ASCII are refused.
    for (const Case& c : {Case{"up_1", true}, Case{"Sounds/up-1.v2", true}, Case{"..", false}, Case{"a/..", false},
                          Case{"a/./b", false}, Case{"a//b", false}, Case{"a/", false}, Case{"/a", false},
                          Case{"a\\b", false}, Case{"up 1", false}, Case{"\xc3\xa4", false}, Case{"", false}}) {
        EXPECT_EQ(engine::Resources::IsPlainName(c.name), c.plain) << c.name;
    }
}

// Puts one environment variable back when the scope ends, also after a failed check. It stores the
// name as a bare pointer, so the string must outlive the guard, as a literal does.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : _name(name) {
        // Copied, because a later setenv may invalidate the pointer from getenv. _old stays
        // without a value for an unset variable, which keeps that apart from one set to an empty
        // string.
        if (const char* v = std::getenv(name)) _old = v;
    }
    ~EnvGuard() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(Paths, DataFolderHonoursTxDataDirThenXdgThenHome) {
    EnvGuard data("TX_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    fs::path base = fs::path(std::getenv("TX_DATA_DIR")) / "paths-test";
    fs::remove_all(base);
    setenv("TX_DATA_DIR", (base / "tx").c_str(), 1);
    setenv("XDG_DATA_HOME", (base / "xdg").c_str(), 1);
    setenv("HOME", (base / "home").c_str(), 1);
    // TX_DATA_DIR is used as it stands, while the XDG and home folders below get a klondike folder
    // added. The call also creates the folder, as the next check shows.
    EXPECT_EQ(engine::Paths::DataDir(), base / "tx");
    EXPECT_TRUE(fs::is_directory(base / "tx"));
    unsetenv("TX_DATA_DIR");
    EXPECT_EQ(engine::Paths::DataDir(), base / "xdg" / "klondike");
    // An empty value counts as unset, so the lookup falls through to HOME.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(engine::Paths::DataDir(), base / "home" / ".local" / "share" / "klondike");
    EXPECT_TRUE(fs::is_directory(base / "home" / ".local" / "share" / "klondike"));
}

TEST(Paths, ARelativeDataFolderIsMadeAbsoluteOnceAtStart) {
    EnvGuard data("TX_DATA_DIR");
    const fs::path base = fs::path(std::getenv("TX_DATA_DIR")) / "relative-test";
    fs::create_directories(base / "elsewhere");
    const fs::path before = fs::current_path();
    fs::current_path(base);
    setenv("TX_DATA_DIR", "./data/../data", 1);
    // Resolves the value against the current folder and tidies it, so ./data/../data becomes
    // base/data. Left relative, it would lead into elsewhere after the next line.
    engine::Paths::MakeDataDirAbsolute();
    fs::current_path(base / "elsewhere");
    EXPECT_EQ(engine::Paths::DataDir(), base / "data") << "the working folder of the start counts";
    engine::Paths::MakeDataDirAbsolute();
    EXPECT_EQ(engine::Paths::DataDir(), base / "data") << "an absolute one is left as it is";
    // Later tests share this working folder. A failed EXPECT does not leave the test, so the line
    // is still reached.
    fs::current_path(before);
}

TEST(Paths, AssetsFolderSettingThenEnvThenSourceTree) {
    EnvGuard assets("TX_ASSETS_DIR");
    unsetenv("TX_ASSETS_DIR");
    fs::path source = fs::path(TX_SOURCE_DIR) / "assets";
    // With neither a setting nor the variable, the source tree's assets folder is used if it
    // exists, otherwise the one beside the executable.
    EXPECT_EQ(engine::Paths::AssetsDir(),
              fs::is_directory(source) ? source : engine::Paths::ExecutableDir() / "assets");
    setenv("TX_ASSETS_DIR", "/tmp/from-env", 1);
    EXPECT_EQ(engine::Paths::AssetsDir(), fs::path("/tmp/from-env"));
    engine::Paths::SetAssetsDir("/tmp/from-setting");
    EXPECT_EQ(engine::Paths::AssetsDir(), fs::path("/tmp/from-setting"));
    // An empty path removes the setting, which would otherwise stay in force for later tests, and
    // the variable counts again.
    engine::Paths::SetAssetsDir({});
    EXPECT_EQ(engine::Paths::AssetsDir(), fs::path("/tmp/from-env"));
}

} // namespace
