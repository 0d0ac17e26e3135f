#pragma once

// The game's sound effects: one source playing one clip at a time (a new clip cuts the last), silent
// while sound is switched off. The clips are named by the asset "SoundSettings".

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace gameui {

struct SoundSettings {
    std::vector<std::string> up, down, win, claps;
    std::string buttonClick, destroyTwoCard, destroyKCard, missCard, clearRowCard, startNew, touchCard, undoCard,
        drawCard, hintCard;
};

class Sound {
public:
    // The player of the run, made on first use with the asset's clip names.
    static Sound& Instance();
    // Whether sound is on; asked before every play (none: always on).
    static void SetEnabledQuery(std::function<bool()> query);

    void CardFound() { Play(_settings.destroyKCard); }
    void TouchCard() { Play(_settings.touchCard); }
    void HintCard() { Play(_settings.hintCard); }
    void UndoCard() { Play(_settings.undoCard); }
    void ButtonClick() { Play(_settings.buttonClick); }
    void StartNew() { Play(_settings.startNew); }
    void MissCard() { Play(_settings.missCard); }
    void Up() { PlayRandom(_settings.up); }
    void Down() { PlayRandom(_settings.down); }
    void Win() { PlayRandom(_settings.win); }
    void Claps() { PlayRandom(_settings.claps); }

    // The clip last started (empty before the first); tests read it.
    const std::string& LastClip() const { return _last; }

private:
    Sound();
    void Play(const std::string& clip);
    void PlayRandom(const std::vector<std::string>& clips);

    SoundSettings _settings;
    engine::AudioSource _source;
    std::string _last;
    unsigned _random = 12345;
};

} // namespace gameui
