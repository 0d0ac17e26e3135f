#pragma once

// Draws the stand-in's test ads in the game's window with the UI toolkit: a shown interstitial or
// rewarded ad is a full-screen placeholder with its ad-unit id, a countdown and a close button
// (offered once the countdown ends); a shown banner is a strip at the bottom of the screen. Taps on
// the ad are the ad's clicks. One presenter per engine; it unhooks itself and removes its objects
// when destroyed.

#include <string>

#include "engine/core/Engine.h"
#include "sdk/mediation/StandIn.h"

namespace engine {
class Text;
class Button;
} // namespace engine

namespace sdk::mediation {

class WindowPresenter final : public IAdPresenter {
public:
    WindowPresenter(engine::Engine& engine, StandIn& sdk);
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    void ShowFullScreen(const std::string& adUnitId, AdFormat format, double secondsLeft) override;
    void UpdateFullScreen(double secondsLeft) override;
    void HideFullScreen() override;
    void ShowBanner(const std::string& adUnitId, float heightPixels) override;
    void HideBanner() override;

    engine::GameObject* FullScreenRoot() const { return _fullScreen.Get(); }
    engine::GameObject* BannerRoot() const { return _banner.Get(); }
    // What the countdown shows now ("" while nothing is shown).
    std::string CountdownText() const;
    bool IsCloseOffered() const;

private:
    engine::Engine& _engine;
    StandIn& _sdk;
    engine::ObjectRef<engine::GameObject> _fullScreen, _banner, _close;
    engine::ObjectRef<engine::Text> _countdown;
};

} // namespace sdk::mediation
