/*
 * Drives one property of a node from a start to an end value over time. Play finds the component
 * to animate, settles the start value and leads to Begin, at once or after a delay routine. From
 * then on Update adds frame time and calls Apply, which turns elapsed time into eased progress and
 * writes the value. When the duration is reached, Finish either calls Play again for a loop or
 * raises the finished event. The component pointers are set only by FindParts, so it has to
 * succeed before CurrentValue reads them.
 */
#include "game/ui/fx/UIAnimation.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace gameui {

namespace {

const char* TypeName(UIAnimation::Type type) {
    // Indexed by the enum's number, so the names must stay in the order of Type and a new type
    // needs its entry here.
    static const char* names[] = {"PositionX", "PositionY", "ScaleX", "ScaleY", "RotationZ",
                                  "Width",     "Height",    "Color",  "Alpha"};
    return names[static_cast<int>(type)];
}

} // namespace

void UIAnimation::Start() {
    if (playOnStart) Play();
}

bool UIAnimation::FindParts() {
    engine::GameObject& object = GetGameObject();
    const char* missing = nullptr;
    switch (type) {
    case Type::PositionX:
    case Type::PositionY:
    case Type::Width:
    case Type::Height:
        _rect = engine::RectTransform::Of(&object);
        if (!_rect) missing = "rect transform";
        break;
    case Type::ScaleX:
    case Type::ScaleY:
    case Type::RotationZ:
        // Scale and rotation create the transform when it is missing, whereas position and size
        // refuse to play without an existing one.
        _rect = &engine::RectTransform::Ensure(object);
        break;
    case Type::Color:
        _graphic = object.GetComponent<engine::Graphic>();
        if (!_graphic) missing = "graphic";
        break;
    case Type::Alpha:
        _group = object.GetComponent<engine::CanvasGroup>();
        if (!_group) missing = "canvas group";
        break;
    }
    if (missing)
        engine::Log::Error(std::string("[UIAnimation] ") + TypeName(type) + " animation on \"" + object.Name() +
                           "\" cannot play: the object has no " + missing);
    return missing == nullptr;
}

float UIAnimation::CurrentValue() const {
    switch (type) {
    case Type::PositionX:
        return _rect->AnchoredPosition().x;
    case Type::PositionY:
        return _rect->AnchoredPosition().y;
    case Type::ScaleX:
        return _rect->LocalScale().x;
    case Type::ScaleY:
        return _rect->LocalScale().y;
    case Type::RotationZ:
        return _rect->LocalRotation();
    case Type::Width:
        return _rect->SizeDelta().x;
    case Type::Height:
        return _rect->SizeDelta().y;
    case Type::Alpha:
        return _group->alpha;
    case Type::Color:
        // A colour does not fit in one float; Play reads it from the graphic itself.
        break;
    }
    return 0;
}

void UIAnimation::Play() {
    if (_isDestroyed || !FindParts()) return;
    // Read anew at each Play, so the motion starts from where the node is now rather than where it
    // was when the animation was set up.
    if (useCurrentFrom) {
        if (type == Type::Color)
            fromColor = _graphic->GetColor();
        else
            fromValue = CurrentValue();
    }
    // Puts the node at its start value before the delay; otherwise it keeps its present look until
    // the first Update after Begin.
    if (startOnFirstFrame) Apply(0);
    // Drops a delay still pending from an earlier Play, which would otherwise call Begin a second
    // time and restart the motion midway.
    if (_delay) StopRoutine(_delay);
    _delay = {};
    // An inactive object gets no routine, so its delay is skipped and the animation is marked as
    // playing at once.
    if (startDelay > 0 && GetGameObject().ActiveInHierarchy())
        _delay = StartRoutine(DelayedStart(startDelay));
    else
        Begin();
}

engine::Routine UIAnimation::DelayedStart(float seconds) {
    co_await engine::WaitSeconds(seconds);
    // This routine is about to end; clearing the handle keeps a later Play from stopping a
    // finished one.
    _delay = {};
    Begin();
}

void UIAnimation::Begin() {
    _elapsedTime = 0;
    _isPlaying = true;
}

float UIAnimation::Progress(float e) const {
    // Time past the end counts as the end: with a duration of 0.5, an elapsed 0.25 gives 0.5 and
    // an elapsed 0.52 gives 1. A duration of 0 goes straight to 1 and avoids the division.
    float t = duration > 0 ? std::min(e, duration) / duration : 1.0f;
    switch (style) {
    case Style::Linear:
        return t;
    case Style::EaseIn:
        return engine::Evaluate(engine::Ease::InCubic, t);
    case Style::EaseOut:
        return engine::Evaluate(engine::Ease::OutCubic, t);
    case Style::Custom:
        return animationCurve.Evaluate(t);
    }
    return t;
}

void UIAnimation::Apply(float elapsed) {
    float t = Progress(elapsed);
    if (type == Type::Color) {
        // A custom curve may leave the range 0 to 1, so progress is clamped for colours.
        if (_graphic) _graphic->SetColor(engine::Color::Lerp(fromColor, toColor, std::clamp(t, 0.0f, 1.0f)));
        return;
    }
    // Not clamped, so a custom curve can overshoot: from 0 to 10 with progress 1.1 gives 11.
    float v = fromValue + (toValue - fromValue) * t;
    if (type == Type::Alpha) {
        if (_group)
            _group->alpha = v;
        else
            engine::Log::Error("[UIAnimation] Alpha animation on \"" + GetGameObject().Name() +
                               "\": the object has no canvas group");
        return;
    }
    if (!_rect) return;
    // The setters take both axes, so the current vectors are read first to pass the other axis
    // back unchanged.
    engine::Vector2 p = _rect->AnchoredPosition(), s = _rect->LocalScale(), size = _rect->SizeDelta();
    switch (type) {
    case Type::PositionX:
        _rect->SetAnchoredPosition({v, p.y});
        break;
    case Type::PositionY:
        _rect->SetAnchoredPosition({p.x, v});
        break;
    case Type::ScaleX:
        _rect->SetLocalScale({v, s.y});
        break;
    case Type::ScaleY:
        _rect->SetLocalScale({s.x, v});
        break;
    case Type::RotationZ:
        _rect->SetLocalRotation(v);
        break;
    case Type::Width:
        _rect->SetSizeDelta({v, size.y});
        break;
    case Type::Height:
        _rect->SetSizeDelta({size.x, v});
        break;
    default:
        break;
    }
}

void UIAnimation::Update() {
    if (!_isPlaying) return;
    _elapsedTime += static_cast<float>(GetEngine().DeltaTime());
    Apply(_elapsedTime);
    // Tested after Apply, so the last frame has already written the end value.
    if (_elapsedTime < duration) return;
    // Cleared before Finish, because a loop calls Play there and may set it again.
    _isPlaying = false;
    Finish();
}

void UIAnimation::Finish() {
    switch (loopType) {
    case LoopType::Repeat:
        Play();
        return;
    case LoopType::Reverse:
        // Must be off for the way back, or Play would replace the swapped start with the current
        // value. A run from 0 to 1 is followed by 1 to 0, then 0 to 1; a start delay applies to
        // each leg.
        useCurrentFrom = false;
        std::swap(fromValue, toValue);
        std::swap(fromColor, toColor);
        Play();
        return;
    case LoopType::None:
        break;
    }
    // Fetched before Destroy so the event can still name the object afterwards.
    engine::GameObject* object = &GetGameObject();
    if (destroyOnFinish) {
        // Makes Play refuse and Reuse pass over this component from here on, so a listener that
        // creates the same type in the event below gets a fresh one.
        _isDestroyed = true;
        GetEngine().Destroy(this);
    }
    OnAnimationFinished.Raise(object);
}

void UIAnimation::PlayAllById(engine::GameObject& object, const std::string& id) {
    for (UIAnimation* animation : GetAnimationsById(object, id)) animation->Play();
}

void UIAnimation::StopAllById(engine::GameObject& object, const std::string& id) {
    for (UIAnimation* animation : GetAnimationsById(object, id)) animation->Stop();
}

UIAnimation* UIAnimation::GetAnimation(engine::GameObject& object, Type type) {
    for (UIAnimation* animation : object.GetComponents<UIAnimation>())
        if (animation->type == type) return animation;
    return nullptr;
}

std::vector<UIAnimation*> UIAnimation::GetAnimationsById(engine::GameObject& object, const std::string& id) {
    std::vector<UIAnimation*> found;
    for (UIAnimation* animation : object.GetComponents<UIAnimation>())
        if (animation->id == id) found.push_back(animation);
    return found;
}

void UIAnimation::DestroyAllAnimations(engine::GameObject& object) {
    for (UIAnimation* animation : object.GetComponents<UIAnimation>()) {
        animation->_isDestroyed = true;
        // Halts the motion where it stands; the end value is not written and no finished event is
        // raised.
        animation->_isPlaying = false;
        object.GetEngine().Destroy(animation);
    }
}

UIAnimation* UIAnimation::Reuse(engine::GameObject& target, Type type) {
    // A component already marked for destruction is skipped, since it would vanish under its new
    // user.
    for (UIAnimation* animation : target.GetComponents<UIAnimation>())
        if (animation->type == type && !animation->_isDestroyed) return animation;
    auto* animation = target.AddComponent<UIAnimation>();
    animation->type = type;
    return animation;
}

UIAnimation* UIAnimation::Create(engine::GameObject& target, Type type, float to, float duration) {
    UIAnimation* animation = Reuse(target, type);
    // Only these fields are set. A reused animation keeps its earlier style, loop type, delay and
    // listeners unless the caller changes them.
    animation->useCurrentFrom = true;
    animation->toValue = to;
    animation->duration = duration;
    animation->destroyOnFinish = true;
    return animation;
}

UIAnimation* UIAnimation::Create(engine::GameObject& target, Type type, float from, float to, float duration) {
    UIAnimation* animation = Create(target, type, to, duration);
    // Undoes the choice made by the shorter overload, so that Play keeps the given start value.
    animation->useCurrentFrom = false;
    animation->fromValue = from;
    return animation;
}

UIAnimation* UIAnimation::Create(engine::GameObject& target, engine::Color to, float duration) {
    UIAnimation* animation = Reuse(target, Type::Color);
    animation->useCurrentFrom = true;
    animation->toColor = to;
    animation->duration = duration;
    animation->destroyOnFinish = true;
    return animation;
}

UIAnimation* UIAnimation::Create(engine::GameObject& target, engine::Color from, engine::Color to, float duration) {
    UIAnimation* animation = Create(target, to, duration);
    // As with the float version, the given colour would be overwritten in Play if this stayed on.
    animation->useCurrentFrom = false;
    animation->fromColor = from;
    return animation;
}

} // namespace gameui
