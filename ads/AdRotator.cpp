/*
 * Keeps a full-screen ad ready from an ordered chain of ad units. A load request enters at the
 * first loader, which asks the SDK for its unit and starts two timers: one wakes the next loader,
 * the other repeats an unanswered request. SDK callbacks are matched by unit id and settle that
 * loader's flags and fail counter; failures move down the chain until the last loader reports to
 * the rotator, which raises its events. The rotator's frame handler restarts an idle chain.
 * Handlers capture raw pointers, so Dispose has to detach them before the objects go.
 */
#include "ads/AdRotator.h"

#include <algorithm>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "kit/log/ZeoLogger.h"
#include "kit/net/ZeoNetworking.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"
#include "sdk/mediation/Mediation.h"

namespace ads {

using sdk::mediation::MediationSdk;

namespace {
std::unique_ptr<kit::FirebaseRemoteCachedValue<float>>& WaitLoadNext() {
    static std::unique_ptr<kit::FirebaseRemoteCachedValue<float>> value;
    return value;
}
std::unique_ptr<kit::FirebaseRemoteCachedValue<int>>& Retries() {
    static std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> value;
    return value;
}
// Counts up from 1 across all loaders, so a stamp never equals the initial 0 of loadingTimestamp
// and no two load attempts share one.
std::uint64_t NextLoadStamp() {
    static std::uint64_t stamp = 0;
    return ++stamp;
}
// Any type but rewarded maps to the interstitial events; AdLoader therefore checks its type before
// it subscribes.
sdk::mediation::FormatCallbacks& EventsOf(AdUnitType type) {
    auto& events = MediationSdk::Get().Events();
    return type == AdUnitType::rewarded_video ? events.Rewarded : events.Interstitial;
}
} // namespace

float AdLoader::TimeWaitLoadNext() {
    if (!WaitLoadNext())
        WaitLoadNext() = std::make_unique<kit::FirebaseRemoteCachedValue<float>>("adloader_time_wait_load", 4.0f);
    return WaitLoadNext()->Value();
}

int AdLoader::RetriesLimit() {
    if (!Retries()) Retries() = std::make_unique<kit::FirebaseRemoteCachedValue<int>>("adloader_retries_limit", 3);
    return Retries()->Value();
}

// Drops both shared values; the next call of either getter builds its value again with the default
// given there.
void AdLoader::ResetStatics() {
    WaitLoadNext().reset();
    Retries().reset();
}

AdLoader::AdLoader(std::string identifier, AdUnitType type, AdLoader* next, std::function<void()> onLoadFail_,
                   std::function<void()> onShowFail_)
    : _identifier(std::move(identifier)),
      adType(type),
      nextLoader(next),
      onLoadFail(std::move(onLoadFail_)),
      onShowFail(std::move(onShowFail_)) {
    TimeWaitLoadNext();
    RetriesLimit();
    // Loaders of other types get no subscriptions, and for them IsLoaded stays false and LoadUnit
    // requests nothing.
    if (adType == AdUnitType::interstitial || adType == AdUnitType::rewarded_video) {
        auto& events = EventsOf(adType);
        auto loaded = events.Loaded.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
            if (!IsMine(id)) return;
            // Logged before _isLoading is cleared, because LoadingTime returns 0 once the loader
            // is no longer loading.
            Log("Loaded OK! [load time: " + std::to_string(LoadingTime()) + "]");
            counterFails = 0;
            _connectionRetryDelay = 1.0;
            _isLoading = false;
        });
        auto failed = events.LoadFailed.Add([this](const std::string& id, const sdk::mediation::ErrorInfo& error) {
            if (IsMine(id)) OnLoadFailed(error.code, error.message);
        });
        auto displayFailed = events.DisplayFailed.Add(
            [this](const std::string& id, const sdk::mediation::ErrorInfo&, const sdk::mediation::AdInfo&) {
                if (!IsMine(id)) return;
                // A failed display counts towards the same limit as a failed load. The next loader
                // gets the placements saved by Show, so the player's request carries on down the
                // chain; at its end onShowFail reports the failure.
                _isLoading = false;
                ++counterFails;
                Log("> Failed to display!");
                if (onShowFail) onShowFail();
                if (nextLoader) nextLoader->Show(_lastUsedPlacements);
            });
        auto displayed = events.Displayed.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
            if (!IsMine(id)) return;
            counterFails = 0;
            Log("> Displayed!");
            _isLoading = false;
        });
        auto hidden = events.Hidden.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
            if (!IsMine(id)) return;
            counterFails = 0;
            Log("> Hidden.");
            _isLoading = false;
        });
        AdUnitType t = adType;
        _unsubscribe = {[t, loaded] { EventsOf(t).Loaded.Remove(loaded); },
                        [t, failed] { EventsOf(t).LoadFailed.Remove(failed); },
                        [t, displayFailed] { EventsOf(t).DisplayFailed.Remove(displayFailed); },
                        [t, displayed] { EventsOf(t).Displayed.Remove(displayed); },
                        [t, hidden] { EventsOf(t).Hidden.Remove(hidden); }};
    }
    ReEnable();
}

// Delayed actions hold just a weak pointer to _alive. It expires with the loader, so an action
// that fires later returns before it touches any member.
AdLoader::~AdLoader() {
    *_alive = false;
    Dispose();
}

// Clearing the list makes a second call harmless, which matters because the rotator's Dispose and
// the destructor both come here.
void AdLoader::Dispose() {
    for (auto& unsubscribe : _unsubscribe) unsubscribe();
    _unsubscribe.clear();
}

void AdLoader::Log(const std::string& message) const {
    kit::ZeoLogger::Log("AdLoader " + std::string(ToString(adType)) + " " + _identifier + ": " + message);
}

void AdLoader::ReEnable() {
    Log("Enable. Reset counterFails");
    counterFails = 0;
}

// An interstitial that is ready in the SDK still counts as not loaded while ads are not allowed; a
// rewarded ad is not tied to that condition.
bool AdLoader::IsLoaded() const {
    if (adType == AdUnitType::rewarded_video) return MediationSdk::Get().IsRewardedAdReady(_identifier);
    if (adType == AdUnitType::interstitial)
        return AdNetworksManager::IsAdsAllowed() && MediationSdk::Get().IsInterstitialReady(_identifier);
    return false;
}

// With a limit of 3, counts 0 to 2 keep the loader in use and the third failure disables it until
// ReEnable or a successful callback sets the count back to 0.
bool AdLoader::IsDisabled() const {
    return counterFails >= RetriesLimit();
}

double AdLoader::LoadingTime() const {
    if (!_isLoading) return 0;
    engine::Engine* current = engine::Engine::Current();
    return current ? current->Time() - loadStartedTime : 0;
}

void AdLoader::Load() {
    if (_isLoading) {
        // The SDK may already have the ad although the flag is still set; clearing it lets the
        // call end at the "already loaded" check below. Otherwise no second request is sent, and
        // only the timers are armed anew.
        if (IsLoaded()) {
            _isLoading = false;
        } else {
            Log("Already loading (for " + std::to_string(LoadingTime()) + " sec). Keep waiting.");
            SetLoadNext();
            return;
        }
    }
    if (IsLoaded()) return Log("Already loaded and ready.");
    // A disabled loader passes the request straight on without the head start. If A, B and C are
    // all disabled, A calls B, B calls C, and C's onLoadFail lets the rotator re-enable the three.
    if (IsDisabled()) {
        Log("loader disabled");
        if (nextLoader) {
            Log("load next... ");
            nextLoader->Load();
        }
        if (onLoadFail) onLoadFail();
        return;
    }
    if (kit::ZeoNetworking::isInternetConnectionAvailable()) {
        Log("Load...");
        SetLoadNext();
        engine::Engine* current = engine::Engine::Current();
        loadStartedTime = current ? current->Time() : 0;
        _isLoading = true;
        LoadUnit();
        return;
    }
    Log("Can't start loading due to no internet connection available - wait for internet available and load again.");
    WaitForInternet();
}

// Arms both timers for the current attempt. The flag guards the wake-up of the next loader, and
// the stamp guards the repeated request.
void AdLoader::SetLoadNext() {
    isWaitToTriggerNext = true;
    std::weak_ptr<bool> alive = _alive;
    if (nextLoader) {
        kit::Coroutines::ActionDelayed(
            [this, alive] {
                if (!alive.lock()) return;
                // Whoever clears the flag first, this timer or OnLoadFailed, wakes the next
                // loader, so one attempt does not wake it twice. With a 4 s wait, a failure at 2 s
                // loads the next at 2 s and the timer then does nothing.
                if (isWaitToTriggerNext && (_isLoading || !IsLoaded())) {
                    Log(" ...Load next.");
                    isWaitToTriggerNext = false;
                    nextLoader->Load();
                }
            },
            TimeWaitLoadNext());
    }
    // A newer attempt makes older timeouts void. Armed at 0 s and again at 10 s, the check at 15 s
    // finds a different stamp and returns, and the one at 25 s does the work.
    std::uint64_t stamp = NextLoadStamp();
    loadingTimestamp = stamp;
    kit::Coroutines::ActionDelayed(
        [this, alive, stamp] {
            if (!alive.lock()) return;
            if (loadingTimestamp != stamp) {
                Log("loadingTimestamp " + std::to_string(loadingTimestamp) + " != calledWithTimestamp " +
                    std::to_string(stamp));
                return;
            }
            if (_isLoading && !IsLoaded()) {
                Log("Loading is too long, trying to call loading again");
                // Calls LoadUnit and not Load, which would just report "already loading". The
                // start time is kept, so LoadingTime goes on counting from the first request, and
                // no further timeout is armed.
                LoadUnit();
            }
        },
        LoadingTimeoutCallAgain);
}

void AdLoader::LoadUnit() {
    // Checked again here because the timeout path arrives without going through the check in Load.
    if (IsDisabled()) return Log("// Can't load - ad loader disabled");
    auto& loader = AdNetworksManager::AdServices().loader;
    if (!loader) return;
    if (adType == AdUnitType::interstitial)
        loader->LoadInterstitial(_identifier);
    else if (adType == AdUnitType::rewarded_video)
        loader->LoadRewardedAd(_identifier);
}

void AdLoader::WaitForInternet() {
    // One wait at a time: further failures or Load calls while offline neither add a second wait
    // nor lengthen the pause.
    if (_isWaitingInternet) return;
    _isWaitingInternet = true;
    std::weak_ptr<bool> alive = _alive;
    // A connection failure while the network looks fine is tried again after a growing pause.
    double delay = _connectionRetryDelay;
    // Successive waits pause 1, 2, 4, 8, 16, 32 and then 60 s, since 64 is capped; a loaded ad
    // brings the pause back to 1 s.
    _connectionRetryDelay = std::min(_connectionRetryDelay * 2, 60.0);
    kit::Coroutines::ActionDelayed(
        [this, alive] {
            if (!alive.lock()) return;
            kit::ZeoNetworking::WaitInternetConnection([this, alive] {
                if (!alive.lock()) return;
                Log("Connection restored!");
                // Cleared before Load, which may find the network gone again and must then be able
                // to start a new wait.
                _isWaitingInternet = false;
                Load();
            });
        },
        delay);
}

void AdLoader::OnLoadFailed(int code, const std::string& message) {
    Log("Failed to load: code=" + std::to_string(code) + " | message=" + message);
    _isLoading = false;
    // Connection trouble is not the unit's fault, so it leaves counterFails alone; otherwise a few
    // offline attempts would disable every loader in turn. The wake-up flag also stays set, so the
    // timer can still start the next loader.
    if ((code == -1000 && message.find("timeout") != std::string::npos) ||
        !kit::ZeoNetworking::isInternetConnectionAvailable()) {
        Log("$Load failed due to connection issues - try to load again.");
        WaitForInternet();
        return;
    }
    ++counterFails;
    Log("Load failed! FailCounter=" + std::to_string(counterFails));
    if (counterFails >= RetriesLimit())
        Log("Too much fails: " + std::to_string(counterFails) + " / " + std::to_string(RetriesLimit()) +
            " - it's disabled now");
    if (nextLoader && isWaitToTriggerNext) {
        Log("Load next...");
        isWaitToTriggerNext = false;
        nextLoader->Load();
    }
    // AdRotator gives this callback to its last loader alone, so it means the end of the chain was
    // reached.
    if (onLoadFail) {
        Log("It's the last unit - call fail callback ");
        onLoadFail();
    }
    isWaitToTriggerNext = false;
}

void AdLoader::Show(const std::string& placements) {
    if (IsLoaded()) {
        // Saved before the SDK call, because the DisplayFailed handler reads it to hand the show
        // to the next loader.
        _lastUsedPlacements = placements;
        Log("Show ads, placement = " + placements);
        MediationSdk::Get().ShowInterstitial(_identifier, placements, "");
        return;
    }
    Log("Not ready to show");
    // In a rotator's chain a loader has either a next loader or onShowFail, so a show that finds
    // nothing ready raises the failure event once, from the last loader.
    if (nextLoader) nextLoader->Show(placements);
    if (onShowFail) onShowFail();
}

AdRotator::AdRotator(const std::vector<std::string>& ids, AdUnitType type) : adType(type) {
    std::string joined;
    for (const auto& id : ids) joined += (joined.empty() ? "" : " > ") + id;
    Log("Create x" + std::to_string(ids.size()) + " " + ToString(type) + " loaders.");
    Log("IDs to use: " + joined);
    loaders.resize(ids.size());
    AdLoader* next = nullptr;
    // Built from last to first so that each loader can be given a pointer to an existing
    // successor; for three ids the index runs 2, 1, 0. The vector owns the loaders and the chain
    // pointers are plain references into it.
    for (std::size_t i = ids.size(); i-- > 0;) {
        bool last = i + 1 == ids.size();
        std::function<void()> onLoadFail, onShowFail;
        if (last) {
            onLoadFail = [this] {
                Log("Failed (inv calback)");
                // Counters are reset before the event goes out, so a subscriber that calls Load at
                // once finds the loaders enabled.
                CheckResetCounters();
                OnAdLoadFailedEvent.Raise();
            };
            onShowFail = [this] {
                Log("Failed display (inv callback)");
                OnAdDisplayFailedEvent.Raise();
            };
        }
        loaders[i] = std::make_unique<AdLoader>(ids[i], type, next, std::move(onLoadFail), std::move(onShowFail));
        next = loaders[i].get();
    }
    auto& events = EventsOf(type);
    auto loaded = events.Loaded.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsThisAdUnit(id)) return;
        Log("Unit " + id + " loaded. Invoke OnAdLoadedEvent");
        OnAdLoadedEvent.Raise();
    });
    auto hidden = events.Hidden.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (IsThisAdUnit(id)) Log("Unit " + id + " hidden. Do nothing");
    });
    auto frame = kit::EngineEventHub::OnFrameEvent.Add([this] { Tick(); });
    _unsubscribe = {[type, loaded] { EventsOf(type).Loaded.Remove(loaded); },
                    [type, hidden] { EventsOf(type).Hidden.Remove(hidden); },
                    [frame] { kit::EngineEventHub::OnFrameEvent.Remove(frame); }};
}

AdRotator::~AdRotator() {
    Dispose();
}

// Also removes the frame handler, so Tick no longer runs and an idle chain is not restarted after
// this.
void AdRotator::Dispose() {
    for (auto& unsubscribe : _unsubscribe) unsubscribe();
    _unsubscribe.clear();
    for (auto& loader : loaders) loader->Dispose();
}

void AdRotator::Log(const std::string& message) const {
    kit::ZeoLogger::Log("AdLoader " + std::string(ToString(adType)) + ": " + message);
}

// Starts at the first loader whatever the state of the others; if that one is loaded, the request
// ends there.
void AdRotator::Load() {
    if (loaders.empty()) return;
    Log("Load " + loaders.front()->Identifier() + "...");
    loaders.front()->Load();
}

void AdRotator::Show(const std::string& placements) {
    // With no ids there is no last loader to report the failure, so the event is raised here.
    if (loaders.empty()) {
        OnAdDisplayFailedEvent.Raise();
        return;
    }
    Log("Show " + loaders.front()->Identifier() + "...");
    loaders.front()->Show(placements);
}

bool AdRotator::IsLoaded() const {
    return std::any_of(loaders.begin(), loaders.end(), [](const auto& loader) { return loader->IsLoaded(); });
}

bool AdRotator::IsThisAdUnit(const std::string& adUnitId) const {
    return std::any_of(loaders.begin(), loaders.end(),
                       [&](const auto& loader) { return loader->Identifier() == adUnitId; });
}

void AdRotator::CheckResetCounters() {
    // The empty check is needed because all_of is true for an empty list. One loader still below
    // its limit is enough to keep the others disabled.
    if (loaders.empty() ||
        !std::all_of(loaders.begin(), loaders.end(), [](const auto& loader) { return loader->IsDisabled(); }))
        return;
    Log("All loaders is disabled due to loading errors - re-enable it again!");
    for (auto& loader : loaders) loader->ReEnable();
}

void AdRotator::Tick() {
    engine::Engine* current = engine::Engine::Current();
    // Unscaled time keeps the check at its pace when game time is slowed or paused.
    timer += current ? static_cast<float>(current->GetClock().UnscaledDeltaTime()) : 0;
    if (timer <= checkTime) return;
    timer = 0;
    std::string report = "Loaders status:\n";
    for (std::size_t i = 0; i < loaders.size(); ++i) {
        const auto& loader = *loaders[i];
        // Disabled is tested first, so a loader over its limit is reported as disabled even if it
        // holds an ad.
        const char* state = loader.IsDisabled()  ? "disabled"
                            : loader.IsLoaded()  ? "loaded"
                            : loader.IsLoading() ? "loading"
                                                 : "wait";
        report += std::to_string(i) + ". Loader " + loader.Identifier() + " is " + state +
                  " Fails=" + std::to_string(loader.CountersFail()) + "\n";
    }
    Log(report);
    bool busy = std::any_of(loaders.begin(), loaders.end(),
                            [](const auto& loader) { return loader->IsLoaded() || loader->IsLoading(); });
    if (busy) return;
    Log("No loaders is loading! Fix: Load...");
    // Has to come before Load: with every loader disabled, the request would otherwise run through
    // the chain without asking the SDK for anything.
    CheckResetCounters();
    Load();
}

} // namespace ads
