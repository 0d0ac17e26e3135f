/*
 * Asks the server whether this player gets an early interstitial, runs a delay, and then shows the
 * ad or waits for the game to ask. RemoteStep starts Query once the remote config is there;
 * OnAnswer records the reply and starts the timer, which Tick counts down to TimerStep. TimerStep
 * and ShowInter both end in TryToShow, whose Showing routine waits for a loaded ad and the ad
 * interval. A long absence makes OnFocusChanged ask the server again, while isInterShowedAlready
 * and RunCount keep it to one early ad.
 */
#include "ads/EarlyInters.h"

#include "engine/json/Json.h"

#include "ads/AdNetworksManager.h"
#include "ads/AdsEnvironment.h"
#include "ads/AdsSettings.h"
#include "ads/MaxAdsRewardedAdUnitNew.h"
#include "ads/ShowGates.h"
#include "engine/core/Engine.h"
#include "engine/device/AppInfo.h"
#include "kit/net/UrlBuilder.h"
#include "kit/net/ZeoWebRequest.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/Coroutines.h"

namespace ads {

EarlyInters::~EarlyInters() {
    *_alive = false;
}

void EarlyInters::StartService() {
    // The flag is static and outlives the instance, so a new service has to clear the answer of an
    // earlier one.
    _isDataRetrieved = false;
    _earlyIterEnabled = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>(EARLY_INTER_ENABLED, true);
    _earlyIterDelay =
        std::make_unique<kit::FirebaseRemoteCachedValue<int>>(EARLY_INTER_DELAY, EarlyIntersSettings::i().timeDefault);
    _earlyBehaviourType = std::make_unique<kit::FirebaseRemoteCachedValue<int>>(REMOTE_KEY_IS_FIRE_BY_TIMER, 0);
    std::weak_ptr<bool> alive = _alive;
    kit::FirebaseRemoteConfigController::ExecuteWhenInited([this, alive] {
        if (alive.lock()) RemoteStep();
    });
    kit::Coroutines::ActionDelayed(
        [this, alive] {
            if (!alive.lock()) return;
            // This handler has no alive check, so OnDispose must remove it; isSub tells whether
            // there is one to remove.
            _remoteUpdated = kit::FirebaseRemoteConfigController::OnDataUpdated().Add([this] { RemoteStep(); });
            isSub = true;
        },
        5.0);
}

void EarlyInters::OnDispose() {
    if (isSub) kit::FirebaseRemoteConfigController::OnDataUpdated().Remove(_remoteUpdated);
    isSub = false;
}

bool EarlyInters::IsEarlyEnabled() {
    return _earlyIterEnabled && _earlyIterEnabled->Value();
}
int EarlyInters::TimeEarlyDelay() {
    return _earlyIterDelay ? _earlyIterDelay->Value() : EarlyIntersSettings::i().timeDefault;
}

bool EarlyInters::IsShowByTimer() {
    // The remote value 1 forces the timer's own show and 2 forbids it. Any other value, such as
    // the default 0, leaves the choice to the settings.
    int behaviour = _earlyBehaviourType ? _earlyBehaviourType->Value() : 0;
    if (behaviour == 1) return true;
    if (behaviour == 2) return false;
    return EarlyIntersSettings::i().isShowByTimer;
}

bool EarlyInters::IsReadyToShow() {
    return IsEarlyEnabled() && isEarlySet && isEarlyShow && isTimerDone;
}

void EarlyInters::RemoteStep() {
    // Switched off counts as an answer of no, so the state is settled without a request.
    if (!IsEarlyEnabled()) {
        isEarlyShow = false;
        isEarlySet = true;
        return;
    }
    // Config updates arrive here repeatedly; once an answer is in, they do not ask again.
    if (!_isDataRetrieved) Query();
}

void EarlyInters::Query() {
    _isDataRetrieved = false;
    std::weak_ptr<bool> alive = _alive;
    // The identifiers and the consent both go into the request, so it is built only after both are
    // ready.
    env::WhenIdsReady([this, alive] {
        if (!alive.lock()) return;
        env::WhenConsentSet([this, alive] {
            if (!alive.lock()) return;
            kit::UrlParams params{{"packageId", engine::AppInfo::Identifier()}, {"gameVersion", env::GameVersion()}};
            for (auto& param : env::IdentifierParams("user_id")) params.push_back(std::move(param));
            for (auto& param : env::ConsentParams()) params.push_back(std::move(param));
            kit::ZeoWebRequest::Create(
                kit::UrlBuilder::Build(ENDPOINT, params),
                [this, alive](const std::string& body) {
                    if (!alive.lock()) return;
                    // A reply that cannot be read is an answer without a show.
                    nlohmann::json json = engine::ParseJson(body, "the reply").value_or(nlohmann::json());
                    // Only a JSON boolean counts: {"show": true} starts the timer, while {"show":
                    // 1} or a missing field means no.
                    bool show = false;
                    if (json.is_object())
                        if (auto found = json.find("show"); found != json.end() && found->is_boolean())
                            show = found->get<bool>();
                    OnAnswer(show);
                },
                [this, alive] {
                    if (!alive.lock()) return;
                    // A failed request is recorded as a finished no, which also releases the
                    // actions queued by ExecuteOnDataRetrieved.
                    isEarlyShow = false;
                    isEarlySet = true;
                    _isDataRetrieved = true;
                })
                ->WithAuth()
                ->Run();
        });
    });
}

void EarlyInters::OnAnswer(bool show) {
    isEarlyShow = show;
    isEarlySet = true;
    _isDataRetrieved = true;
    if (!show) return;
    std::weak_ptr<bool> alive = _alive;
    // The delay is a remote value, so the timer starts only when the config is ready to supply it.
    kit::FirebaseRemoteConfigController::ExecuteWhenInited([this, alive] {
        if (alive.lock()) StartTimer();
    });
}

void EarlyInters::StartTimer() {
    if (!IsEarlyEnabled()) return;
    timer = TimeEarlyDelay();
    isTimerRun = true;
    isTimerDone = false;
}

void EarlyInters::Tick() {
    if (!isTimerRun) return;
    engine::Engine* current = engine::Engine::Current();
    // Unscaled time keeps the countdown independent of the game's time scale. A delay of 0 ends at
    // the first tick after the start.
    timer -= current ? current->GetClock().UnscaledDeltaTime() : 0;
    if (timer > 0) return;
    timer = 0;
    isTimerRun = false;
    isTimerDone = true;
    TimerStep();
}

void EarlyInters::TimerStep() {
    // When the timer's own show is held or switched off, this ends without another try;
    // isTimerDone stays true, so ShowInter can still show the ad.
    if (TimerPaused || !IsEarlyEnabled() || !IsShowByTimer()) return;
    if (IsAdsAllowed()) {
        TryToShow();
        return;
    }
    // A checker refuses ads at the moment, so the whole step, with its switches, is tried again
    // every second.
    std::weak_ptr<bool> alive = _alive;
    kit::Coroutines::ActionDelayed(
        [this, alive] {
            if (alive.lock()) TimerStep();
        },
        1.0);
}

void EarlyInters::ShowInter() {
    if (!IsReadyToShow() || !IsAdsAllowed()) return;
    // An ad less than two seconds ago drops the request altogether; after a recent rewarded ad it
    // is put off instead.
    if (AdsIntervals::secondsAfterLastAds() < TIME_CHECK_AFTER_INTER) return;
    if (AdsIntervals::secondsAfterRewarded() < TIME_CHECK_AFTER_REWARDED) {
        std::weak_ptr<bool> alive = _alive;
        kit::Coroutines::ActionDelayed(
            [this, alive] {
                if (alive.lock()) TimerStep();
            },
            TIME_CHECK_AFTER_REWARDED);
        return;
    }
    TryToShow();
}

int EarlyInters::RunCount() {
    // Before the facade is initialized its counters are not read and the sum is 0.
    if (!AdNetworksManager::IsInitialized()) return 0;
    int count = 0;
    if (auto* inter = AdNetworksManager::Interstitial()) count += inter->CounterShow().ValueSession();
    if (auto* rewarded = AdNetworksManager::Rewarded()) count += rewarded->CounterShow().ValueSession();
    return count;
}

void EarlyInters::TryToShow() {
    if (isInterShowedAlready) return;
    // One interstitial or rewarded ad displayed this session is enough to make the early one
    // pointless.
    if (RunCount() > 0) return;
    StartRoutine(Showing(EarlyIntersSettings::i().interNameToShow));
}

engine::Routine EarlyInters::Showing(std::string name) {
    std::shared_ptr<bool> alive = _alive;
    while (!AdNetworksManager::IsInitialized()) co_await engine::WaitRealSeconds(0.1);
    while (!AdNetworksManager::IsInterstitialLoaded()) co_await engine::WaitRealSeconds(0.1);
    while (!AdsIntervals::IsAllowedToShow(TimeEarlyDelay())) co_await engine::WaitRealSeconds(0.1);
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (!*alive) co_return;
    // The waits above can be long, so another ad may have been displayed meanwhile. The early ad
    // then counts as done and is not tried again.
    if (RunCount() > 0) {
        isInterShowedAlready = true;
        co_return;
    }
    std::weak_ptr<bool> weak = alive;
    AdNetworksManager::ShowInterstitialNoTimers(name, "earlyInter", [this, weak] {
        if (weak.lock()) isInterShowedAlready = true;
    });
}

void EarlyInters::OnFocusChanged(bool hasFocus) {
    double now = UtcSeconds();
    if (!hasFocus) {
        closeTime = now;
        return;
    }
    double gameTime = engine::Engine::Current() ? engine::Engine::Current()->Time() : 0;
    // closeTime starts at -1e18, so a focus gain without an earlier loss looks like a huge
    // absence; the seven-second test keeps the one at launch from counting. After that, an absence
    // must exceed 1800 seconds.
    if (gameTime >= 7 && now - closeTime > 30 * 60) {
        // With isEarlySet false, IsReadyToShow refuses until the new answer is in, even if the old
        // timer is done.
        isEarlySet = false;
        _isDataRetrieved = false;
        std::weak_ptr<bool> alive = _alive;
        kit::FirebaseRemoteConfigController::ExecuteWhenInited([this, alive] {
            if (alive.lock()) RemoteStep();
        });
    }
}

int EarlyInters::AddAdsAllowChecker(BoolDelegate condition) {
    // Tokens count up from 1 and are not reused, so removing an old token twice cannot hit a newer
    // condition.
    int token = _nextToken++;
    _isAdsAllowedConditions.emplace_back(token, std::move(condition));
    return token;
}

void EarlyInters::RemoveAdsAllowChecker(int token) {
    for (auto it = _isAdsAllowedConditions.begin(); it != _isAdsAllowedConditions.end(); ++it)
        if (it->first == token) {
            _isAdsAllowedConditions.erase(it);
            return;
        }
}

bool EarlyInters::IsAdsAllowed() const {
    // All conditions must agree. An empty list allows ads, and an empty function is passed over as
    // if it agreed.
    for (const auto& [token, condition] : _isAdsAllowedConditions)
        if (condition && !condition()) return false;
    return true;
}

void EarlyInters::ExecuteOnDataRetrieved(std::function<void()> action) {
    if (_isDataRetrieved) {
        action();
        return;
    }
    _listActions.push_back(std::move(action));
    // One routine serves the whole queue; isWaiting keeps later calls from starting a second.
    if (!isWaiting) {
        isWaiting = true;
        StartRoutine(WaitingForData());
    }
}

engine::Routine EarlyInters::WaitingForData() {
    std::shared_ptr<bool> alive = _alive;
    while (*alive && !_isDataRetrieved) co_await engine::NextFrame();
    if (!*alive) co_return;
    isWaiting = false;
    // The list is taken out and the flag cleared before anything runs, so an action may call
    // ExecuteOnDataRetrieved without changing the vector being walked.
    auto actions = std::move(_listActions);
    _listActions.clear();
    for (auto& action : actions) action();
}

} // namespace ads
