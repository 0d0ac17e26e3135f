#pragma once

// Tweens one property of a UI node (position, scale, rotation, size, colour or transparency) with an
// easing style, an optional delay and looping. Screens attach it to their nodes; the static
// creators make or reuse one per type and leave starting to the caller. Main thread only.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/tween/Easing.h"

namespace engine {
class CanvasGroup;
class Graphic;
class RectTransform;
} // namespace engine

namespace gameui {

class UIAnimation : public engine::Component {
public:
    enum class Type {
        PositionX = 0,
        PositionY = 1,
        ScaleX = 2,
        ScaleY = 3,
        RotationZ = 4,
        Width = 5,
        Height = 6,
        Color = 7,
        Alpha = 8
    };
    enum class LoopType {
        None = 0,
        Repeat = 1,
        Reverse = 2
    };
    enum class Style {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        Custom = 3
    };

    std::string id; // addresses a group of animations of one object
    Type type = Type::PositionX;
    LoopType loopType = LoopType::None;
    Style style = Style::Linear;
    float duration = 1;
    float startDelay = 0;
    bool startOnFirstFrame = false;
    bool useCurrentFrom = false;
    bool playOnStart = false;
    engine::AnimationCurve animationCurve; // for Custom
    float fromValue = 0, toValue = 0;
    engine::Color fromColor = engine::Color::White(), toColor = engine::Color::White();
    bool destroyOnFinish = false;

    // Raised with the animated object when a play without looping ends.
    engine::Event<engine::GameObject*> OnAnimationFinished;

    // Starts from the beginning (after the start delay); refused with an error line when the node
    // lacks the component the type animates.
    void Play();
    void Stop() { _isPlaying = false; }
    bool IsPlaying() const { return _isPlaying; }
    float ElapsedTime() const { return _elapsedTime; }
    // The eased progress at elapsed time e (t = 1 when the duration is 0).
    float Progress(float e) const;

    static void PlayAllById(engine::GameObject& object, const std::string& id);
    static void StopAllById(engine::GameObject& object, const std::string& id);
    static UIAnimation* GetAnimation(engine::GameObject& object, Type type);
    static std::vector<UIAnimation*> GetAnimationsById(engine::GameObject& object, const std::string& id);
    static void DestroyAllAnimations(engine::GameObject& object);

    // The object's live animation of a type (made when missing), set from the current value or
    // from a given one to a target, removed once it ends. Not started.
    static UIAnimation* Create(engine::GameObject& target, Type type, float to, float duration);
    static UIAnimation* Create(engine::GameObject& target, Type type, float from, float to, float duration);
    static UIAnimation* Create(engine::GameObject& target, engine::Color to, float duration);
    static UIAnimation* Create(engine::GameObject& target, engine::Color from, engine::Color to, float duration);
    static UIAnimation* PositionX(engine::GameObject& t, float to, float d) {
        return Create(t, Type::PositionX, to, d);
    }
    static UIAnimation* PositionX(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::PositionX, from, to, d);
    }
    static UIAnimation* PositionY(engine::GameObject& t, float to, float d) {
        return Create(t, Type::PositionY, to, d);
    }
    static UIAnimation* PositionY(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::PositionY, from, to, d);
    }
    static UIAnimation* ScaleX(engine::GameObject& t, float to, float d) { return Create(t, Type::ScaleX, to, d); }
    static UIAnimation* ScaleX(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::ScaleX, from, to, d);
    }
    static UIAnimation* ScaleY(engine::GameObject& t, float to, float d) { return Create(t, Type::ScaleY, to, d); }
    static UIAnimation* ScaleY(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::ScaleY, from, to, d);
    }
    static UIAnimation* RotationZ(engine::GameObject& t, float to, float d) {
        return Create(t, Type::RotationZ, to, d);
    }
    static UIAnimation* RotationZ(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::RotationZ, from, to, d);
    }
    static UIAnimation* Width(engine::GameObject& t, float to, float d) { return Create(t, Type::Width, to, d); }
    static UIAnimation* Width(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::Width, from, to, d);
    }
    static UIAnimation* Height(engine::GameObject& t, float to, float d) { return Create(t, Type::Height, to, d); }
    static UIAnimation* Height(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::Height, from, to, d);
    }
    static UIAnimation* Alpha(engine::GameObject& t, float to, float d) { return Create(t, Type::Alpha, to, d); }
    static UIAnimation* Alpha(engine::GameObject& t, float from, float to, float d) {
        return Create(t, Type::Alpha, from, to, d);
    }
    static UIAnimation* Color(engine::GameObject& t, engine::Color to, float d) { return Create(t, to, d); }
    static UIAnimation* Color(engine::GameObject& t, engine::Color from, engine::Color to, float d) {
        return Create(t, from, to, d);
    }

protected:
    void Start() override;
    void Update() override;

private:
    bool FindParts();
    float CurrentValue() const;
    void Apply(float elapsed);
    void Begin();
    void Finish();
    engine::Routine DelayedStart(float seconds);
    static UIAnimation* Reuse(engine::GameObject& target, Type type);

    float _elapsedTime = 0;
    bool _isPlaying = false;
    bool _isDestroyed = false;
    engine::RectTransform* _rect = nullptr;
    engine::Graphic* _graphic = nullptr;
    engine::CanvasGroup* _group = nullptr;
    engine::RoutineHandle _delay;
};

} // namespace gameui
