// The small effects on a stepped clock: the blinking text, the foundation salute, the buttons'
// press sounds and the audio object kept across scenes.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/raster/TextureStore.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/fx/Effects.h"
#include "game/ui/fx/Sound.h"

namespace gameui {
namespace {

// Scoped sound state for one case. Sound is reached through a shared instance, so the query has to
// be removed again on the way out or later cases would start with sound enabled.
struct SoundOn {
    SoundOn() {
        Sound::SetEnabledQuery([] { return true; });
        Sound::Instance().MissCard(); // a known clip before each case
    }
    ~SoundOn() { Sound::SetEnabledQuery(nullptr); }
};

TEST(BlinkTextEffect, FadesOutInOneSecondAndTurnsBack) {
    engine::Engine engine;
    engine::GameObject* o = engine.CreateObject("Blink");
    auto* text = o->AddComponent<engine::Text>();
    text->SetColor(engine::Color(1, 0.8f, 0.2f, 1));
    auto* blink = o->AddComponent<BlinkTextEffect>();
    float lowest = 1;
    int framesToClear = -1;
    // Seventy frames of 1/64 s run a little past one second, which leaves the last frames for the
    // climb back after the lowest point. The step is exact in binary, so adding it up brings no
    // rounding error.
    for (int k = 0; k < 70; ++k) {
        engine.Step(1.0 / 64);
        lowest = std::min(lowest, blink->alpha);
        // Only the first clear frame is kept. The index starts at zero, so k + 1 turns it into a
        // number of frames.
        if (framesToClear < 0 && blink->alpha <= 1e-4f) framesToClear = k + 1;
    }
    EXPECT_NEAR(lowest, 0, 1e-4f);
    // Start runs one step and the first frame another: one second of frames less one.
    EXPECT_EQ(framesToClear, 63);
    EXPECT_FLOAT_EQ(blink->fade_direction, 1);
    // Seven frames remain after frame 63, and at the same speed they bring back about 7/64, or
    // 0.11, well over the bound.
    EXPECT_GT(blink->alpha, 0.05f);
    EXPECT_FLOAT_EQ(text->GetColor().a, blink->alpha);
    EXPECT_FLOAT_EQ(text->GetColor().g, 0.8f); // only the transparency changes
}

TEST(SaluteAnimator, BurstsSuitPicturesWithTheSoundOnlyWithEffectsOn) {
    SoundOn sound;
    engine::Engine engine;
    engine::GameObject* card = engine.CreateObject("Card");
    engine::RectTransform::Ensure(*card);
    SaluteAnimator* salute = SaluteAnimator::Make(*card);
    engine::TextureStore store;
    // Each suit gets a texture under its own name, so the sprite comparisons below can tell one
    // suit from another.
    for (int suit = 0; suit < 4; ++suit) {
        store.Add("suit" + std::to_string(suit), engine::CreateSurface(8, 8));
        salute->suitTextures[std::size_t(suit)] = store.MakeSprite("suit" + std::to_string(suit));
    }
    bool effects = false;
    // The query captures the local flag by reference, so changing the flag switches the effects
    // without installing the query again.
    SaluteAnimator::SetEnabledQuery([&] { return effects; });

    salute->Show(2);
    EXPECT_FALSE(salute->GetGameObject().ActiveSelf());
    EXPECT_FALSE(salute->suitParticle->IsAlive());
    // The clip played by SoundOn is still the last one, which shows that Show made no sound with
    // the effects off.
    EXPECT_EQ(Sound::Instance().LastClip(), "missCard");

    effects = true;
    salute->Show(2);
    EXPECT_TRUE(salute->GetGameObject().ActiveSelf());
    // The whole burst is out as soon as Show returns, since no frame has been stepped in between.
    EXPECT_EQ(salute->suitParticle->Emitter().Particles().size(), std::size_t(SaluteAnimator::kBurst));
    EXPECT_EQ(salute->suitParticle->GetSprite(), salute->suitTextures[2]);
    EXPECT_EQ(salute->suitParticle->Emitter().Settings().startColor, salute->suitColors[2]);
    EXPECT_EQ(Sound::Instance().LastClip(), "destroyKCard");
    for (int k = 0; k < 90; ++k) engine.Step(1.0 / 60);
    EXPECT_FALSE(salute->GetGameObject().ActiveSelf()); // hidden once the burst has run out
    salute->Show(0);
    EXPECT_EQ(salute->suitParticle->GetSprite(), salute->suitTextures[0]);
    // The installed query refers to a local of this test and must be gone before that local is.
    SaluteAnimator::SetEnabledQuery(nullptr);
}

TEST(SoundButton, APressPlaysTheSoundOfItsType) {
    SoundOn sound;
    engine::Engine engine;
    engine::GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* button = engine.CreateObject("Button", canvas);
    // The presses below go to the centre of the screen, and the large square leaves plenty of room
    // for them to land on the button.
    engine::RectTransform::Ensure(*button).SetSizeDelta({400, 400});
    button->AddComponent<engine::Image>();
    button->AddComponent<engine::Button>();
    auto* press = button->AddComponent<SoundButton>();
    auto& input = engine::UiSystem::Of(engine).GetInput();
    engine.Step(1.0 / 60);
    // The order matters: None comes last and expects the clip left by Undo, because silence can
    // only be seen as an unchanged last clip.
    const std::pair<ButtonSoundType, const char*> cases[] = {{ButtonSoundType::Click, "buttonClick"},
                                                             {ButtonSoundType::Hint, "hintCard"},
                                                             {ButtonSoundType::Undo, "undoCard"},
                                                             {ButtonSoundType::None, "undoCard"}};
    for (auto [type, clip] : cases) {
        press->buttonSoundType = type;
        float x = input.ScreenWidth() / 2.0f, y = input.ScreenHeight() / 2.0f;
        input.PushPointerDown(0, x, y);
        engine.Step(1.0 / 60);
        EXPECT_EQ(Sound::Instance().LastClip(), clip) << static_cast<int>(type); // on the press, before release
        input.PushPointerUp(0, x, y);
        engine.Step(1.0 / 60);
    }
}

TEST(SoundLocator, TheAudioObjectIsMadeOnceAtTheOriginAndOutlivesScenes) {
    engine::Engine engine;
    engine.AddScene("First", [](engine::Engine&) {});
    engine.AddScene("Second", [](engine::Engine&) {});
    engine.LoadScene("First");
    engine.Step(1.0 / 60);
    engine::GameObject& system = EnsureSoundSystem(engine);
    // Moved off the origin on purpose, so that the zero position after the next frame proves the
    // object was put back.
    engine::RectTransform::Ensure(system).SetPosition({300, 200});
    EXPECT_NE(system.FindChild("SoundFX"), nullptr);
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine::RectTransform::Ensure(system).Position(), engine::Vector2(0, 0));
    engine.LoadScene("Second");
    engine.Step(1.0 / 60);
    // The addresses are compared: asking again after the scene change must give the same object,
    // not an equal new one.
    EXPECT_EQ(&EnsureSoundSystem(engine), &system);
    EXPECT_FALSE(system.IsDestroyed());
}

} // namespace
} // namespace gameui
