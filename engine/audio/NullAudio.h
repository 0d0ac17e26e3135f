#pragma once

#include "engine/audio/Audio.h"

#include <vector>

namespace engine {

// Plays nothing, but reads the clips (so a missing file fails as on a device) and records every
// start and every cut, for tests and headless runs. Time passes only through Advance (the program
// calls it every frame with the real time that passed).
class NullAudio : public IAudioBackend {
public:
    struct Event {
        enum class Kind {
            Play,
            Cut,
            Stop
        };
        Kind kind;
        int source;
        std::string clip;
        bool operator==(const Event&) const = default;
    };

    std::optional<AudioClip> LoadClip(const std::string& name, const std::filesystem::path& file) override;
    int CreateSource() override;
    void Play(int source, const AudioClip& clip) override;
    void Stop(int source) override;
    bool IsPlaying(int source) const override;

    // Lets clips run out: a clip stops playing once its length has passed.
    void Advance(double seconds) override;
    const std::vector<Event>& Events() const { return _events; }
    // Names of the clips started, in order.
    std::vector<std::string> Played() const;
    void ClearEvents() { _events.clear(); }

private:
    struct Voice {
        std::string clip;
        double remaining = 0.0;
    };
    std::vector<Voice> _voices;
    std::vector<Event> _events;
    int _nextClip = 0;
};

} // namespace engine
