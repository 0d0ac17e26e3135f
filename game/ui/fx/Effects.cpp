/*
 * Answers button presses with a sound, bursts particles for a suit and pulses a graphic's alpha.
 * The burst object is built inactive; Show wakes it, and its own Update puts it back to sleep once
 * the particles are gone. One query, shared by all SaluteAnimator instances, decides whether a
 * burst happens.
 */
#include "game/ui/fx/Effects.h"

#include "engine/ui/RectTransform.h"
#include "game/ui/fx/Sound.h"

namespace gameui {

namespace {

// The function-local static is built on the first call, so the query can be set at any point of
// start-up.
std::function<bool()>& EffectsQuery() {
    static std::function<bool()> query;
    return query;
}

} // namespace

void SoundButton::OnPointerDown(engine::PointerEventData&) {
    Sound& sound = Sound::Instance();
    switch (buttonSoundType) {
    case ButtonSoundType::Click:
        sound.ButtonClick();
        break;
    case ButtonSoundType::Hint:
        sound.HintCard();
        break;
    case ButtonSoundType::Undo:
        sound.UndoCard();
        break;
    case ButtonSoundType::None:
        break;
    }
}

void SoundLocator::Start() {
    engine::RectTransform::Ensure(GetGameObject()).SetPosition({0, 0});
    GetEngine().DontDestroyOnLoad(&GetGameObject());
}

engine::GameObject& EnsureSoundSystem(engine::Engine& engine) {
    // Component and name must both match; the object found is returned as it is, so repeated calls
    // do not add a second one.
    for (SoundLocator* locator : engine.FindObjectsOfType<SoundLocator>(true))
        if (locator->GetGameObject().Name() == "SoundSystem") return locator->GetGameObject();
    engine::GameObject* system = engine.CreateObject("SoundSystem");
    system->AddComponent<SoundLocator>();
    engine.CreateObject("SoundFX", system);
    return *system;
}

void SaluteAnimator::SetEnabledQuery(std::function<bool()> query) {
    EffectsQuery() = std::move(query);
}

SaluteAnimator* SaluteAnimator::Make(engine::GameObject& parent) {
    engine::GameObject* object = parent.GetEngine().CreateObject("Salute", &parent);
    auto& rect = engine::RectTransform::Ensure(*object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta({0, 0});
    auto* particles = object->AddComponent<engine::ParticleSystem>();
    engine::ParticleSettings& s = particles->Emitter().Settings();
    s.lifetimeMin = 0.5f;
    s.lifetimeMax = 0.9f;
    s.speedMin = 250;
    s.speedMax = 520;
    s.gravity = {0, -900};
    s.startSize = 56;
    s.endSize = 18;
    // No steady emission: particles come only from the Burst in Show.
    s.rate = 0;
    auto* salute = object->AddComponent<SaluteAnimator>();
    salute->suitParticle = particles;
    object->SetActive(false);
    return salute;
}

void SaluteAnimator::Show(int suit) {
    if (EffectsQuery() && !EffectsQuery()()) return;
    Sound::Instance().CardFound();
    // Checked after the sound, so a suit outside 0 to 3 or a missing particle system still gives
    // the sound but no burst.
    if (!suitParticle || suit < 0 || suit > 3) return;
    suitParticle->SetSprite(suitTextures[static_cast<std::size_t>(suit)]);
    engine::ParticleSettings& s = suitParticle->Emitter().Settings();
    s.startColor = suitColors[static_cast<std::size_t>(suit)];
    s.endColor = s.startColor.WithAlpha(0);
    GetGameObject().SetActive(true);
    suitParticle->Stop(true);
    suitParticle->Burst(kBurst);
}

void SaluteAnimator::Update() {
    if (suitParticle && !suitParticle->IsAlive()) GetGameObject().SetActive(false);
}

void BlinkTextEffect::Start() {
    // A graphic assigned beforehand goes with the spriteColor its owner set; only one found here
    // supplies its own colour.
    if (!text) {
        text = GetGameObject().GetComponent<engine::Graphic>();
        if (text) spriteColor = text->GetColor();
    }
    alpha = 1;
    Step(static_cast<float>(GetEngine().DeltaTime()));
}

void BlinkTextEffect::Update() {
    Step(static_cast<float>(GetEngine().DeltaTime()));
}

void BlinkTextEffect::Step(float dt) {
    if (!text) return;
    // The direction changes only at the ends and holds in between. At speed 1 with steps of 0.25,
    // alpha runs 1, 0.75, 0.5, 0.25, 0 and then climbs again.
    if (alpha >= 1) fade_direction = -1;
    if (alpha <= 0) fade_direction = 1;
    alpha += speed_magic_number * dt * fade_direction;
    text->SetColor(spriteColor.WithAlpha(alpha));
}

} // namespace gameui
