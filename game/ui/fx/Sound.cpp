/*
 * Plays clips through one source and one path: the random choice also ends in Play, where the
 * on/off query and the empty-name check come before the clip is fetched and recorded.
 */
#include "game/ui/fx/Sound.h"

#include "engine/core/Engine.h"
#include "engine/json/Json.h"

namespace gameui {

TX_JSON_RECORD(SoundSettings, up, down, win, claps, buttonClick, destroyTwoCard, destroyKCard, missCard, clearRowCard,
               startNew, touchCard, undoCard, drawCard, hintCard)

namespace {

std::function<bool()>& EnabledQuery() {
    static std::function<bool()> query;
    return query;
}

} // namespace

Sound& Sound::Instance() {
    static Sound sound;
    return sound;
}

void Sound::SetEnabledQuery(std::function<bool()> query) {
    EnabledQuery() = std::move(query);
}

Sound::Sound() : _source(engine::Audio::Default().CreateSource()) {
    engine::Resources resources;
    // Without the asset the names stay empty, and Play returns on those without a sound.
    if (auto asset = resources.LoadText("SoundSettings")) engine::FromJsonOverwrite(asset->text, _settings);
}

void Sound::Play(const std::string& clip) {
    if (EnabledQuery() && !EnabledQuery()()) return;
    if (clip.empty()) return;
    _last = clip;
    _source.SetClip(engine::Audio::Default().Clip(clip));
    _source.Play();
}

void Sound::PlayRandom(const std::vector<std::string>& clips) {
    if (clips.empty()) return;
    // A linear congruential step; the choice uses the upper bits because the low bits of such a
    // generator repeat in short cycles.
    _random = _random * 1103515245u + 12345u;
    Play(clips[(_random >> 16) % clips.size()]);
}

} // namespace gameui
