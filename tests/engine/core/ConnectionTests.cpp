#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace {

// A component that counts the raises it hears.
struct Listener : engine::Component {
    explicit Listener(int& calls_) : calls(calls_) {}
    void OnScore(int) { ++calls; }
    int& calls;
};

// Something that holds its subscription as a member, as a view or a controller would.
struct Holder {
    explicit Holder(engine::Event<int>& event) : connection(event.Connect([this](int v) { seen.push_back(v); })) {}
    std::vector<int> seen;
    engine::Connection connection;
};

TEST(Connections, EndWithTheirHolderAndNeverCallItAfterwards) {
    engine::Event<int> event;
    std::vector<int> seenBefore;
    {
        Holder holder(event);
        event.Raise(1);
        seenBefore = holder.seen;
        EXPECT_EQ(event.Count(), 1u);
    }
    EXPECT_EQ(seenBefore, std::vector<int>{1});
    EXPECT_EQ(event.Count(), 0u);
    event.Raise(2); // would write into the destroyed holder
}

TEST(Connections, DisconnectMoveAndAssignEndExactlyTheirOwnHandler) {
    engine::Event<> event;
    int first = 0, second = 0, other = 0;
    engine::CallbackId plain = event.Add([&] { ++other; });
    engine::Connection a = event.Connect([&] { ++first; });
    engine::Connection moved = std::move(a);
    EXPECT_FALSE(a.IsConnected());
    a.Disconnect(); // an empty connection ends nothing
    event.Raise();
    moved = event.Connect([&] { ++second; }); // assigning over ends the first handler
    event.Raise();
    moved.Disconnect();
    event.Raise();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(other, 3);
    EXPECT_TRUE(event.Contains(plain));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Connections, OutlivingTheEventIsHarmless) {
    engine::Connection connection;
    {
        engine::Event<int> event;
        connection = event.Connect([](int) {});
        EXPECT_TRUE(connection.IsConnected());
    }
    EXPECT_FALSE(connection.IsConnected());
    connection.Disconnect();
}

// A handler for a target object, or a member function of a component, held elsewhere than on the
// target: once the target is destroyed it is not called, though the connection still exists.
TEST(Connections, ATargetDestroyedIsNeverCalledBack) {
    engine::Engine engine;
    int memberCalls = 0, lambdaCalls = 0, addedCalls = 0;
    auto* object = engine.CreateObject("listener");
    auto* listener = object->AddComponent<Listener>(memberCalls);
    engine::Event<int> event;
    engine::Connection member = event.Connect(listener, &Listener::OnScore);
    engine::Connection lambda = event.Connect(*object, [&lambdaCalls](int) { ++lambdaCalls; });
    event.Add(listener, &Listener::OnScore);
    event.Add([&addedCalls](int) { ++addedCalls; });
    event.Raise(1);
    engine.Destroy(object);
    event.Raise(2); // destruction takes effect at the end of the frame
    engine.Step(1.0 / 60.0);
    event.Raise(3);
    EXPECT_EQ(memberCalls, 4); // two handlers, two raises each
    EXPECT_EQ(lambdaCalls, 2);
    EXPECT_EQ(addedCalls, 3);
    EXPECT_TRUE(member.IsConnected());
}

// Waits on one raise of the event and keeps what it was raised with.
engine::Routine AwaitRaise(engine::Event<int, std::string>& event, std::optional<std::tuple<int, std::string>>& got,
                           std::uint64_t& frame, engine::Engine& engine) {
    engine::NextRaise raised(event);
    co_await raised;
    got = raised.Values();
    frame = engine.FrameCount();
}

engine::Routine AwaitPlain(engine::Event<>& event, int& resumes) {
    co_await event;
    ++resumes;
    co_await event;
    ++resumes;
}

TEST(AwaitEvent, ResumesAfterTheNextRaiseWithItsArguments) {
    engine::Engine engine;
    engine::Event<int, std::string> event;
    event.Raise(0, "before the wait"); // not the next raise of a wait that has not begun
    std::optional<std::tuple<int, std::string>> got;
    std::uint64_t frame = 0;
    engine.StartRoutine(AwaitRaise(event, got, frame, engine));
    EXPECT_EQ(event.Count(), 1u);
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_FALSE(got);
    event.Raise(7, "seven");
    event.Raise(8, "eight"); // later raises of the same frame do not replace the first
    engine.Step(0.1);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, std::make_tuple(7, std::string("seven")));
    EXPECT_EQ(frame, 3u);         // the frame after the raise
    EXPECT_EQ(event.Count(), 0u); // the wait took its handler out
}

TEST(AwaitEvent, EachAwaitWaitsForARaiseOfItsOwn) {
    engine::Engine engine;
    engine::Event<> event;
    int resumes = 0;
    engine.StartRoutine(AwaitPlain(event, resumes));
    event.Raise();
    engine.Step(0.1);
    EXPECT_EQ(resumes, 1);
    engine.Step(0.1);
    EXPECT_EQ(resumes, 1);
    std::thread([&event] { event.Raise(); }).join(); // from another thread: resumes in the next frame
    engine.Step(0.1);
    EXPECT_EQ(resumes, 2);
}

TEST(AwaitEvent, EndsWhenTheEventIsGoneOrTheRoutineStops) {
    engine::Engine engine;
    std::optional<std::tuple<int, std::string>> got;
    std::uint64_t frame = 0;
    auto event = std::make_unique<engine::Event<int, std::string>>();
    engine.StartRoutine(AwaitRaise(*event, got, frame, engine));
    engine.Step(0.1);
    event.reset();
    engine.Step(0.1);
    EXPECT_EQ(frame, 2u);
    EXPECT_FALSE(got);

    engine::Event<int, std::string> kept;
    frame = 0;
    engine::RoutineHandle handle = engine.StartRoutine(AwaitRaise(kept, got, frame, engine));
    engine.StopRoutine(handle);
    EXPECT_EQ(kept.Count(), 0u);
    kept.Raise(1, "after the stop");
    engine.Step(0.1);
    EXPECT_EQ(frame, 0u);
}

} // namespace
