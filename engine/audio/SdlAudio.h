#pragma once

#include "engine/audio/Audio.h"

#include <vector>

struct Mix_Chunk;

namespace engine {

// SDL2_mixer: one mixer channel per source, so starting a clip on a source halts the one before.
class SdlAudio : public IAudioBackend {
public:
    ~SdlAudio() override;
    // Opens the audio device; false (with the reason in the error log) when there is none, in
    // which case the caller uses NullAudio.
    bool Open();
    bool IsOpen() const { return _open; }

    std::optional<AudioClip> LoadClip(const std::string& name, const std::filesystem::path& file) override;
    int CreateSource() override;
    void Play(int source, const AudioClip& clip) override;
    void Stop(int source) override;
    bool IsPlaying(int source) const override;

private:
    bool _open = false;
    int _sources = 0;
    std::vector<Mix_Chunk*> _chunks;
};

} // namespace engine
