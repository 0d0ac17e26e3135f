#pragma once

// The desktop stand-in of the mobile ads SDK's app-open ads. Ads are test ads: a load answers after
// a latency with an ad or a no-fill (scripted per load, else filled), and a shown ad is a
// full-screen placeholder with a countdown and a close button (drawn by a presenter, see
// Placeholder.h), which closes it once the countdown has ended. Every answer comes from Update(),
// and all timing follows the clock it is given, so tests drive it by stepping that clock.

#include "sdk/appopen/AppOpen.h"
#include "sdk/support/DueActions.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace sdk::appopen {

enum class LoadOutcome {
    Fill,
    NoFill,
    NeverAnswers,
};

enum class ShowOutcome {
    Display,
    DisplayFails,
};

// Something that draws the shown ad; the stand-in works without one (headless).
class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    virtual void ShowFullScreen(const std::string& adUnitId, double secondsLeft) = 0;
    virtual void UpdateFullScreen(double secondsLeft) = 0;
    virtual void HideFullScreen() = 0;
};

struct StandInSettings {
    double initDelaySeconds = 0.3;
    double latencySeconds = 1.0; // from a load to its answer
    double adSeconds = 5.0;      // countdown of a shown ad
    double revenuePerImpression = 0.003;
    bool closeWhenCountdownEnds = false; // headless runs: nobody presses the close button
    ShowOutcome show = ShowOutcome::Display;
    // Seconds of the app's clock. Empty: the engine's real time.
    std::function<double()> clock;
};

class StandIn final : public IMobileAds {
public:
    explicit StandIn(StandInSettings settings = {});
    ~StandIn() override;

    void Initialize(std::function<void()> onInitialized) override;
    void LoadAppOpenAd(const std::string& adUnitId, LoadCallback onLoaded) override;
    void Update() override;

    // Outcomes of the next loads, in order; once used up, every load fills.
    void Script(std::vector<LoadOutcome> loads);
    void SetShowOutcome(ShowOutcome outcome);
    void SetPresenter(IAdPresenter* presenter);

    // The user's side of a shown ad.
    bool IsShowing() const;
    double SecondsLeft() const;
    bool CanClose() const;
    bool Close(); // the close button; false while it is not offered
    void Click();

    // What the app asked for.
    bool IsInitializeRequested() const { return _initRequested; }
    const std::vector<std::string>& LoadRequests() const { return _loads; }
    int Shows() const { return _shows; }

    class Ad;

private:
    double Now() const;
    void After(double delay, std::function<void()> action);
    void StartShow(const std::shared_ptr<Ad>& ad);
    void EndShow();

    StandInSettings _settings;
    std::deque<LoadOutcome> _script;
    sdk::DueActions _pending;
    std::vector<std::string> _loads;
    bool _initRequested = false;
    int _shows = 0;
    IAdPresenter* _presenter = nullptr;
    std::shared_ptr<Ad> _showing;
    double _endsAt = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace sdk::appopen
