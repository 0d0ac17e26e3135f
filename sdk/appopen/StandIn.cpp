/*
 * Plays the ads SDK with a queue of timed actions. Initialisation, load answers and the events of
 * a show are queued through After(), and Update() runs the due ones before it moves the countdown
 * of the shown ad. An ad hands its Show() to StartShow(), which holds it in _showing until
 * EndShow(). Queued events hold the ad weakly and are dropped once it is gone or destroyed.
 */
#include "sdk/appopen/StandIn.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace sdk::appopen {

class StandIn::Ad final : public IAppOpenAd, public std::enable_shared_from_this<Ad> {
public:
    Ad(StandIn& owner, std::weak_ptr<bool> alive, std::string adUnitId)
        : _owner(owner), _alive(std::move(alive)), _adUnitId(std::move(adUnitId)) {}

    const std::string& AdUnitId() const override { return _adUnitId; }
    bool CanShowAd() const override { return !_used && !_destroyed; }
    void Show() override {
        if (_destroyed || !_alive.lock()) return;
        if (_used) {
            std::weak_ptr<Ad> self = weak_from_this();
            // Queued rather than raised here, because a show must not answer inside the call.
            _owner.After(0, [self] {
                if (auto ad = self.lock(); ad && !ad->_destroyed)
                    ad->_events.FullScreenContentFailed.Raise(AdError{0, "The ad has already been shown"});
            });
            return;
        }
        // Set before the outcome is known, so an ad whose display fails is used up as well.
        _used = true;
        _owner.StartShow(shared_from_this());
    }
    void Destroy() override { _destroyed = true; }
    AppOpenAdEvents& Events() override { return _events; }
    bool IsDestroyed() const { return _destroyed; }

private:
    StandIn& _owner;
    std::weak_ptr<bool> _alive;
    std::string _adUnitId;
    bool _used = false;
    bool _destroyed = false;
    AppOpenAdEvents _events;
};

StandIn::StandIn(StandInSettings settings) : _settings(std::move(settings)) {}

StandIn::~StandIn() {
    *_alive = false;
    if (_presenter) _presenter->HideFullScreen();
}

double StandIn::Now() const {
    if (_settings.clock) return _settings.clock();
    if (engine::Engine* engine = engine::Engine::Current()) return engine->RealTime();
    // With neither a clock nor an engine, time stands at 0 and a countdown does not move.
    return 0;
}

void StandIn::After(double delay, std::function<void()> action) {
    _pending.Add(Now() + std::max(0.0, delay), std::move(action));
}

void StandIn::Initialize(std::function<void()> onInitialized) {
    _initRequested = true;
    After(_settings.initDelaySeconds, [onInitialized = std::move(onInitialized)] {
        if (onInitialized) onInitialized();
    });
}

void StandIn::Script(std::vector<LoadOutcome> loads) {
    _script.assign(loads.begin(), loads.end());
}

void StandIn::SetShowOutcome(ShowOutcome outcome) {
    _settings.show = outcome;
}

void StandIn::SetPresenter(IAdPresenter* presenter) {
    _presenter = presenter;
}

void StandIn::LoadAppOpenAd(const std::string& adUnitId, LoadCallback onLoaded) {
    _loads.push_back(adUnitId);
    // The outcome is fixed when the load is asked for, not when it is answered. After
    // Script({NoFill, Fill}) the first load gets error 3, the second an ad, and the third fills by
    // default.
    LoadOutcome outcome = LoadOutcome::Fill;
    if (!_script.empty()) {
        outcome = _script.front();
        _script.pop_front();
    }
    if (outcome == LoadOutcome::NeverAnswers) return;
    std::shared_ptr<Ad> ad;
    // The queued action owns the ad until it is delivered.
    if (outcome == LoadOutcome::Fill) ad = std::make_shared<Ad>(*this, _alive, adUnitId);
    After(_settings.latencySeconds, [ad, onLoaded = std::move(onLoaded)] {
        if (!onLoaded) return;
        if (ad)
            onLoaded(ad, std::nullopt);
        else
            onLoaded(nullptr, AdError{3, "No fill"});
    });
}

void StandIn::StartShow(const std::shared_ptr<Ad>& ad) {
    std::weak_ptr<Ad> weak = ad;
    // Only one ad can be on screen. A second one fails without disturbing the first, and is not
    // counted in _shows.
    if (_settings.show == ShowOutcome::DisplayFails || _showing) {
        After(0, [weak] {
            if (auto a = weak.lock(); a && !a->IsDestroyed())
                a->Events().FullScreenContentFailed.Raise(AdError{0, "The ad could not be displayed"});
        });
        return;
    }
    ++_shows;
    // Shared ownership keeps the ad alive while it is shown, even if the app lets go of it.
    _showing = ad;
    _endsAt = Now() + _settings.adSeconds;
    if (_presenter) _presenter->ShowFullScreen(ad->AdUnitId(), _settings.adSeconds);
    // Rounded, since a product just below a whole number would lose a micro if cut off: 0.003
    // gives 3000.
    const long long micros = std::llround(_settings.revenuePerImpression * 1e6);
    After(0, [weak, micros] {
        auto a = weak.lock();
        if (!a || a->IsDestroyed()) return;
        a->Events().FullScreenContentOpened.Raise();
        a->Events().ImpressionRecorded.Raise();
        a->Events().Paid.Raise(AdValue{micros, "USD"});
    });
}

bool StandIn::IsShowing() const {
    return _showing != nullptr;
}

double StandIn::SecondsLeft() const {
    // An ad of 5 seconds shown at time 10 has 3 left at 12, and 0 rather than -1 at 16.
    return _showing ? std::max(0.0, _endsAt - Now()) : 0.0;
}

bool StandIn::CanClose() const {
    return _showing && SecondsLeft() <= 0;
}

bool StandIn::Close() {
    if (!CanClose()) return false;
    EndShow();
    return true;
}

void StandIn::Click() {
    if (_showing && !_showing->IsDestroyed()) _showing->Events().Clicked.Raise();
}

void StandIn::EndShow() {
    std::shared_ptr<Ad> ad = std::move(_showing);
    _showing.reset();
    if (_presenter) _presenter->HideFullScreen();
    std::weak_ptr<Ad> weak = ad;
    After(0, [weak] {
        if (auto a = weak.lock(); a && !a->IsDestroyed()) a->Events().FullScreenContentClosed.Raise();
    });
}

void StandIn::Update() {
    std::weak_ptr<bool> alive = _alive;
    // A callback may replace the SDK.
    _pending.Run(Now(), [&alive] { return !alive.expired(); });
    // This object may be destroyed by now, so no member may be touched before this test.
    if (alive.expired()) return;
    if (_showing) {
        if (_presenter) _presenter->UpdateFullScreen(SecondsLeft());
        if (_settings.closeWhenCountdownEnds && CanClose()) EndShow();
    }
}

namespace {
std::unique_ptr<IMobileAds>& Slot() {
    // Made on first use, so it does not depend on the order in which static objects are built.
    static std::unique_ptr<IMobileAds> sdk;
    return sdk;
}
} // namespace

IMobileAds& MobileAds::Get() {
    if (!Slot()) Slot() = std::make_unique<StandIn>();
    return *Slot();
}

void MobileAds::Install(std::unique_ptr<IMobileAds> sdk) {
    Slot() = std::move(sdk);
}

} // namespace sdk::appopen
