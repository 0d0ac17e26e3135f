/*
 * Fixes the order and registration rules of shared events, the way a variable changes, and the
 * behaviour of references, listener components and collections. Event and variable rules are
 * tables of cases: a loop builds a fresh asset for a case, applies its steps, and compares a trace
 * of strings that the callbacks append to. Since the trace keeps the order of calls, a wrong order
 * fails just as a missing call does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/shared_assets/SharedAssets.h"

namespace {

using Trace = std::vector<std::string>;

// Something that registers with events: plain listeners, typed listeners and member callbacks.
struct Party : engine::IGameEventListener, engine::ITypedGameEventListener<int> {
    Party(Trace& t, std::string n) : trace(t), name(std::move(n)) {}
    void OnEventRaised() override { trace.push_back(name + ".listener"); }
    void OnEventRaised(const int& v) override { trace.push_back(name + ".typedListener" + std::to_string(v)); }
    void Callback() { trace.push_back(name + ".callback"); }
    void OtherCallback() { trace.push_back(name + ".other"); }
    void TypedCallback(const int& v) { trace.push_back(name + ".typedCallback" + std::to_string(v)); }
    Trace& trace;
    std::string name;
};

enum class Op {
    Listener,
    TypedListener,
    Callback,
    OtherCallback,
    TypedCallback,
    RemoveCallback,
    RemoveListener
};
struct Step {
    Op op;
    // Index into the parties of the case: 0 is "a", 1 is "b".
    int party;
};

struct RaiseCase {
    const char* name;
    std::vector<Step> steps;
    bool typed; // Raise(7) instead of Raise()
    Trace expected;
};

// Within a group the newest registration is called first. In the first case "b" registers after
// "a", so b.listener precedes a.listener, and both callbacks follow although a.callback was
// registered before either listener. A repeated registration does not move the first: callbacks a,
// b, a still run as b, a.
TEST(SharedAssetEvents, RaiseOrderAndRegistrationRules) {
    const RaiseCase cases[] = {
        {"listeners then callbacks, newest first",
         {{Op::Callback, 0}, {Op::Listener, 0}, {Op::Callback, 1}, {Op::Listener, 1}},
         false,
         {"b.listener", "a.listener", "b.callback", "a.callback"}},
        {"typed raise: typed listeners, listeners, typed callbacks, callbacks",
         {{Op::Callback, 0},
          {Op::TypedCallback, 0},
          {Op::Listener, 0},
          {Op::TypedListener, 0},
          {Op::TypedListener, 1},
          {Op::TypedCallback, 1}},
         true,
         {"b.typedListener7", "a.typedListener7", "a.listener", "b.typedCallback7", "a.typedCallback7", "a.callback"}},
        {"a parameterless raise of a typed event skips nothing but passes the default",
         {{Op::TypedListener, 0}, {Op::Callback, 0}},
         false,
         {"a.typedListener0", "a.callback"}},
        {"registering the same callback twice does nothing",
         {{Op::Callback, 0}, {Op::Callback, 1}, {Op::Callback, 0}},
         false,
         {"b.callback", "a.callback"}},
        {"registering the same listener twice does nothing",
         {{Op::Listener, 0}, {Op::Listener, 0}},
         false,
         {"a.listener"}},
        {"another member of the same object is another callback",
         {{Op::Callback, 0}, {Op::OtherCallback, 0}},
         false,
         {"a.other", "a.callback"}},
        {"a callback made anew for the same member and object removes the first",
         {{Op::Callback, 0}, {Op::Callback, 1}, {Op::RemoveCallback, 0}},
         false,
         {"b.callback"}},
        {"the same member on another object is another callback",
         {{Op::Callback, 0}, {Op::RemoveCallback, 1}},
         false,
         {"a.callback"}},
        {"a removed listener is not called",
         {{Op::Listener, 0}, {Op::Listener, 1}, {Op::RemoveListener, 0}},
         false,
         {"b.listener"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        Party parties[] = {{trace, "a"}, {trace, "b"}};
        engine::IntGameEvent event("Event");
        for (const Step& s : c.steps) {
            Party& p = parties[s.party];
            switch (s.op) {
            case Op::Listener:
                // Party converts to both listener interfaces, so the cast is needed to choose the
                // overload.
                event.AddListener(static_cast<engine::IGameEventListener*>(&p));
                break;
            case Op::TypedListener:
                event.AddListener(static_cast<engine::ITypedGameEventListener<int>*>(&p));
                break;
            case Op::Callback:
                event.AddCallback(&p, &Party::Callback);
                break;
            case Op::OtherCallback:
                event.AddCallback(&p, &Party::OtherCallback);
                break;
            case Op::TypedCallback:
                // The parameter of the member function decides the list: one that takes the value
                // is a typed callback.
                event.AddCallback(&p, &Party::TypedCallback);
                break;
            case Op::RemoveCallback:
                // A callback is found again by object and member together, so the same member on
                // the other party does not match.
                event.RemoveCallback(&p, &Party::Callback);
                break;
            case Op::RemoveListener:
                event.RemoveListener(static_cast<engine::IGameEventListener*>(&p));
                break;
            }
        }
        // A raise without a value still reaches typed listeners, which then get the default, 0 for
        // int.
        if (c.typed)
            event.Raise(7);
        else
            event.Raise();
        EXPECT_EQ(trace, c.expected);
    }
}

TEST(SharedAssetEvents, PlainEventRunsListenersThenCallbacksAndSurvivesAThrowingOne) {
    // Swallows the log output while the test provokes an exception.
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    Trace trace;
    Party a(trace, "a");
    engine::GameEvent event("Plain");
    event.AddCallback(&a, &Party::Callback);
    // Added after the party's callback, so it runs before it. That a.callback still appears in the
    // trace shows that the exception does not end the raise.
    event.AddCallback([] { throw std::runtime_error("bad"); });
    event.AddListener(&a);
    event.Raise();
    EXPECT_EQ(trace, (Trace{"a.listener", "a.callback"}));
}

TEST(SharedAssetEvents, AListenerRemovingAnotherDuringTheRaiseStopsItsCall) {
    Trace trace;
    Party a(trace, "a");
    engine::GameEvent event;
    event.AddListener(&a);
    // By the time this runs the listener has already been removed by the remover below, so it also
    // covers removing a listener that is no longer registered.
    event.AddCallback([&] { event.RemoveListener(&a); }); // callbacks run after listeners
    struct Remover : engine::IGameEventListener {
        engine::GameEvent* event;
        engine::IGameEventListener* victim;
        void OnEventRaised() override { event->RemoveListener(victim); }
    } remover{};
    remover.event = &event;
    remover.victim = &a;
    event.AddListener(&remover); // newest, so it runs first and removes "a"
    event.Raise();
    // "a" was registered when the raise began, so an empty trace shows that a removal takes effect
    // within the running raise.
    EXPECT_TRUE(trace.empty());
}

struct VariableCase {
    const char* name;
    bool readOnly;
    // Limits the value to 1..10 when set.
    bool clamp;
    int set;
    int expectedValue;
    Trace expectedTrace;
    bool warning;
};

TEST(SharedAssetVariables, ChangePath) {
    const VariableCase cases[] = {
        {"a change notifies typed callbacks then plain actions", false, false, 3, 3, {"typed3", "plain"}, false},
        {"the same value notifies nothing", false, false, 1, 1, {}, false},
        {"read-only refuses with a warning", true, false, 3, 1, {}, true},
        {"clamped to the maximum", false, true, 50, 10, {"typed10", "plain"}, false},
        {"clamped to the current value notifies nothing", false, true, -5, 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        // Collects the warnings instead of printing them. It refers to the vector above, which
        // must therefore be declared first and outlive it.
        engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
        });
        Trace trace;
        engine::IntVariable variable("Coins", 0);
        // Sets the starting value to 1 but leaves the default at 0, as checked at the end. It
        // comes before the callbacks are added, so it leaves nothing in the trace.
        variable.Initialize(1);
        if (c.clamp) variable.SetClamp(1, 10);
        variable.SetReadOnly(c.readOnly);
        variable.AddCallback([&] { trace.push_back("plain"); });
        variable.AddCallback([&](const int& v) { trace.push_back("typed" + std::to_string(v)); });
        // The comparison with the current value comes after clamping: 50 becomes 10 and notifies,
        // while -5 becomes 1, which is already the value, and notifies nothing.
        variable.SetValue(c.set);
        EXPECT_EQ(variable.Value(), c.expectedValue);
        EXPECT_EQ(trace, c.expectedTrace);
        EXPECT_EQ(warnings.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_NE(warnings[0].find("Coins"), std::string::npos);
        }
        EXPECT_EQ(variable.DefaultValue(), 0);
    }
}

TEST(SharedAssetVariables, ReferencesReadAConstantOrAVariable) {
    engine::StringVariable name("Name", "guest");
    engine::Reference<std::string> constant(std::string("fixed"));
    engine::Reference<std::string> bound(&name);
    // The cast picks the constructor for a variable; the reference is then bound to nothing and
    // reads as an empty string.
    engine::Reference<std::string> unbound(static_cast<engine::StringVariable*>(nullptr));
    EXPECT_EQ(constant.Value(), "fixed");
    EXPECT_EQ(bound.Value(), "guest");
    // Writing through a bound reference changes the variable itself.
    bound.SetValue("player");
    EXPECT_EQ(name.Value(), "player");
    EXPECT_FALSE(unbound.IsValueDefined());
    EXPECT_EQ(unbound.Value(), "");
}

TEST(SharedAssetListeners, RegisterWhileEnabled) {
    engine::Engine engine;
    engine::BoolGameEvent event("Toggle");
    int plain = 0;
    std::vector<bool> typed;
    auto* object = engine.CreateObject("listeners");
    auto* listener = object->AddComponent<engine::GameEventListener>(&event, [&] { ++plain; });
    object->AddComponent<engine::TypedGameEventListener<bool>>(&event, [&](const bool& v) { typed.push_back(v); });
    // Both components hear the first raise. The second reaches the typed one alone, as the plain
    // one is disabled, and the third reaches neither, as their object is inactive. That gives one
    // plain call and the typed values true, false.
    event.Raise(true);
    listener->SetEnabled(false);
    event.Raise(false);
    object->SetActive(false);
    event.Raise(true);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(typed, (std::vector<bool>{true, false}));
    EXPECT_EQ(event.ListenerCount(), 0u);
    EXPECT_EQ(event.TypedListenerCount(), 0u);
}

TEST(SharedAssetCollections, ListOperations) {
    engine::Collection<int> list("Ids");
    list.Add(3);
    list.Add(5);
    list.Add(3);
    // Removes the first match only: 3, 5, 3 becomes 5, 3, so 5 moves to index 0 and a 3 is still
    // contained.
    EXPECT_TRUE(list.Remove(3));
    EXPECT_FALSE(list.Remove(9));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], 5);
    EXPECT_TRUE(list.Contains(3));
}

} // namespace
