#pragma once

// The ad stack as this program runs it: the mediation SDK's stand-in with its settings file
// ("mediation.json" in the data folder: fill rate, latency, per-id scripts) and the app-open ads'
// stand-in, their test ads drawn in the window, and the game session's ads port over the ads
// facade.

#include <memory>

#include "engine/core/Engine.h"
#include "game/session/SessionPorts.h"

namespace sdk::mediation {
class WindowPresenter;
}
namespace sdk::appopen {
class WindowPresenter;
}

namespace app {

// Installs the stand-in before the services start; headless runs close shown ads when their
// countdown ends, since nobody is there to press the close button.
void InstallAdSdks(bool headless, std::ostream& err);

// Draws the stand-in's ads in the window while it lives.
class AdsPresenter {
public:
    explicit AdsPresenter(engine::Engine& engine);
    ~AdsPresenter();

private:
    std::unique_ptr<sdk::mediation::WindowPresenter> _presenter;
    std::unique_ptr<sdk::appopen::WindowPresenter> _appOpenPresenter;
};

// The game's ad requests, through the facade and the early interstitial.
class FacadeAds final : public session::IAdsService {
public:
    void ShowInterstitialStandard() override;
    void ShowInterstitialMidgame() override;
    bool IsEarlyInterShowedAlready() const override;
    void ShowEarlyInter() override;
};

} // namespace app
