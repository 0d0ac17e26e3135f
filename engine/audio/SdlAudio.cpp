/*
 * Maps sources and clips onto SDL_mixer: a source id is used directly as a mixer channel number,
 * and a clip's handle is an index into _chunks. Loading and playback need a successful Open;
 * before that, LoadClip returns nothing and Play and Stop do nothing.
 */
#include "engine/audio/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <iostream>

namespace engine {

SdlAudio::~SdlAudio() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    // Freed after the halt, so no channel still plays from a chunk, and before the mixer closes.
    for (Mix_Chunk* chunk : _chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
    if (_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "[Audio] no audio: " << SDL_GetError() << "\n";
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::cerr << "[Audio] cannot open the audio device: " << Mix_GetError() << "\n";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(8);
    _open = true;
    return true;
}

std::optional<AudioClip> SdlAudio::LoadClip(const std::string& name, const std::filesystem::path& file) {
    if (!_open) return std::nullopt;
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) return std::nullopt;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // Mix_LoadWAV converts to the device's format, so the length follows from the device's spec,
    // not the file's.
    Mix_QuerySpec(&freq, &format, &channels);
    int bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    double seconds = bytesPerFrame > 0 && freq > 0 ? double(chunk->alen) / (double(bytesPerFrame) * freq) : 0.0;
    _chunks.push_back(chunk);
    return AudioClip{name, int(_chunks.size()) - 1, seconds};
}

int SdlAudio::CreateSource() {
    int id = _sources++;
    // -1 only asks for the count. With 8 channels, source 8 is the first without one and raises it
    // to 16.
    if (_open && id >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(id + 8);
    return id;
}

void SdlAudio::Play(int source, const AudioClip& clip) {
    if (!_open || source < 0 || clip.handle < 0 || clip.handle >= int(_chunks.size())) return;
    Mix_PlayChannel(source, _chunks[std::size_t(clip.handle)], 0);
}

void SdlAudio::Stop(int source) {
    if (_open && source >= 0) Mix_HaltChannel(source);
}

bool SdlAudio::IsPlaying(int source) const {
    return _open && source >= 0 && Mix_Playing(source) != 0;
}

} // namespace engine
