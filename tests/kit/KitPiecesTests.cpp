/*
 * Exercises the base classes that tie objects to the hub, the lookup of a singleton in a scene,
 * the geometry helpers and the loading of settings from a source file. Recorder and Board are
 * small subclasses that make protected hooks visible, one through a trace and the other through a
 * counter. The singleton test replaces its engine halfway, so that the second scene starts without
 * the board of the first. The other tests work on the fixture's engine as they find it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "kit/settings/ZeoLoggerSettings.h"
#include "kit/startup/HelperMono.h"
#include "kit/startup/HubBoundObject.h"
#include "kit/startup/SingletonMono.h"
#include "kit/utils/Extensions.h"
#include "SpineTestSupport.h"

namespace pieces {

// Writes each hook call into a trace owned by the test. The pointer is used unchecked, so it must
// be set and must outlive the recorder's binding to the hub.
class Recorder : public kit::HubBoundObject {
public:
    std::vector<std::string>* trace = nullptr;
    explicit Recorder(std::vector<std::string>* t) : trace(t) {}

protected:
    void OnStart() override { trace->push_back("start"); }
    void OnFrame() override { trace->push_back("frame"); }
    void OnFocus(bool f) override { trace->push_back(f ? "focus" : "blur"); }
    void OnPause(bool p) override { trace->push_back(p ? "pause" : "resume"); }
    void OnQuit() override { trace->push_back("quit"); }
};

// Counts how often SetupSingleton runs, which has to be once for the object that becomes the
// instance.
class Board : public kit::SingletonMono<Board> {
public:
    int setups = 0;

protected:
    void SetupSingleton() override { ++setups; }
};

} // namespace pieces

namespace {

using kittest::SpineTest;
using pieces::Board;
using pieces::Recorder;

TEST_F(SpineTest, HubBoundObjectFollowsTheHubUntilDisposed) {
    std::vector<std::string> trace;
    kit::EngineEventHub::CheckInstance();
    // A virtual call from a base constructor would miss Recorder's overrides, so hooks can reach
    // it only when the object is complete.
    auto early = kit::HubBoundObject::Make<Recorder>(&trace);
    Frames(2);
    engine->SetFocus(false);
    engine->SetPaused(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "frame", "frame", "blur", "pause"}));

    // Made after the hub started: its start hook runs at once, the derived one.
    trace.clear();
    auto late = kit::HubBoundObject::Make<Recorder>(&trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"start"}));

    // The second call must be harmless, as an owner may dispose an object that is already unbound.
    early->Dispose();
    early->Dispose();
    EXPECT_FALSE(early->IsBound());
    late.reset(); // the destructor unbinds: nothing may reach the freed object
    trace.clear();
    Frames(2);
    // Quit is tried as well, because the trace must stay empty for hub events outside the frame
    // loop too.
    engine->Quit();
    EXPECT_TRUE(trace.empty());
}

TEST_F(SpineTest, HelperMonoAnswersTheHubAndItsObject) {
    kit::EngineEventHub* hub = kit::HelperMono::instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub, kit::EngineEventHub::Instance());
    EXPECT_EQ(kit::HelperMono::gameObject(), &hub->GetGameObject());
}

TEST_F(SpineTest, SingletonMonoWakesAnInactiveLoadedObjectInsteadOfMakingOne) {
    engine::GameObject* placed = engine->CreateObject("placed inactive");
    placed->SetActive(false);
    Board* dormant = placed->AddComponent<Board>();
    // Shows that the plain search misses the dormant board, so Instance has to look among inactive
    // objects itself.
    ASSERT_EQ(engine->FindObjectOfType<Board>(), nullptr) << "an inactive object is not found in the scene";

    Board* board = Board::Instance();
    EXPECT_EQ(board, dormant);
    EXPECT_TRUE(placed->ActiveSelf());
    EXPECT_TRUE(engine->IsPersistent(placed));
    EXPECT_EQ(board->setups, 1);
    // The argument true counts inactive objects too, so a second board could not hide by being
    // inactive.
    EXPECT_EQ(engine->FindObjectsOfType<Board>(true).size(), 1u);

    // Under an inactive parent it cannot wake: a new object is made, and the dormant one, should it
    // ever wake, gives way.
    Clean();
    engine = std::make_unique<engine::Engine>();
    engine::GameObject* parent = engine->CreateObject("off");
    parent->SetActive(false);
    engine::GameObject* child = engine->CreateObject("child");
    child->SetParent(parent);
    // The child is active itself but inactive through its parent, so switching on the child alone
    // would not wake this board.
    child->AddComponent<Board>();
    Board* made = Board::Instance();
    ASSERT_NE(made, nullptr);
    // The object made on demand is named after the type, without its namespace.
    EXPECT_EQ(made->GetGameObject().Name(), "Board");
    // Wakes the dormant board while another one already is the instance. After a frame just the
    // first instance may be left.
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(Board::Instance(), made);
    EXPECT_EQ(engine->FindObjectsOfType<Board>(true).size(), 1u);
}

struct AngleCase {
    const char* name;
    engine::Vector2 from, to;
    float angle;
};

TEST_F(SpineTest, MotionExtTurnsAndMovesARectTransform) {
    // Angles are in degrees, counter-clockwise from the positive x axis, and negative below it:
    // (-1, -1) gives -135, not 225. Two equal points have no direction and give 0.
    const AngleCase angles[] = {
        {"right", {0, 0}, {5, 0}, 0},          {"up", {1, 1}, {1, 4}, 90},        {"left", {0, 0}, {-2, 0}, 180},
        {"down-left", {0, 0}, {-1, -1}, -135}, {"same point", {3, 3}, {3, 3}, 0},
    };
    auto* self = engine->CreateObject("self")->AddComponent<engine::RectTransform>();
    auto* target = engine->CreateObject("target")->AddComponent<engine::RectTransform>();
    for (const auto& c : angles) {
        SCOPED_TRACE(c.name);
        self->SetPosition(c.from);
        EXPECT_NEAR(kit::MotionExt::LookAt2D_Angle(*self, c.to), c.angle, 1e-4);
    }

    // Towards a target straight below, from 170 degrees: the short way is through 180, 30 per call.
    self->SetPosition({0, 0});
    self->SetLocalRotation(170);
    target->SetPosition({0, -10});
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        kit::MotionExt::LookAt2D(self, target, 30);
        // Adding 360 before the remainder brings -90 and 270 to the same number, so the check does
        // not depend on the range in which the rotation is kept.
        seen.push_back(std::fmod(self->WorldRotation() + 360.0f, 360.0f));
    }
    EXPECT_NEAR(seen[0], 200, 1e-3);
    EXPECT_NEAR(seen[1], 230, 1e-3);
    EXPECT_NEAR(seen[2], 260, 1e-3);
    // Only 10 degrees are left from 260, so the last call turns by less than its limit of 30 and
    // does not overshoot.
    EXPECT_NEAR(seen[3], 270, 1e-3) << "stops on the target's direction";
    kit::MotionExt::LookAt2D(self, nullptr, 30);
    EXPECT_NEAR(std::fmod(self->WorldRotation() + 360.0f, 360.0f), 270, 1e-3);

    // Translate moves in world space, also under a moved and turned parent.
    auto* parent = engine->CreateObject("parent")->AddComponent<engine::RectTransform>();
    parent->SetPosition({100, 50});
    parent->SetLocalRotation(90);
    self->SetParent(parent);
    self->SetPosition({10, 10});
    // Shows which space is used: in the parent's turned axes the step (2, -3) would be (3, 2) in
    // the world and end at (13, 12), not at (12, 7).
    kit::MotionExt::Translate(self, {2, -3});
    EXPECT_NEAR(self->Position().x, 12, 1e-3);
    EXPECT_NEAR(self->Position().y, 7, 1e-3);
    kit::MotionExt::Translate(nullptr, {1, 1});
}

TEST_F(SpineTest, SettingsContainerFromTheSourceFileForAuthoring) {
    const auto root = std::filesystem::path(std::getenv("TX_DATA_DIR")) / "authoring";
    std::filesystem::create_directories(root / "assets");
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(root / "assets" / "Configs.json")
            << R"({"configScriptable":{"zeoLoggerSettings":{"isLog":true}}})";
    }
    // Holds the opposite value, so a true isLog can only come from the source file.
    engine->GetResources().AddText("Configs", R"({"configScriptable":{"zeoLoggerSettings":{"isLog":false}}})");
    EXPECT_TRUE(kit::ConfigScriptable::GetSettingsContainerJsonEditor(root));
    EXPECT_TRUE(kit::ZeoLoggerSettings::i().isLog) << "the source file, not the packaged asset";

    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    // The load fails but still replaces the earlier container, so the true read before must not
    // linger.
    EXPECT_FALSE(kit::ConfigScriptable::GetSettingsContainerJsonEditor(EmptyFolder()));
    EXPECT_TRUE(kit::ConfigScriptable::IsLoaded());
    EXPECT_FALSE(kit::ZeoLoggerSettings::i().isLog) << "a missing file gives an empty container";

    // The project's own source asset reads.
    EXPECT_TRUE(kit::ConfigScriptable::GetSettingsContainerJsonEditor());
}

} // namespace
