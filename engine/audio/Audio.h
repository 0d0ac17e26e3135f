#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A loaded sound clip. The backend keeps the sample data; the clip only names it.
struct AudioClip {
    std::string name;
    int handle = -1;      // backend's own id
    double seconds = 0.0; // playing time
};

// What a sound device must do for the game: clips by file, sources that play one clip at a time.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // Loads the WAV file; nullopt when it is missing or unreadable.
    virtual std::optional<AudioClip> LoadClip(const std::string& name, const std::filesystem::path& file) = 0;
    virtual int CreateSource() = 0;
    // Starts clip on source; whatever the source was playing stops.
    virtual void Play(int source, const AudioClip& clip) = 0;
    virtual void Stop(int source) = 0;
    virtual bool IsPlaying(int source) const = 0;
    // Lets the backend's clock run on by real seconds; a sound device keeps its own time.
    virtual void Advance(double /*seconds*/) {}
};

// One audio source: holds a clip and plays it. Playing again, or playing another clip, cuts the
// sound still playing, because a source has one voice.
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(IAudioBackend* backend, int id) : _backend(backend), _id(id) {}

    void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    // Plays the current clip; nothing without a clip or backend.
    void Play();
    void Stop();
    bool IsPlaying() const;
    bool Valid() const { return _backend != nullptr; }

private:
    IAudioBackend* _backend = nullptr;
    int _id = -1;
    std::shared_ptr<const AudioClip> _clip;
};

// Clips by name: "<folder>/<name>.wav", loaded once and kept.
class Audio {
public:
    Audio(std::unique_ptr<IAudioBackend> backend, std::filesystem::path clipFolder);

    // The clip, or null when the name is not a plain asset name or the file cannot be loaded
    // (written to the error log once per name).
    std::shared_ptr<const AudioClip> Clip(std::string_view name);
    AudioSource CreateSource();
    IAudioBackend& Backend() { return *_backend; }

    // The program's audio: clips from the assets' Sounds folder. Until SetDefault is called it
    // plays through NullAudio (headless runs and tests); the desktop program installs SDL2_mixer.
    static Audio& Default();
    static void SetDefault(std::unique_ptr<Audio> audio);
    // "<assets>/Sounds" of the engine's assets folder.
    static std::filesystem::path DefaultClipFolder();

private:
    std::unique_ptr<IAudioBackend> _backend;
    std::filesystem::path _folder;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> _clips;
};

} // namespace engine
