/*
 * Plays named sound clips through an exchangeable backend. Audio owns the backend and caches clips
 * by name, while the sources it creates borrow the backend through a plain pointer and pass it
 * their id with each call. One program-wide Audio sits in a slot, filled on first use unless one
 * was installed before.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/NullAudio.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"

#include <iostream>

namespace engine {

void AudioSource::Play() {
    if (_backend && _clip) _backend->Play(_id, *_clip);
}

void AudioSource::Stop() {
    if (_backend) _backend->Stop(_id);
}

bool AudioSource::IsPlaying() const {
    return _backend && _backend->IsPlaying(_id);
}

Audio::Audio(std::unique_ptr<IAudioBackend> backend, std::filesystem::path clipFolder)
    : _backend(std::move(backend)), _folder(std::move(clipFolder)) {}

std::shared_ptr<const AudioClip> Audio::Clip(std::string_view name) {
    // A remembered null returns here too, so a file added after a failed load stays unseen by this
    // Audio.
    if (auto it = _clips.find(name); it != _clips.end()) return it->second;
    std::shared_ptr<const AudioClip> clip;
    if (!Resources::IsPlainName(name)) {
        std::cerr << "[Audio] not a clip name: " << name << "\n";
    } else if (auto loaded = _backend->LoadClip(std::string(name), _folder / (std::string(name) + ".wav"))) {
        clip = std::make_shared<const AudioClip>(std::move(*loaded));
    } else {
        std::cerr << "[Audio] cannot load clip " << name << "\n";
    }
    _clips.emplace(std::string(name), clip); // a failure is remembered too, so it is logged once
    return clip;
}

namespace {
std::unique_ptr<Audio>& DefaultSlot() {
    static std::unique_ptr<Audio> audio;
    return audio;
}
} // namespace

std::filesystem::path Audio::DefaultClipFolder() {
    return Paths::AssetsDir() / "Sounds";
}

Audio& Audio::Default() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<Audio>(std::make_unique<NullAudio>(), DefaultClipFolder());
    return *slot;
}

// Replacing destroys the previous Audio and its backend, so its sources must no longer be used.
// After a null, the next Default() builds a NullAudio one again.
void Audio::SetDefault(std::unique_ptr<Audio> audio) {
    DefaultSlot() = std::move(audio);
}

AudioSource Audio::CreateSource() {
    return AudioSource(_backend.get(), _backend->CreateSource());
}

} // namespace engine
