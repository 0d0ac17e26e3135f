/*
 * Builds value tweens that animate one property of a UI component. Each public function passes
 * Make a getter and a setter for its property; Make picks the manager, has it create and keep the
 * tween, and ties the tween to the component as target and link. The getter runs when the tween
 * starts, not here, so a delayed or sequenced tween begins from the value the property has by
 * then.
 */
#include "engine/tween/UiTweens.h"

#include <algorithm>

namespace engine {

namespace {

template <class T, class C, class Get, class Set>
std::shared_ptr<ValueTween<T>> Make(C& component, TweenManager* manager, T to, double duration, Get get, Set set) {
    // Uses the component's own engine, which need not be the current one.
    if (!manager) manager = Tweens(&component.GetEngine());
    // The callbacks keep this plain pointer, so the link set below matters: SeekTo checks it
    // before it reaches the getter or setter.
    C* target = &component;
    auto tween = manager->template To<T>([target, get] { return get(*target); },
                                         [target, set](const T& v) { set(*target, v); }, to, duration);
    // The component's address is the id, so Kill(&rect) on the manager stops the top-level
    // position, scale and size tweens of that rect together.
    tween->SetTarget(target).SetLink(component.LifeToken());
    return tween;
}

} // namespace

std::shared_ptr<ValueTween<Vector2>> TweenAnchoredPosition(RectTransform& rect, Vector2 to, double duration,
                                                           TweenManager* manager) {
    return Make<Vector2>(
        rect, manager, to, duration, [](RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, const Vector2& v) { r.SetAnchoredPosition(v); });
}

std::shared_ptr<ValueTween<Vector2>> TweenLocalPosition(RectTransform& rect, Vector2 to, double duration,
                                                        TweenManager* manager) {
    return Make<Vector2>(
        rect, manager, to, duration, [](RectTransform& r) { return r.LocalPosition(); },
        [](RectTransform& r, const Vector2& v) { r.SetLocalPosition(v); });
}

std::shared_ptr<ValueTween<Vector2>> TweenPosition(RectTransform& rect, Vector2 worldTo, double duration,
                                                   TweenManager* manager) {
    return Make<Vector2>(
        rect, manager, worldTo, duration, [](RectTransform& r) { return r.Position(); },
        [](RectTransform& r, const Vector2& v) { r.SetPosition(v); });
}

std::shared_ptr<ValueTween<Vector2>> TweenScale(RectTransform& rect, Vector2 to, double duration,
                                                TweenManager* manager) {
    return Make<Vector2>(
        rect, manager, to, duration, [](RectTransform& r) { return r.LocalScale(); },
        [](RectTransform& r, const Vector2& v) { r.SetLocalScale(v); });
}

// Plain interpolation with no wrapping at a full turn: from 350 to 10 the linear halfway value is
// 180, so the rect turns back through 340 degrees instead of on by 20.
std::shared_ptr<ValueTween<float>> TweenRotation(RectTransform& rect, float degrees, double duration,
                                                 TweenManager* manager) {
    return Make<float>(
        rect, manager, degrees, duration, [](RectTransform& r) { return r.LocalRotation(); },
        [](RectTransform& r, const float& v) { r.SetLocalRotation(v); });
}

std::shared_ptr<ValueTween<Vector2>> TweenSizeDelta(RectTransform& rect, Vector2 to, double duration,
                                                    TweenManager* manager) {
    return Make<Vector2>(
        rect, manager, to, duration, [](RectTransform& r) { return r.SizeDelta(); },
        [](RectTransform& r, const Vector2& v) { r.SetSizeDelta(v); });
}

std::shared_ptr<ValueTween<float>> TweenAlpha(CanvasGroup& group, float to, double duration, TweenManager* manager) {
    return Make<float>(
        group, manager, to, duration, [](CanvasGroup& g) { return g.alpha; },
        [](CanvasGroup& g, const float& v) { g.alpha = v; });
}

std::shared_ptr<ValueTween<float>> TweenAlpha(Graphic& graphic, float to, double duration, TweenManager* manager) {
    return Make<float>(
        graphic, manager, to, duration, [](Graphic& g) { return g.GetColor().a; },
        [](Graphic& g, const float& v) { g.SetAlpha(v); });
}

// Color picks the non-template TweenLerp overload, so steps go through Color::Lerp. Alpha is part
// of the value: pass the current alpha in to when only the tint should change.
std::shared_ptr<ValueTween<Color>> TweenColor(Graphic& graphic, Color to, double duration, TweenManager* manager) {
    return Make<Color>(
        graphic, manager, to, duration, [](Graphic& g) { return g.GetColor(); },
        [](Graphic& g, const Color& v) { g.SetColor(v); });
}

} // namespace engine
