#pragma once

// Draws the stand-in's shown app-open ad in the game's window: a full-screen placeholder with its
// ad-unit id, a countdown and a close button (offered once the countdown ends), like the mediation
// stand-in's test ads. Taps on the ad are the ad's clicks. One presenter per engine; it unhooks
// itself and removes its objects when destroyed.

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "sdk/appopen/StandIn.h"

namespace sdk::mediation {
class FullScreenPlaceholder;
}

namespace sdk::appopen {

class WindowPresenter final : public IAdPresenter {
public:
    WindowPresenter(engine::Engine& engine, StandIn& sdk);
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    void ShowFullScreen(const std::string& adUnitId, double secondsLeft) override;
    void UpdateFullScreen(double secondsLeft) override;
    void HideFullScreen() override;

    engine::GameObject* FullScreenRoot() const;
    std::string CountdownText() const;
    bool IsCloseOffered() const;

private:
    engine::Engine& _engine;
    StandIn& _sdk;
    std::unique_ptr<sdk::mediation::FullScreenPlaceholder> _fullScreen;
};

} // namespace sdk::appopen
