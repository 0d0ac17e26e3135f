#pragma once
// Tweens of UI nodes: move (anchored, local or world position), scale, rotate, size, fade (alpha
// group or graphic) and colour. Each starts from the current value when its delay has passed,
// takes the component as its target (TweenManager::Kill(&component)) and dies with it.

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// With manager null the tweens run on the manager of the component's engine.
std::shared_ptr<ValueTween<Vector2>> TweenAnchoredPosition(RectTransform& rect, Vector2 to, double duration,
                                                           TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<Vector2>> TweenLocalPosition(RectTransform& rect, Vector2 to, double duration,
                                                        TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<Vector2>> TweenPosition(RectTransform& rect, Vector2 worldTo, double duration,
                                                   TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<Vector2>> TweenScale(RectTransform& rect, Vector2 to, double duration,
                                                TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<float>> TweenRotation(RectTransform& rect, float degrees, double duration,
                                                 TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<Vector2>> TweenSizeDelta(RectTransform& rect, Vector2 to, double duration,
                                                    TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<float>> TweenAlpha(CanvasGroup& group, float to, double duration,
                                              TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<float>> TweenAlpha(Graphic& graphic, float to, double duration,
                                              TweenManager* manager = nullptr);
std::shared_ptr<ValueTween<Color>> TweenColor(Graphic& graphic, Color to, double duration,
                                              TweenManager* manager = nullptr);

} // namespace engine
