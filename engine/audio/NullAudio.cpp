/*
 * Keeps playback as plain numbers: a source is an index into _voices, and a voice holds the clip
 * last started on it and the seconds it has left. Play sets that countdown, Advance runs it down
 * and IsPlaying tests it, while Play and Stop write the log that Played filters.
 */
#include "engine/audio/NullAudio.h"

#include <SDL.h>

namespace engine {

std::optional<AudioClip> NullAudio::LoadClip(const std::string& name, const std::filesystem::path& file) {
    // SDL's WAV reader needs no audio device; it gives the length without playing anything.
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &length)) return std::nullopt;
    SDL_FreeWAV(buffer);
    int bytesPerFrame = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    // 16-bit stereo at 44100 Hz has 16 / 8 * 2 = 4 bytes per frame, so 176400 bytes last 1.0
    // second.
    double seconds = bytesPerFrame > 0 && wav.freq > 0 ? double(length) / (double(bytesPerFrame) * wav.freq) : 0.0;
    return AudioClip{name, _nextClip++, seconds};
}

int NullAudio::CreateSource() {
    _voices.emplace_back();
    return int(_voices.size()) - 1;
}

void NullAudio::Play(int source, const AudioClip& clip) {
    if (source < 0 || source >= int(_voices.size())) return;
    Voice& voice = _voices[std::size_t(source)];
    // Logged before the voice is overwritten, which would lose the old clip's name; a clip that
    // ran out in Advance counts as ended, not cut.
    if (voice.remaining > 0.0) _events.push_back({Event::Kind::Cut, source, voice.clip});
    voice = Voice{clip.name, clip.seconds};
    _events.push_back({Event::Kind::Play, source, clip.name});
}

void NullAudio::Stop(int source) {
    if (source < 0 || source >= int(_voices.size())) return;
    Voice& voice = _voices[std::size_t(source)];
    if (voice.remaining > 0.0) _events.push_back({Event::Kind::Stop, source, voice.clip});
    voice.remaining = 0.0;
}

bool NullAudio::IsPlaying(int source) const {
    return source >= 0 && source < int(_voices.size()) && _voices[std::size_t(source)].remaining > 0.0;
}

void NullAudio::Advance(double seconds) {
    for (Voice& voice : _voices) voice.remaining = voice.remaining > seconds ? voice.remaining - seconds : 0.0;
}

std::vector<std::string> NullAudio::Played() const {
    std::vector<std::string> names;
    for (const Event& e : _events)
        if (e.kind == Event::Kind::Play) names.push_back(e.clip);
    return names;
}

} // namespace engine
