/*
 * Checks when a component's hooks run as it is created, activated, enabled and destroyed, and when
 * the application changes state. A Probe writes the hooks it receives into the fixture's trace; a
 * test changes the engine, steps it and compares what Take returns, so the order of the hooks
 * counts as much as their presence. Awake and OnEnable follow a change at once, while Start waits
 * for the next frame and destruction for the end of the frame. Through onUpdate a test can act
 * from inside a running frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using Trace = std::vector<std::string>;

// Records every hook as "<name>:<hook>".
class Probe : public engine::Component {
public:
    Probe(Trace& trace, std::string name) : _trace(trace), _name(std::move(name)) {}
    // Called after the update line is recorded, so whatever the callback causes appears behind
    // that line in the trace.
    std::function<void()> onUpdate;

protected:
    void Awake() override { Add("awake"); }
    void OnEnable() override { Add("enable"); }
    void Start() override { Add("start"); }
    void Update() override {
        Add("update");
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { Add("disable"); }
    void OnDestroy() override { Add("destroy"); }
    void OnApplicationFocus(bool focus) override { Add(focus ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { Add(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { Add("quit"); }

private:
    void Add(const char* hook) { _trace.push_back(_name + ":" + hook); }
    Trace& _trace;
    std::string _name;
};

class LifecycleTest : public ::testing::Test {
protected:
    Trace Take() { return std::exchange(trace, {}); }
    Trace trace; // outlives the engine, whose teardown still records
    // Shares its name with the namespace. engine::Destroy still finds the namespace, because a
    // name before :: is not looked up among variables, while engine.Step uses this object.
    engine::Engine engine;
};

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartOnTheNextFrame) {
    auto* probe = engine.CreateObject("a")->AddComponent<Probe>(trace, "a");
    EXPECT_EQ(Take(), (Trace{"a:awake", "a:enable"}));
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"a:start", "a:update"}));

    // Made during an Update: Start and Update wait for the next frame.
    probe->onUpdate = [&] {
        engine.CreateObject("b")->AddComponent<Probe>(trace, "b");
        // Limits the callback to one frame, or each later one would create another b. It stands
        // last because the assignment destroys the closure that is running.
        probe->onUpdate = nullptr;
    };
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"a:update", "b:awake", "b:enable"}));
    engine.Step(0.1);
    // b starts before a updates: pending Starts run ahead of the frame's first Update, even for a
    // component made later.
    EXPECT_EQ(Take(), (Trace{"b:start", "a:update", "b:update"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenActivated) {
    auto* parent = engine.CreateObject("parent");
    parent->SetActive(false);
    auto* child = engine.CreateObject("child", parent);
    child->AddComponent<Probe>(trace, "child");
    auto* hidden = engine.CreateObject("hidden", parent);
    // Off by its own switch as well, so activating the parent must not wake it.
    hidden->SetActive(false);
    hidden->AddComponent<Probe>(trace, "hidden");
    engine.Step(0.1);
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"child:awake", "child:enable"}));
    EXPECT_FALSE(hidden->ActiveInHierarchy());
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"child:start", "child:update"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Trace{"child:disable"}));
    engine.Step(0.1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
    auto* object = engine.CreateObject("a");
    auto* probe = object->AddComponent<Probe>(trace, "a");
    probe->SetEnabled(false);
    engine.Step(0.1);
    // The component is enabled for a moment before SetEnabled turns it off, so Awake and one
    // enable are recorded, but no Start.
    EXPECT_EQ(Take(), (Trace{"a:awake", "a:enable", "a:disable"}));
    probe->SetEnabled(true);
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"a:enable", "a:start", "a:update"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* parent = engine.CreateObject("parent");
    parent->AddComponent<Probe>(trace, "parent");
    auto* child = engine.CreateObject("child", parent);
    child->AddComponent<Probe>(trace, "child");
    auto* killer = engine.CreateObject("killer")->AddComponent<Probe>(trace, "killer");
    // Lets the test ask after the child once it is destroyed, which a plain pointer could not: the
    // reference turns empty.
    engine::ObjectRef<engine::GameObject> childRef(child);
    bool seenInLate = false;
    engine.AddHook(engine::FramePhase::LateUpdate, [&] { seenInLate = childRef.Get() != nullptr; });
    engine.Step(0.1);
    Take();

    killer->onUpdate = [&] {
        engine::Destroy(parent);
        killer->onUpdate = nullptr;
    };
    engine.Step(0.1);
    EXPECT_TRUE(seenInLate);
    // The whole branch is disabled before anything in it is destroyed, with the parent first in
    // both rounds. Parent and child still get their Update in the frame that ends them.
    EXPECT_EQ(Take(), (Trace{"parent:update", "child:update", "killer:update", "parent:disable", "child:disable",
                             "parent:destroy", "child:destroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto* object = engine.CreateObject("a");
    auto* probe = object->AddComponent<Probe>(trace, "a");
    engine.Step(0.1);
    Take();
    engine::Destroy(probe);
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr); // already hidden from lookups
    engine.Step(0.1);
    // There is no update line: from the Destroy call on the component takes no part in frames,
    // though its last two hooks come only with the next Step.
    EXPECT_EQ(Take(), (Trace{"a:disable", "a:destroy"}));
    EXPECT_TRUE(object->Components().empty());
    EXPECT_EQ(engine.Find("a"), object);
}

TEST_F(LifecycleTest, HierarchyAndLookups) {
    auto* root = engine.CreateObject("root");
    auto* a = engine.CreateObject("a", root);
    auto* b = engine.CreateObject("b", root);
    auto* leaf = engine.CreateObject("leaf", a);
    leaf->AddComponent<Probe>(trace, "leaf");
    EXPECT_EQ(root->FindChild("b"), b);
    EXPECT_EQ(leaf->Root(), root);
    // leaf is a grandchild of root, so the search must go deeper than direct children. The upward
    // search in the next line begins with the object itself.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), leaf->GetComponent<Probe>());
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(), leaf->GetComponent<Probe>());
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), leaf->GetComponent<Probe>());

    root->SetParent(leaf); // a cycle is refused
    EXPECT_EQ(root->Parent(), nullptr);

    b->SetAsFirstSibling();
    EXPECT_EQ(root->Children(), (std::vector<engine::GameObject*>{b, a}));
    // leaf's own switch stays on, but its inactive parent hides it from the searches below, except
    // the one that passes true to include inactive objects.
    a->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(engine.FindObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);

    leaf->SetParent(b); // moving under an active parent wakes it again
    EXPECT_TRUE(leaf->ActiveInHierarchy());
}

TEST_F(LifecycleTest, FocusPauseAndQuitReachComponentsAndCallbacks) {
    engine.CreateObject("a")->AddComponent<Probe>(trace, "a");
    Take();
    std::vector<std::string> events;
    engine.FocusChanged.Add([&](bool f) { events.push_back(f ? "focus" : "blur"); });
    engine.PauseChanged.Add([&](bool p) { events.push_back(p ? "pause" : "resume"); });
    engine.Quitting.Add([&] { events.push_back("quit"); });

    engine.SetFocus(false);
    engine.SetFocus(false); // no change, no call
    engine.SetPaused(true);
    engine.SetPaused(false);
    engine.SetFocus(true);
    engine.Quit();
    // Like the repeated SetFocus, the second call must reach nobody, so quit appears once in both
    // lists.
    engine.Quit();
    const Trace expected{"blur", "pause", "resume", "focus", "quit"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(Take(), (Trace{"a:blur", "a:pause", "a:resume", "a:focus", "a:quit"}));
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(LifecycleTest, TemplatesAreBuiltCompleteBeforeTheyWake) {
    struct Needs : engine::Component {
        bool sawSibling = false;
        // Looks for a child of its own object, at the moment of Awake. The template adds this
        // component before it creates the child, so an Awake run inside AddComponent would find
        // nothing.
        void Awake() override { sawSibling = GetGameObject().FindChild("part") != nullptr; }
    };
    engine.GetTemplates().Register("Panel", [](engine::GameObject& object) {
        object.AddComponent<Needs>();
        object.GetEngine().CreateObject("part", &object);
    });
    auto* panel = engine.Instantiate("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel");
    EXPECT_TRUE(panel->ActiveInHierarchy());
    EXPECT_TRUE(panel->GetComponent<Needs>()->sawSibling);

    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    EXPECT_EQ(engine.Instantiate("Missing"), nullptr);
    // This builder throws when its object already exists. Instantiate must then return null and
    // leave no half-built object behind, which the unchanged count shows.
    engine.GetTemplates().Register("Broken", [](engine::GameObject&) { throw std::runtime_error("bad"); });
    std::size_t before = engine.ObjectCount();
    EXPECT_EQ(engine.Instantiate("Broken"), nullptr);
    EXPECT_EQ(engine.ObjectCount(), before);
}

TEST_F(LifecycleTest, AHookThatThrowsIsLoggedAndOthersRun) {
    struct Thrower : engine::Component {
        void Update() override { throw std::runtime_error("update failed"); }
    };
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { errors.emplace_back(line); });
    // Made first, so its exception comes before good's Update and would stop it if it escaped.
    engine.CreateObject("bad")->AddComponent<Thrower>();
    engine.CreateObject("good")->AddComponent<Probe>(trace, "good");
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"good:awake", "good:enable", "good:start", "good:update"}));
    ASSERT_EQ(errors.size(), 1u);
    // The exception says "update failed", so finding "bad" shows that the log line names the
    // object.
    EXPECT_NE(errors[0].find("bad"), std::string::npos);
}

} // namespace
