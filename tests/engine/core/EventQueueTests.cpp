/*
 * Checks the order, removal and error isolation of event handlers, and the queue that carries work
 * from other threads to the engine's thread. Event tests raise directly and compare a trace or a
 * counter. Queue tests post actions, which wait until the next Step and run there before the input
 * phase.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace {

struct Listener {
    std::vector<std::string>* trace;
    std::string name;
    void OnValue(int value) { trace->push_back(name + std::to_string(value)); }
    void Other(int value) { trace->push_back(name + "other" + std::to_string(value)); }
};

TEST(Event, HandlersRunInOrderAndRemoveTakesTheMostRecentEqualOne) {
    // Each entry is the listener's name, a mark for the second method, and the raised value, so
    // the trace shows both who ran and in what order.
    std::vector<std::string> trace;
    Listener a{&trace, "a"}, b{&trace, "b"};
    engine::Event<int> event;
    event.Add(&a, &Listener::OnValue);
    event.Add(&b, &Listener::OnValue);
    auto lambda = event.Add([&](int v) { trace.push_back("l" + std::to_string(v)); });
    event.Add(&a, &Listener::OnValue);
    event.Add(&a, &Listener::Other);
    event.Raise(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b1", "l1", "a1", "aother1"}));

    trace.clear();
    // Either removal of an equal handler would leave one "a", but the order tells them apart:
    // taking the first would give b2 before a2.
    EXPECT_TRUE(event.Remove(&a, &Listener::OnValue)); // the second "a", not the first
    EXPECT_TRUE(event.Remove(lambda));
    EXPECT_FALSE(event.Remove(lambda));
    EXPECT_FALSE(event.Remove(&b, &Listener::Other));
    event.Raise(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a2", "b2", "aother2"}));
}

TEST(Event, AThrowingHandlerDoesNotStopTheOthers) {
    // Swallows the log output for the length of the test, as the throwing handler is raised twice.
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    engine::Event<> event;
    int calls = 0;
    event.Add([&] { ++calls; });
    event.Add([] { throw std::runtime_error("x"); });
    event.Add([&] { ++calls; });
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls, 4);
}

TEST(Event, HandlersMayBeAddedFromManyThreads) {
    engine::Event<> event;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) event.Add([&] { ++calls; });
        });
    // All adding ends before the raise, so the count is exact: 8 threads times 100 handlers, each
    // called once.
    for (auto& thread : threads) thread.join();
    event.Raise();
    EXPECT_EQ(calls.load(), 800);
}

TEST(MainThreadQueue, OtherThreadsPostAndTheFrameDrainsFirst) {
    engine::Engine engine;
    std::vector<std::thread::id> ranOn;
    std::atomic<int> posted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                // The vector needs no lock because the actions run on the thread that calls Step,
                // not on the posting threads.
                engine.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
                ++posted;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(ranOn.empty());
    bool drainedBeforeUpdate = false;
    engine.AddHook(engine::FramePhase::Input, [&] { drainedBeforeUpdate = ranOn.size() == 100; });
    engine.Step(0.1);
    EXPECT_TRUE(drainedBeforeUpdate);
    ASSERT_EQ(ranOn.size(), 100u);
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MainThreadQueue, AnActionPostedWhileDrainingRunsNextFrame) {
    engine::Engine engine;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // Reposting during the drain must land in the following frame; a drain that ran until the
        // queue was empty would never return here.
        engine.Post(again);
    };
    engine.Post(again);
    engine.Step(0.1);
    EXPECT_EQ(runs, 1);
    engine.Step(0.1);
    EXPECT_EQ(runs, 2);
}

} // namespace
