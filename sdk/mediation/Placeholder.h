#pragma once

// Draws the stand-in's test ads in the game's window with the UI toolkit: a shown interstitial or
// rewarded ad is a full-screen placeholder with its ad-unit id, a countdown and a close button
// (offered once the countdown ends); a shown banner is a strip at the bottom of the screen. Taps on
// the ad are the ad's clicks. One presenter per engine; it unhooks itself and removes its objects
// when destroyed.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "sdk/mediation/StandIn.h"

namespace engine {
class Text;
class Button;
} // namespace engine

namespace sdk::mediation {

// One full-screen test ad drawn over everything: a title, the ad-unit id, a countdown and a close
// button offered once the countdown ends. Taps on the ad call onClick, the close button onClose.
// Taken away when destroyed (at the end of the frame: the close button may be the one pressed).
class FullScreenPlaceholder {
public:
    FullScreenPlaceholder(engine::Engine& engine, const std::string& title, const std::string& adUnitId,
                          std::function<void()> onClick, std::function<void()> onClose);
    ~FullScreenPlaceholder();
    FullScreenPlaceholder(const FullScreenPlaceholder&) = delete;
    FullScreenPlaceholder& operator=(const FullScreenPlaceholder&) = delete;

    void Update(double secondsLeft);
    engine::GameObject* Root() const { return _root.Get(); }
    std::string CountdownText() const;
    bool IsCloseOffered() const;

private:
    engine::Engine& _engine;
    engine::ObjectRef<engine::GameObject> _root, _close;
    engine::ObjectRef<engine::Text> _countdown;
};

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

    engine::GameObject* FullScreenRoot() const { return _fullScreen ? _fullScreen->Root() : nullptr; }
    engine::GameObject* BannerRoot() const { return _banner.Get(); }
    // What the countdown shows now ("" while nothing is shown).
    std::string CountdownText() const;
    bool IsCloseOffered() const;

private:
    engine::Engine& _engine;
    StandIn& _sdk;
    std::unique_ptr<FullScreenPlaceholder> _fullScreen;
    engine::ObjectRef<engine::GameObject> _banner;
};

} // namespace sdk::mediation
