// The UI animation on a stepped clock: values by type and style, loops, delays, the missing parts,
// the creators and the groups by id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/ui/fx/UIAnimation.h"

namespace gameui {
namespace {

using Type = UIAnimation::Type;
using Style = UIAnimation::Style;
using LoopType = UIAnimation::LoopType;

// One node with every part the animation types write to: a rect transform, an image and a canvas
// group. The pointers lead to objects of the engine held here, so they are of no use once the
// Scene is gone.
struct Scene {
    engine::Engine engine;
    engine::GameObject* node = nullptr;
    engine::Image* image = nullptr;
    engine::CanvasGroup* group = nullptr;

    Scene() {
        engine::GameObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        node = engine.CreateObject("Node", canvas);
        engine::RectTransform::Ensure(*node).SetSizeDelta({100, 50});
        image = node->AddComponent<engine::Image>();
        group = node->AddComponent<engine::CanvasGroup>();
    }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) engine.Step(1.0 / 64); // exact in binary: 64 frames make one second
    }
    engine::RectTransform& Rect() { return engine::RectTransform::Ensure(*node); }
    // Reads the property from the node itself, so a test sees what the animation really applied.
    // For Color it gives the red channel alone.
    float Read(Type type) {
        switch (type) {
        case Type::PositionX:
            return Rect().AnchoredPosition().x;
        case Type::PositionY:
            return Rect().AnchoredPosition().y;
        case Type::ScaleX:
            return Rect().LocalScale().x;
        case Type::ScaleY:
            return Rect().LocalScale().y;
        case Type::RotationZ:
            return Rect().LocalRotation();
        case Type::Width:
            return Rect().SizeDelta().x;
        case Type::Height:
            return Rect().SizeDelta().y;
        case Type::Alpha:
            return group->alpha;
        case Type::Color:
            return image->GetColor().r;
        }
        return 0;
    }
    // Leaves the animation stopped, so a test can still set loop, delay or curve before it calls
    // Play.
    UIAnimation* Add(Type type, float from, float to, float duration, Style style = Style::Linear) {
        auto* a = node->AddComponent<UIAnimation>();
        a->type = type;
        a->fromValue = from;
        a->toValue = to;
        a->duration = duration;
        a->style = style;
        return a;
    }
};

TEST(UIAnimation, EveryTypeMovesItsPropertyByTheEasedProgress) {
    struct Case {
        Type type;
        Style style;
        float expectedAtHalf; // from 0 to 10 over 1 s
    };
    // The eased values are cubic. At half time EaseIn gives 0.5 * 0.5 * 0.5 = 0.125, so 1.25 of
    // 10, and EaseOut mirrors it with 1 - 0.125 = 0.875, so 8.75.
    const Case cases[] = {
        {Type::PositionX, Style::Linear, 5},   {Type::PositionY, Style::EaseIn, 1.25f},
        {Type::ScaleX, Style::EaseOut, 8.75f}, {Type::ScaleY, Style::Linear, 5},
        {Type::RotationZ, Style::Linear, 5},   {Type::Width, Style::EaseIn, 1.25f},
        {Type::Height, Style::EaseOut, 8.75f}, {Type::Alpha, Style::Linear, 5},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps the values and components of one type away from the
        // next.
        Scene s;
        UIAnimation* a = s.Add(c.type, 0, 10, 1, c.style);
        a->Play();
        s.Frames(32);
        EXPECT_NEAR(s.Read(c.type), c.expectedAtHalf, 1e-4f) << static_cast<int>(c.type);
        EXPECT_TRUE(a->IsPlaying());
        s.Frames(32);
        EXPECT_NEAR(s.Read(c.type), 10, 1e-4f) << static_cast<int>(c.type);
        EXPECT_FALSE(a->IsPlaying());
    }
}

TEST(UIAnimation, ACustomCurveOvershootsNumbersButColoursStayInRange) {
    Scene s;
    UIAnimation* a = s.Add(Type::PositionX, 0, 100, 1, Style::Custom);
    // The middle key lifts the curve to 1.5 at half time, so a move from 0 to 100 stands at 150
    // there before it comes back to 100.
    a->animationCurve = engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
    a->Play();
    s.Frames(32);
    EXPECT_NEAR(s.Read(Type::PositionX), 150, 1e-3f);

    UIAnimation* c = s.node->AddComponent<UIAnimation>();
    c->type = Type::Color;
    c->style = Style::Custom;
    c->animationCurve = a->animationCurve;
    c->fromColor = engine::Color(0, 0, 0);
    c->toColor = engine::Color(1, 0.5f, 0);
    c->duration = 1;
    c->Play();
    s.Frames(32);
    // Progress is 1.5 here as well, yet the result is exactly the target colour. Green shows that
    // progress itself is limited to 1: limiting only the finished channels would leave green at
    // 0.75, not 0.5.
    EXPECT_FLOAT_EQ(s.image->GetColor().r, 1);
    EXPECT_FLOAT_EQ(s.image->GetColor().g, 0.5f);
}

TEST(UIAnimation, AReverseLoopGoesBackAndForthForEver) {
    Scene s;
    UIAnimation* a = s.Add(Type::PositionX, 0, 100, 1);
    a->loopType = LoopType::Reverse;
    a->Play();
    // Each direction takes the full duration of one second, or 64 frames, so the value is at an
    // end after every round and the animation must still be playing at the turn. After four rounds
    // it is back at 0, and 32 more frames bring it halfway up to 50.
    const float expected[] = {100, 0, 100, 0};
    for (float end : expected) {
        s.Frames(64);
        EXPECT_NEAR(s.Read(Type::PositionX), end, 1e-3f);
        EXPECT_TRUE(a->IsPlaying());
    }
    s.Frames(32);
    EXPECT_NEAR(s.Read(Type::PositionX), 50, 1e-3f);
}

TEST(UIAnimation, ARepeatLoopStartsAgainFromItsStart) {
    Scene s;
    UIAnimation* a = s.Add(Type::Width, 0, 100, 0.5f);
    a->loopType = LoopType::Repeat;
    a->Play();
    // Without the loop the width would rest at 100 and the animation would have stopped after
    // frame 32.
    s.Frames(48); // one period of 32 frames, then half of the next
    EXPECT_NEAR(s.Read(Type::Width), 50, 1e-3f);
    EXPECT_TRUE(a->IsPlaying());
}

TEST(UIAnimation, AMissingPartIsReportedAndNothingPlays) {
    engine::Engine engine;
    engine::GameObject* bare = engine.CreateObject("Bare");
    // The node gets a rect transform but neither a canvas group nor an image, which the Alpha and
    // Color types need.
    engine::RectTransform::Ensure(*bare);
    std::vector<std::string> errors;
    // Keeps error lines only. The sink writes into errors by reference, so the list is declared
    // first and outlives it.
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    for (Type type : {Type::Alpha, Type::Color}) {
        errors.clear();
        auto* a = bare->AddComponent<UIAnimation>();
        a->type = type;
        a->toValue = 1;
        a->Play();
        // Runs 1.5 seconds of frames, so the count of one below also proves that the error is not
        // repeated on each frame.
        for (int k = 0; k < 30; ++k) engine.Step(0.05);
        EXPECT_FALSE(a->IsPlaying());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Bare"), std::string::npos);
        // The message has to name both the object and the animation type, so that a reader of the
        // log can find the node.
        EXPECT_NE(errors[0].find(type == Type::Alpha ? "Alpha" : "Color"), std::string::npos);
    }
}

TEST(UIAnimation, DelayFirstFrameCurrentValueAndPlayOnStart) {
    Scene s;
    s.Rect().SetAnchoredPosition({30, 0});
    UIAnimation* a = s.Add(Type::PositionX, 0, 100, 1);
    a->useCurrentFrom = true;
    a->startDelay = 0.5f;
    a->Play();
    // Play replaces the given start of 0 with the node's current position at once, before the
    // delay has passed.
    EXPECT_FLOAT_EQ(a->fromValue, 30);
    // 28 frames are 0.4375 seconds, still inside the delay of 0.5; the next 8 bring the total to
    // 0.5625, just past it.
    s.Frames(28);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(s.Read(Type::PositionX), 30);
    s.Frames(8);
    EXPECT_TRUE(a->IsPlaying());

    UIAnimation* b = s.Add(Type::Height, 10, 20, 1);
    // Without this flag the height would keep the 50 set by Scene until the delay was over.
    b->startOnFirstFrame = true;
    b->startDelay = 1;
    b->Play();
    EXPECT_FLOAT_EQ(s.Read(Type::Height), 10); // applied at once, before the delay

    UIAnimation* c = s.Add(Type::ScaleY, 1, 3, 1);
    // Play is not called for this one; the next frame has to start it.
    c->playOnStart = true;
    s.Frames(1);
    EXPECT_TRUE(c->IsPlaying());
}

TEST(UIAnimation, CreatorsReuseTheLiveAnimationAndRemoveItWhenDone) {
    Scene s;
    s.Rect().SetLocalScale({2, 2});
    UIAnimation* a = UIAnimation::ScaleX(*s.node, 4, 0.5f);
    // The second call also replaces the target, which is why the scale ends at 6 and not at 4.
    EXPECT_EQ(UIAnimation::ScaleX(*s.node, 6, 0.5f), a); // same type: the same component
    EXPECT_NE(UIAnimation::ScaleY(*s.node, 1, 3, 0.5f), a);
    EXPECT_TRUE(a->useCurrentFrom);
    EXPECT_TRUE(a->destroyOnFinish);
    EXPECT_FALSE(a->IsPlaying()); // starting is the caller's
    engine::GameObject* finished = nullptr;
    // The handler receives the node and not the animation, which is removed when it finishes.
    auto connection = a->OnAnimationFinished.Connect([&](engine::GameObject* o) { finished = o; });
    a->Play();
    // 40 frames are 0.625 seconds, past the duration of 0.5, so the animation has finished and its
    // component is gone before the lookup below.
    s.Frames(40);
    EXPECT_FLOAT_EQ(s.Read(Type::ScaleX), 6);
    EXPECT_EQ(finished, s.node);
    EXPECT_EQ(UIAnimation::GetAnimation(*s.node, Type::ScaleX), nullptr);
    UIAnimation* again = UIAnimation::ScaleX(*s.node, 1, 0.5f); // a new one
    EXPECT_EQ(UIAnimation::GetAnimation(*s.node, Type::ScaleX), again);
    // The ScaleY animation was never played, so it never finished and is still on the node beside
    // the new ScaleX.
    EXPECT_EQ(s.node->GetComponents<UIAnimation>().size(), 2u); // ScaleX and ScaleY

    // With both colours given, the image's present colour plays no part: blue runs from 0 to 1 and
    // is at 0.5 after half of the second.
    UIAnimation* fade = UIAnimation::Color(*s.node, engine::Color(1, 0, 0), engine::Color(0, 0, 1), 1);
    EXPECT_FALSE(fade->useCurrentFrom);
    fade->Play();
    s.Frames(32);
    EXPECT_NEAR(s.image->GetColor().b, 0.5f, 1e-4f);
}

TEST(UIAnimation, GroupsById) {
    Scene s;
    UIAnimation* a = s.Add(Type::PositionX, 0, 10, 1);
    UIAnimation* b = s.Add(Type::PositionY, 0, 10, 1);
    UIAnimation* other = s.Add(Type::Width, 0, 10, 1);
    a->id = b->id = "intro";
    other->id = "outro";
    // Comparing whole vectors also fixes the order: animations come back in the order they were
    // added.
    EXPECT_EQ(UIAnimation::GetAnimationsById(*s.node, "intro"), (std::vector<UIAnimation*>{a, b}));
    UIAnimation::PlayAllById(*s.node, "intro");
    EXPECT_TRUE(a->IsPlaying() && b->IsPlaying());
    EXPECT_FALSE(other->IsPlaying());
    UIAnimation::StopAllById(*s.node, "intro");
    EXPECT_FALSE(a->IsPlaying() || b->IsPlaying());
    // Takes no id, so the animation with the id "outro" goes as well. The frame after it lets the
    // removal complete before the lookup.
    UIAnimation::DestroyAllAnimations(*s.node);
    s.Frames(1);
    EXPECT_EQ(UIAnimation::GetAnimation(*s.node, Type::Width), nullptr);
}

} // namespace
} // namespace gameui
