/*
 * Checks the order in which MainThreadDispatcher runs queued actions and what a throwing action
 * does to those behind it. The queue is static, so each test drains it first to get rid of
 * leftovers.
 */
#include "KitTestSupport.h"

#include "engine/core/Log.h"

#include <stdexcept>

namespace {

using kit::MainThreadDispatcher;

TEST(MainThreadDispatcherTest, ActionsQueuedWhileDrainingRunInTheSameDrain) {
    MainThreadDispatcher::Drain();
    std::vector<std::string> ran;
    MainThreadDispatcher::Enqueue([&] {
        ran.push_back("A");
        MainThreadDispatcher::Enqueue([&] { ran.push_back("C"); });
    });
    MainThreadDispatcher::Enqueue({}); // an empty action is skipped
    MainThreadDispatcher::Enqueue([&] { ran.push_back("B"); });
    // A queues C behind B, which was already waiting. The count is 3 because the empty action is
    // not counted.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(MainThreadDispatcherTest, AFailingActionEndsTheDrainAndTheRestRunNextTime) {
    MainThreadDispatcher::Drain();
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    std::vector<int> ran;
    MainThreadDispatcher::Enqueue([&] { ran.push_back(1); });
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("bad write"); });
    MainThreadDispatcher::Enqueue([&] { ran.push_back(3); });
    // The exception does not leave Drain but becomes one logged error. The action that threw is
    // not run again, while the third stays queued.
    MainThreadDispatcher::Drain();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad write"), std::string::npos);
    MainThreadDispatcher::Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

} // namespace
