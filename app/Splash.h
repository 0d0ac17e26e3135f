#pragma once

// The first scene's loader. While the services start it shows a progress bar and waits, each wait
// bounded in game and in real time, for consent, then for remote configuration together with the platform's
// variables, then for the cold-start app-open ad; it starts the studio SDK's remote game
// configuration and analytics tracker, loads build index 1 and reports "GameLoaded".
//
// Offline, or when a wait runs out, it loads at once; the remote game configuration and the tracker
// then start later, once remote configuration is updated and the platform's variables are in or
// known not to come (never twice in a run), and a "GameLoaded" that found no tracker reaches it then.

#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace norrel {
class RemoteGameConfig;
}

namespace app {

// What the loader reads of the world; each has the real service as its default.
struct SplashProbes {
    std::function<bool()> isReachable;
    std::function<bool()> isConsentSet;
    std::function<bool()> isRemoteReady; // remote configuration updated and platform variables in
    // Remote configuration updated and the platform's variables in or not coming in this run (its
    // status attempt ended without them): when the studio SDK may start after a wait ran out.
    std::function<bool()> isRemoteSettled;
};

class Splash : public engine::Component {
public:
    static constexpr double MAX_WAIT_TIME = 5;          // each of the consent and remote waits
    static constexpr double MAX_APP_OPEN_WAIT_TIME = 8; // each of the two app-open waits
    static constexpr double LOAD_DELAY = 1;

    norrel::RemoteGameConfig* remoteGameConfig = nullptr;
    // The visible bar: its fill's right anchor follows the progress. May be empty.
    engine::RectTransform* slider = nullptr;
    SplashProbes probes;
    // When set, the game scene also waits for this, at most HOLD_LIMIT seconds of `holdClock` (empty:
    // of game or real time, whichever ends first; a headless run, whose frames outrun the network,
    // hands the wall clock).
    std::function<bool()> holdLoadUntil;
    std::function<double()> holdClock;
    static constexpr double HOLD_LIMIT = 10;

    float Progress() const { return _progress; }
    void SetProgress(float value);
    engine::Event<float> onProgress{"Splash.onProgress"};

    // Finishes loading: progress 0.8, then after LOAD_DELAY seconds build index 1 and "GameLoaded".
    void Load();

    // Starts the remote game configuration and the tracker now if they have not been (once a run).
    static void InitStudio(norrel::RemoteGameConfig* config);
    static bool IsStudioInited();
    static void ResetForTests();

protected:
    void Start() override;

private:
    engine::Routine Run();
    // After a timed-out or skipped wait: the studio SDK starts once remote configuration is ready.
    void InitStudioWhenReady();

    float _progress = 0;
    bool _loading = false;
};

// Builds the first scene's loader with its bar.
Splash* BuildSplash(engine::Engine& engine);

} // namespace app
