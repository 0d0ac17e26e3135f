/*
 * Checks that an audio source plays one clip at a time, first on a null backend that records
 * events and then on SDL2_mixer. The fixture hands the null backend to an Audio and keeps a raw
 * pointer to it, so tests drive sources through the front end and judge them by the recorded
 * events. Playback on the null backend runs out when a test advances its time. Clips are looked up
 * by name under the assets' Sounds folder, so the tests also depend on the sound files there.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudio.h"
#include "engine/audio/SdlAudio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL_mixer.h>

#include <fstream>

namespace {

const std::filesystem::path kAssets = std::filesystem::path(TX_SOURCE_DIR) / "assets";

struct NullAudioFixture : ::testing::Test {
    using NullAudio = engine::NullAudio;
    // Borrowed: audio owns the backend, so this pointer is valid only while audio lives.
    NullAudio* null = nullptr;
    std::unique_ptr<engine::Audio> audio;
    void SetUp() override {
        auto backend = std::make_unique<engine::NullAudio>();
        // Taken before the move below, which leaves backend empty.
        null = backend.get();
        audio = std::make_unique<engine::Audio>(std::move(backend), kAssets / "Sounds");
    }
};

using Kind = engine::NullAudio::Event::Kind;

TEST_F(NullAudioFixture, SecondClipCutsTheFirstOnOneSource) {
    auto source = audio->CreateSource();
    source.SetClip(audio->Clip("win_1"));
    source.Play();
    source.SetClip(audio->Clip("touchCard"));
    source.Play();
    EXPECT_EQ(null->Events(), (std::vector<NullAudio::Event>{
                                  {Kind::Play, 0, "win_1"}, {Kind::Cut, 0, "win_1"}, {Kind::Play, 0, "touchCard"}}));
    EXPECT_EQ(null->Played(), (std::vector<std::string>{"win_1", "touchCard"}));
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(NullAudioFixture, ClipRunsOutAndThenNothingIsCut) {
    auto source = audio->CreateSource();
    auto clip = audio->Clip("touchCard");
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->seconds, 0.01);
    EXPECT_LT(clip->seconds, 0.2);
    source.SetClip(clip);
    source.Play();
    null->Advance(clip->seconds * 0.5);
    EXPECT_TRUE(source.IsPlaying());
    // Half a length plus a whole one puts playback at 1.5 clip lengths, past the end, so the
    // second Play finds nothing to cut.
    null->Advance(clip->seconds);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_EQ(null->Played().size(), 2u);
    for (const auto& e : null->Events()) EXPECT_NE(e.kind, Kind::Cut);
}

TEST_F(NullAudioFixture, SourcesAreIndependent) {
    auto a = audio->CreateSource();
    auto b = audio->CreateSource();
    a.SetClip(audio->Clip("win_1"));
    b.SetClip(audio->Clip("claps_1"));
    a.Play();
    b.Play();
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
    a.Stop();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
}

TEST_F(NullAudioFixture, MissingOrUnsafeNamesGiveNoClipAndPlayNothing) {
    for (const char* name : {"no_such_clip", "../SoundSettings", "/etc/passwd", "a/../b", "", "up 1"}) {
        EXPECT_EQ(audio->Clip(name), nullptr) << name;
    }
    auto source = audio->CreateSource();
    // The lookup gives null, so the source holds no clip and Play must record no event.
    source.SetClip(audio->Clip("no_such_clip"));
    source.Play();
    EXPECT_TRUE(null->Events().empty());
}

// Every clip that the sound settings asset names is a committed, loadable file.
TEST_F(NullAudioFixture, EveryClipOfTheSoundSettingsLoads) {
    std::ifstream in(kAssets / "SoundSettings.json");
    ASSERT_TRUE(in);
    auto settings = nlohmann::json::parse(in);
    int count = 0;
    for (auto& [key, value] : settings.items()) {
        std::vector<std::string> names;
        if (value.is_array()) {
            EXPECT_FALSE(value.empty()) << key; // a list is played by a random index
            for (auto& v : value) names.push_back(v.get<std::string>());
        } else if (!value.get<std::string>().empty()) {
            names.push_back(value.get<std::string>());
        }
        for (const auto& name : names) {
            EXPECT_NE(audio->Clip(name), nullptr) << key << ": " << name;
            ++count;
        }
    }
    // Counts references, not distinct files: a clip named by two settings counts twice. Adding or
    // removing a name in the settings asset changes this number.
    EXPECT_EQ(count, 15);
}

TEST(AudioDefault, PlaysThroughTheNullBackendUntilReplaced) {
    engine::Audio& audio = engine::Audio::Default();
    auto* null = dynamic_cast<engine::NullAudio*>(&audio.Backend());
    ASSERT_NE(null, nullptr);
    auto source = audio.CreateSource();
    source.SetClip(audio.Clip("up_1"));
    ASSERT_TRUE(source.Clip()) << "clips come from the assets' Sounds folder";
    source.Play();
    EXPECT_EQ(null->Played().back(), "up_1");
    // The replacement is built while the old backend still exists, so the two cannot share an
    // address. From here on null is only compared, not dereferenced.
    engine::Audio::SetDefault(
        std::make_unique<engine::Audio>(std::make_unique<engine::NullAudio>(), kAssets / "Sounds"));
    EXPECT_NE(&engine::Audio::Default().Backend(), static_cast<engine::IAudioBackend*>(null));
}

// On SDL2_mixer (dummy driver under test) a source is one mixer channel: a second clip replaces
// the first instead of mixing over it.
TEST(SdlAudio, OneSourcePlaysOneClipAtATime) {
    auto backend = std::make_unique<engine::SdlAudio>();
    // Opening comes before the backend is moved into Audio; where it fails, the test is skipped
    // instead of failed.
    if (!backend->Open()) GTEST_SKIP() << "no audio driver";
    engine::Audio audio(std::move(backend), kAssets / "Sounds");
    auto source = audio.CreateSource();
    source.SetClip(audio.Clip("claps_1"));
    ASSERT_TRUE(source.Clip());
    source.Play();
    source.SetClip(audio.Clip("win_1"));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // Channel -1 asks SDL2_mixer how many channels are playing; a second clip mixed over the first
    // would give 2.
    EXPECT_EQ(Mix_Playing(-1), 1);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

} // namespace
