/*
 * Checks when a callback on a shared event or variable stops being called. A connection ends with
 * the variable that holds it, with the component or object it was bound to, or with the event
 * itself, whichever goes first. The tests record calls in a vector that outlives the callbacks,
 * then raise or change the asset once more to see that nothing is added.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/shared_assets/SharedAssets.h"

namespace {

// A component of a screen that follows a shared variable.
struct ScoreLabel : engine::Component {
    explicit ScoreLabel(std::vector<int>& shown_) : shown(shown_) {}
    void Show(const int& score) { shown.push_back(score); }
    // Takes no value, so it records -1 to stand apart from the scores.
    void Refresh() { shown.push_back(-1); }
    std::vector<int>& shown;
};

TEST(SharedAssetConnections, EndWithTheirHolderInEveryCallbackList) {
    engine::IntGameEvent event("Score");
    std::vector<std::string> heard;
    {
        engine::Connection plain = event.Connect([&heard] { heard.push_back("plain"); });
        engine::Connection typed = event.Connect([&heard](const int& v) { heard.push_back(std::to_string(v)); });
        EXPECT_EQ(event.CallbackCount(), 1u);
        EXPECT_EQ(event.TypedCallbackCount(), 1u);
        // The typed callback runs before the plain one although it was connected later.
        event.Raise(4);
    }
    EXPECT_EQ(event.CallbackCount(), 0u);
    EXPECT_EQ(event.TypedCallbackCount(), 0u);
    event.Raise(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"4", "plain"}));
}

TEST(SharedAssetConnections, ADestroyedComponentIsNeverCalledBack) {
    engine::Engine engine;
    engine::Variable<int> score("Score", 0);
    std::vector<int> shown;
    auto* object = engine.CreateObject("label");
    auto* label = object->AddComponent<ScoreLabel>(shown);
    std::vector<engine::Connection> held; // kept by something that outlives the label
    held.push_back(score.Connect(label, &ScoreLabel::Show));
    held.push_back(score.Connect(label, &ScoreLabel::Refresh));
    held.push_back(score.Connect(*object, [&shown](const int& v) { shown.push_back(v * 10); }));
    // Typed callbacks run newest first and plain ones last: this Show gives 1, the lambda 10, the
    // connected Show 1 and Refresh -1. Registering Show here is not taken as a repeat of its
    // connection.
    score.AddCallback(label, &ScoreLabel::Show);
    score.SetValue(1);
    engine.Destroy(object);
    engine.Step(1.0 / 60.0);
    // The connections in "held" still exist, but their target is gone, so the value 2 must not be
    // recorded.
    score.SetValue(2);
    EXPECT_EQ(shown, (std::vector<int>{1, 10, 1, -1}));
}

TEST(SharedAssetConnections, OutlivingTheAssetIsHarmless) {
    engine::Connection connection;
    {
        auto event = std::make_unique<engine::GameEvent>("Won");
        connection = event->Connect([] {});
        EXPECT_TRUE(connection.IsConnected());
    }
    EXPECT_FALSE(connection.IsConnected());
    // Disconnecting after the event has gone does nothing.
    connection.Disconnect();
}

} // namespace
