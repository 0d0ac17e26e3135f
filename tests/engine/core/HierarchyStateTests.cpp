// The frame loop keeps the active state of each object and the components waiting for Start instead
// of working them out every frame; these cases change the hierarchy under it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using Trace = std::vector<std::string>;

// Writes each of its four hooks into the test's Trace as name and hook, such as "a:start". Awake
// and OnDestroy are not recorded, so the expected lists leave them out.
class Probe : public engine::Component {
public:
    Probe(Trace& trace, std::string name) : _trace(trace), _name(std::move(name)) {}
    void Start() override { _trace.push_back(_name + ":start"); }
    void Update() override { _trace.push_back(_name + ":update"); }
    void OnEnable() override { _trace.push_back(_name + ":enable"); }
    void OnDisable() override { _trace.push_back(_name + ":disable"); }

private:
    Trace& _trace;
    std::string _name;
};

class HierarchyStateTest : public ::testing::Test {
protected:
    // Hands over the lines recorded since the last call and leaves the trace empty, so an
    // expectation covers only the hooks in between.
    Trace Take() { return std::exchange(trace, {}); }
    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        auto* o = engine.CreateObject(name, parent);
        o->AddComponent<Probe>(trace, name);
        return o;
    }
    // Declared before the engine and so destroyed after it, because each Probe the engine holds
    // keeps a reference to this trace.
    Trace trace;
    engine::Engine engine;
};

TEST_F(HierarchyStateTest, ActiveInHierarchyFollowsReparentingAndToggles) {
    auto* a = Make("a");
    auto* b = Make("b");
    auto* c = Make("c", a);
    auto* d = Make("d", c);
    auto* e = Make("e", d);
    // Both go inactive before the first Step, so their Start is still owed when a later case
    // switches them on.
    b->SetActive(false);
    e->SetActive(false);
    engine.Step(0.1);
    Take();

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<bool> active; // a b c d e
        Trace hooks;
    };
    // The cases run in order on the same five objects, each from the state the last one left. In
    // the first, moving c under inactive b disables c and d, but e gets no hook because it is off
    // already. The second turns on e's own switch, which shows only when b wakes in the third.
    const std::vector<Case> cases = {
        {"c under inactive b",
         [&] { c->SetParent(b); },
         {true, false, false, false, false},
         {"c:disable", "d:disable"}},
        {"e on while its branch is off", [&] { e->SetActive(true); }, {true, false, false, false, false}, {}},
        {"b on wakes the moved branch",
         [&] { b->SetActive(true); },
         {true, true, true, true, true},
         {"b:enable", "c:enable", "d:enable", "e:enable"}},
        {"a off leaves the moved branch", [&] { a->SetActive(false); }, {false, true, true, true, true}, {"a:disable"}},
        {"d under inactive a", [&] { d->SetParent(a); }, {false, true, true, false, false}, {"d:disable", "e:disable"}},
        {"d back to a root", [&] { d->SetParent(nullptr); }, {false, true, true, true, true}, {"d:enable", "e:enable"}},
        {"c off then re-parented under active d",
         [&] {
             // Off by its own switch first, so the move under active d must neither wake it nor
             // record a second disable.
             c->SetActive(false);
             c->SetParent(d);
         },
         {false, true, false, true, true},
         {"c:disable"}},
    };
    std::vector<engine::GameObject*> objects{a, b, c, d, e};
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (const Case& test : cases) {
        test.change();
        EXPECT_EQ(Take(), test.hooks) << test.what;
        Trace updates;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i]->ActiveInHierarchy(), test.active[i]) << test.what << ": " << names[i];
            // The expected order is that of creation, a to e, not that of the tree.
            if (test.active[i]) updates.push_back(std::string(names[i]) + ":update");
        }
        engine.Step(0.1);
        Trace ran = Take();
        // Drops the start lines: b and e run for the first time in the third case, so that frame
        // records their Start as well.
        std::erase_if(ran, [](const std::string& hook) { return !hook.ends_with(":update"); });
        EXPECT_EQ(ran, updates) << test.what;
    }
}

TEST_F(HierarchyStateTest, StartRunsInCreationOrderOnceAndNeverForTheDestroyed) {
    auto* holder = engine.CreateObject("holder");
    holder->SetActive(false);
    holder->AddComponent<Probe>(trace, "first");
    engine.CreateObject("second")->AddComponent<Probe>(trace, "second");
    auto* gone = engine.CreateObject("gone")->AddComponent<Probe>(trace, "gone");
    auto* goneObject = engine.CreateObject("goneObject");
    goneObject->AddComponent<Probe>(trace, "goneObject")->SetEnabled(false); // waits for Start while it goes
    auto* late = engine.CreateObject("late")->AddComponent<Probe>(trace, "late");
    late->SetEnabled(false);
    holder->SetActive(true); // enabled after second, made before it
    engine.Destroy(gone);
    engine.Destroy(goneObject);
    // Throws away the enable and disable lines of the setup, so the next list holds only what the
    // frame does.
    Take();

    engine.Step(0.1);
    // Starts follow creation order, not the order of enabling. The component gone never starts or
    // updates, yet it was enabled and so gets its disable; the one on goneObject was disabled
    // already and records nothing.
    EXPECT_EQ(Take(), (Trace{"first:start", "second:start", "first:update", "second:update", "gone:disable"}));

    // Disabled before its first frame: starts once it is enabled, before its first Update only.
    late->SetEnabled(true);
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"late:enable", "late:start", "first:update", "second:update", "late:update"}));
    // Switching off and on between frames gives both hooks at once but no second Start.
    holder->SetActive(false);
    holder->SetActive(true);
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"first:disable", "first:enable", "first:update", "second:update", "late:update"}));
}

// The loop skips hooks a component's type does not override; each of these does override, one way
// or another, and must be called.
class UpdatesPublicly : public engine::Component {
public:
    explicit UpdatesPublicly(Trace& trace) : trace(trace) {}
    void Update() override { trace.push_back("base:update"); }
    Trace& trace;
};
// Has no Update of its own: the override sits in its base class, so a check of this class alone
// would miss it.
class InheritsUpdate : public UpdatesPublicly {
public:
    using UpdatesPublicly::UpdatesPublicly;
};
class UpdatesPrivately : public engine::Component {
public:
    explicit UpdatesPrivately(Trace& trace) : _trace(trace) {}

private:
    void Update() override { _trace.push_back("private:update"); }
    void FixedUpdate() override { _trace.push_back("private:fixed"); }
    Trace& _trace;
};
class LateOnly : public engine::Component {
public:
    explicit LateOnly(Trace& trace) : _trace(trace) {}
    void Update(int) {} // hides, does not override
    void LateUpdate() override { _trace.push_back("late:late"); }

private:
    Trace& _trace;
};

TEST_F(HierarchyStateTest, OverriddenFrameHooksRunHoweverTheyAreDeclared) {
    auto* o = engine.CreateObject("o");
    o->AddComponent<InheritsUpdate>(trace);
    o->AddComponent<UpdatesPrivately>(trace);
    o->AddComponent<LateOnly>(trace);
    // With the fixed step equal to the frame time, one Step runs FixedUpdate exactly once.
    engine.GetClock().SetFixedDeltaTime(0.1);
    engine.Step(0.1);
    EXPECT_EQ(Take(), (Trace{"private:fixed", "base:update", "private:update", "late:late"}));
}

} // namespace
