/*
 * Checks app::Run from the inside: the exit code, the messages written to the given stream, and
 * how far a run gets. The caller passes a factory for the backend, so a test can choose a frame
 * counter, a plain backend, an offscreen renderer or a factory that fails. The backend is handed
 * over to the run, so what it sees is written to variables that belong to the test. Start-up state
 * is static and would carry over from one run to the next, so the fixture resets it around its
 * tests. The service table is checked separately, without a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/Paths.h"
#include "engine/render/SdlRenderer.h"
#include "engine/raster/Surface.h"
#include "kit/startup/AppInit.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/EngineEventHub.h"
#include "tools/sandbox/Sandbox.h"

namespace {

app::AppOptions Options(bool headless, long frames, std::string assetsDir = {}) {
    app::AppOptions options;
    options.headless = headless;
    options.frames = frames;
    options.assetsDir = std::move(assetsDir);
    return options;
}

// The declaration order of all 27 services.
const std::vector<std::string> kDeclarationOrder{"ServicesInitializer",
                                                 "AdNetworksManager",
                                                 "AppOpenAdsController",
                                                 "DragTresholdFixer",
                                                 "FirebaseRemoteConfigController",
                                                 "NativePopupsController",
                                                 "RateUsPopupController",
                                                 "NetworkStatsSender",
                                                 "UserIdController",
                                                 "QuagoController",
                                                 "TavrixApi",
                                                 "FraudDetectorController",
                                                 "TavrixMeta",
                                                 "TavrixEventTrackerInitializer",
                                                 "MainThreadDispatcher",
                                                 "IosCompabilityController",
                                                 "NoInternetChecker",
                                                 "PushController",
                                                 "VpnCheckerController",
                                                 "UnifiedIdController",
                                                 "LiveRampController",
                                                 "TavrixRemoteConfig",
                                                 "InmobiPublisherSignals",
                                                 "UserConsentController",
                                                 "FirebaseInitializer",
                                                 "FirebaseMessagingController",
                                                 "EarlyInters"};

TEST(ServiceTable, ListsKnownServicesOnceInDeclarationOrder) {
    std::vector<std::string> names;
    for (const auto& entry : app::ServiceTable()) {
        names.push_back(entry.name);
        EXPECT_NE(entry.initializeService, nullptr) << entry.name;
    }
    ASSERT_FALSE(names.empty());
    // One-based place of the previous name in the declared order; 0 means none has been seen yet,
    // so the first service, at place 1, passes.
    std::size_t last = 0;
    for (const auto& name : names) {
        // An unknown name has to stop the test here, or the end iterator would be turned into
        // place 28.
        auto at = std::find(kDeclarationOrder.begin(), kDeclarationOrder.end(), name);
        ASSERT_NE(at, kDeclarationOrder.end()) << name << " is not a service";
        std::size_t position = static_cast<std::size_t>(at - kDeclarationOrder.begin()) + 1;
        // One strict comparison finds both faults: after place 5, a repeat gives 5 again and a
        // misplaced name gives, say, 3.
        EXPECT_GT(position, last) << name << " is out of order or listed twice";
        last = position;
    }
    // All 27 are there, each once, in the declared order.
    EXPECT_EQ(names, kDeclarationOrder);
}

class AppRun : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    // The assets folder is also set through a static call, but Clean leaves it alone, so it is
    // cleared here for whatever test comes next.
    void TearDown() override {
        Clean();
        engine::Paths::SetAssetsDir({});
    }
    // Static, and kept apart from SetUp, because a test that calls app::Run several times needs
    // the same reset between its runs.
    static void Clean() {
        kit::AppInit::Reset();
        kit::EngineEventHub::ResetStatics();
        kit::ConfigScriptable::ResetLoadedConfig();
    }
    // Gives an empty folder under TX_DATA_DIR, which must be set. Removing the old one first keeps
    // a file from an earlier run, such as a saved screenshot, from making a test pass.
    static std::filesystem::path Folder(const std::string& name) {
        auto dir = std::filesystem::path(std::getenv("TX_DATA_DIR")) / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
};

// Registers itself as a render backend while it lives. The engine holds a bare pointer to it, so
// the destructor has to take it out again, and the engine must still exist then. The results go
// through references, since the object is gone once the run has ended.
struct Counter : app::AppBackend, engine::RenderBackend {
    Counter(engine::Engine& e, long& frames, std::string& scene) : engine(e), frames(frames), scene(scene) {
        engine.AddRenderBackend(this);
    }
    ~Counter() override { engine.RemoveRenderBackend(this); }
    void Render(engine::Engine& e) override {
        ++frames;
        // Overwritten on every frame, so after the run it holds the scene of the last frame drawn.
        scene = e.ActiveSceneName();
    }
    engine::Engine& engine;
    long& frames;
    std::string& scene;
};

TEST_F(AppRun, HeadlessRunsTheGivenFramesFromTheFirstScene) {
    long frames = 0;
    std::string scene;
    std::ostringstream err;
    int code = app::Run(
        Options(true, 600),
        [&](engine::Engine& e, std::string*) { return std::make_unique<Counter>(e, frames, scene); }, err);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(scene, "Stage"); // the first scene runs the profile start-up and hands over to the game
    EXPECT_TRUE(kit::AppInit::IsInited());
    EXPECT_TRUE(kit::EngineEventHub::IsStartedAlready());
}

TEST_F(AppRun, AMissingOrBrokenAssetStopsWithAClearMessage) {
    struct Case {
        const char* name;
        const char* configs; // nullptr: no file
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, 2, "resource \"Configs\" not found"},
        {"not JSON", "{ nope", 2, "not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp ran only once for the whole table, so a configuration loaded in one case could
        // otherwise still be there in the next.
        Clean();
        auto dir = Folder(std::string("assets-") + c.name);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // app::Run looks for the file.
        if (c.configs) std::ofstream(dir / "Configs.json") << c.configs;
        std::ostringstream err;
        bool backendMade = false;
        int code = app::Run(
            Options(true, 1, dir.string()),
            [&](engine::Engine&, std::string*) {
                // Stays false only if the run stops on the bad asset before it asks for a backend.
                backendMade = true;
                return std::make_unique<app::AppBackend>();
            },
            err);
        EXPECT_EQ(code, c.code);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_FALSE(backendMade);
    }
}

// A factory reports failure with a null pointer and a text in its error argument. The run passes
// the text on and ends with 1, unlike the 2 for a bad asset.
TEST_F(AppRun, ABackendThatCannotBeMadeFailsTheRun) {
    std::ostringstream err;
    int code = app::Run(
        Options(false, 1),
        [](engine::Engine&, std::string* error) {
            *error = "cannot open the window: no display";
            return std::unique_ptr<app::AppBackend>();
        },
        err);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("no display"), std::string::npos);
}

} // namespace

namespace {

struct Offscreen : app::AppBackend {
    explicit Offscreen(engine::Engine& e) : renderer(engine::SdlRenderer::Create({"demo", 540, 960, true, false})) {
        renderer->Attach(e);
    }
    // The body runs before the members are destroyed, so the renderer is detached from the engine
    // while it still exists.
    ~Offscreen() override { renderer->Detach(); }
    bool SaveScreenshot(const std::string& file) override { return renderer->SaveScreenshot(file); }
    std::unique_ptr<engine::SdlRenderer> renderer;
};

// The demonstration scene drawn offscreen and saved: a few probes find its parts where the
// scene puts them (540 × 960 window pixels for a 1080 × 1920 reference).
TEST_F(AppRun, DemoSceneScreenshotShowsTheWidgets) {
    // The connectivity checker probes the sandbox where a development run has it; without an
    // answer its offline panel would cover the scene. A sandbox already there answers as well.
    sandbox::SandboxOptions sandboxOptions;
    sandboxOptions.port = 8080;
    // A local of the test, so it lives until after app::Run has returned.
    sandbox::Sandbox probes(sandboxOptions);
    probes.Start();
    auto file = Folder("demo") / "demo.png";
    auto options = Options(true, -1);
    options.demo = true;
    options.screenshot = file.string();
    std::ostringstream err;
    int code = app::Run(
        options, [](engine::Engine& e, std::string*) { return std::make_unique<Offscreen>(e); }, err);
    ASSERT_EQ(code, 0) << err.str();
    auto shot = engine::LoadPng(file);
    ASSERT_TRUE(shot);
    // The probes below use fixed pixel positions, so they mean something only at this width. The
    // button's (240, 280), for example, is (480, 560) in reference units.
    ASSERT_EQ(shot->Width(), 540);
    auto at = [&](int x, int y) { return engine::ReadPixel(*shot, x, y); };
    auto table = at(520, 720);
    // Colours are tested by margins instead of exact values, which leaves room for shading and
    // blending.
    EXPECT_GT(table.g, table.r + 30) << "the green table";
    auto button = at(240, 280);
    EXPECT_GT(button.b, 200) << "the blue button";
    // White also has a high blue value; the low red is what tells the button from it.
    EXPECT_LT(button.r, 120);
    auto face = at(32, 185);
    EXPECT_GT(face.r, 220) << "the white face of the first card";
    EXPECT_GT(face.b, 200);
    auto bar = at(210, 420);
    EXPECT_GT(bar.r, 200) << "the filled part of the progress bar";
    EXPECT_LT(bar.b, 100);
}

// The plain AppBackend draws nothing that could be saved, so the run must end with 1 and say so,
// even though its frames need no drawing.
TEST_F(AppRun, AScreenshotWithoutADrawingBackendFails) {
    auto options = Options(true, 2);
    options.screenshot = (Folder("none") / "none.png").string();
    std::ostringstream err;
    int code = app::Run(
        options, [](engine::Engine&, std::string*) { return std::make_unique<app::AppBackend>(); }, err);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("cannot save the screenshot"), std::string::npos) << err.str();
}

} // namespace
