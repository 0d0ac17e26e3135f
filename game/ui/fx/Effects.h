#pragma once

// The small effects around the sound player: a button's press sound, the audio object kept across
// scenes, the suit-coloured burst of a card reaching a foundation, and a text that fades in and out
// for ever. Main thread only.

#include <array>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"

namespace gameui {

enum class ButtonSoundType {
    None = 0,
    Click = 1,
    Hint = 2,
    Undo = 3
};

// Plays its sound when the button is pressed down.
class SoundButton : public engine::Component, public engine::IPointerDownHandler {
public:
    ButtonSoundType buttonSoundType = ButtonSoundType::Click;
    void OnPointerDown(engine::PointerEventData& e) override;
};

// Keeps its object at the world origin and across scene loads.
class SoundLocator : public engine::Component {
protected:
    void Start() override;
};

// The scene's audio object "SoundSystem" (with its "SoundFX" child), made once and kept.
engine::GameObject& EnsureSoundSystem(engine::Engine& engine);

// A burst of suit pictures with the card-found sound when a card lands on a foundation; nothing
// while card effects are off. The object hides itself once the particles have run out.
class SaluteAnimator : public engine::Component {
public:
    static constexpr int kBurst = 18;

    engine::ParticleSystem* suitParticle = nullptr;
    std::array<engine::SpritePtr, 4> suitTextures{}; // by the card model's suit number
    std::array<engine::Color, 4> suitColors{engine::Color(0.9f, 0.1f, 0.1f), engine::Color(0.9f, 0.1f, 0.1f),
                                            engine::Color(0.1f, 0.1f, 0.1f), engine::Color(0.1f, 0.1f, 0.1f)};

    // Whether card effects are on; asked at every salute (none: always on).
    static void SetEnabledQuery(std::function<bool()> query);
    // Adds the particle system and the animator to a new inactive child "Salute" of parent.
    static SaluteAnimator* Make(engine::GameObject& parent);

    void Show(int suit);

protected:
    void Update() override;
};

// Fades its text between opaque and clear and back, one fade per second at speed 1.
class BlinkTextEffect : public engine::Component {
public:
    engine::Graphic* text = nullptr;
    engine::Color spriteColor = engine::Color::White();
    float alpha = 1;
    float fade_direction = 1;
    float speed_magic_number = 1;

protected:
    void Start() override;
    void Update() override;

private:
    void Step(float dt);
};

} // namespace gameui
