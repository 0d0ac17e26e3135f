#pragma once

// The waterfall of full-screen ad-unit ids: one AdLoader per id, chained first to last. Each loader
// loads its own id and gives the next a head start of "adloader_time_wait_load" seconds; a loader
// that failed "adloader_retries_limit" times is skipped until every loader has; a check every 5 s
// restarts loading when nothing is loading or loaded. A show lands on the first loaded loader.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "engine/core/Event.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

namespace ads {

class AdLoader {
public:
    static constexpr double LoadingTimeoutCallAgain = 15.0;
    static constexpr double LoadingTimeoutDisable = 85.0;

    AdLoader(std::string identifier, AdUnitType type, AdLoader* next, std::function<void()> onLoadFail,
             std::function<void()> onShowFail);
    ~AdLoader();
    AdLoader(const AdLoader&) = delete;
    AdLoader& operator=(const AdLoader&) = delete;

    void Load();
    void Show(const std::string& placements);
    void ReEnable();
    bool IsLoaded() const;
    bool IsLoading() const { return _isLoading; }
    bool IsDisabled() const;
    double LoadingTime() const;
    bool IsStuck() const { return LoadingTime() >= LoadingTimeoutDisable; }
    int CountersFail() const { return counterFails; }
    void SetCountersFail(int value) { counterFails = value; }
    const std::string& Identifier() const { return _identifier; }
    void Dispose();

    static float TimeWaitLoadNext();
    static int RetriesLimit();
    static void ResetStatics();

private:
    void SetLoadNext();
    void LoadUnit();
    void WaitForInternet();
    void OnLoadFailed(int code, const std::string& message);
    void Log(const std::string& message) const;
    bool IsMine(const std::string& id) const { return id == _identifier; }

    std::string _identifier;
    AdUnitType adType;
    AdLoader* nextLoader;
    std::function<void()> onLoadFail, onShowFail;
    int counterFails = 0;
    bool isWaitToTriggerNext = false;
    std::uint64_t loadingTimestamp = 0;
    double loadStartedTime = 0;
    std::string _lastUsedPlacements;
    bool _isWaitingInternet = false;
    bool _isLoading = false;
    double _connectionRetryDelay = 1.0;
    std::vector<std::function<void()>> _unsubscribe;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class AdRotator {
public:
    static constexpr float checkTime = 5.0f;

    AdRotator(const std::vector<std::string>& ids, AdUnitType adType);
    ~AdRotator();
    AdRotator(const AdRotator&) = delete;
    AdRotator& operator=(const AdRotator&) = delete;

    void Load();
    void Show(const std::string& placements);
    bool IsLoaded() const;
    bool IsThisAdUnit(const std::string& adUnitId) const;
    const std::vector<std::unique_ptr<AdLoader>>& Loaders() const { return loaders; }
    void Dispose();

    engine::Event<> OnAdLoadedEvent{"AdRotator.OnAdLoaded"};
    engine::Event<> OnAdLoadFailedEvent{"AdRotator.OnAdLoadFailed"};
    engine::Event<> OnAdDisplayFailedEvent{"AdRotator.OnAdDisplayFailed"};

private:
    void Tick();
    void CheckResetCounters();
    void Log(const std::string& message) const;

    std::vector<std::unique_ptr<AdLoader>> loaders; // settings order
    AdUnitType adType;
    float timer = 0;
    std::vector<std::function<void()>> _unsubscribe;
};

} // namespace ads
