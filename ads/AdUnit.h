#pragma once

// What every ad unit shares: its status, its show and click counters, its remote show cap, the
// loader shared by the units, and the unit interfaces the facade talks to.

#include <functional>
#include <memory>
#include <string>

#include "ads/AdTypes.h"
#include "ads/AdsLoader.h"
#include "ads/AdsSettings.h"
#include "ads/ShowGates.h"
#include "kit/log/ZeoLogger.h"
#include "kit/startup/Coroutines.h"

namespace ads {

struct AdUnitServices {
    std::shared_ptr<IAdsLoader> loader;
};

class IAdUnit {
public:
    virtual ~IAdUnit() = default;
    virtual AdsCounter& CounterShow() = 0;
    virtual const std::string& Identifier() const = 0;
    virtual void Initialize() = 0;
    virtual void Dispose() = 0;
    virtual AdStatus Status() const = 0;
};

class IInterstitial {
public:
    virtual ~IInterstitial() = default;
    virtual void Show() = 0;
    virtual void Show(std::function<void()> callback, const std::string& name, const std::string& placement,
                      bool isForced, bool isNoTimerCheck) = 0;
    virtual bool IsLoaded() = 0;
    virtual bool IsReady(const std::string& name) = 0;
};

class IInterstitialAdUnit : public IInterstitial, public IAdUnit {};

class IRewardedVideo {
public:
    virtual ~IRewardedVideo() = default;
    virtual void Show(std::function<void(bool)> onRewardVideoWatched, const std::string& placement) = 0;
    virtual bool IsLoaded() = 0;
};

class IRewardedAdUnit : public IRewardedVideo, public IAdUnit {};

class IBanner {
public:
    virtual ~IBanner() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class IBannerAdUnit : public IBanner, public IAdUnit {};

// The pause before a failed load is tried again: 1 s, doubling up to a minute, back to 1 s after a
// success.
class RetryBackoff {
public:
    static constexpr double FIRST_SECONDS = 1.0;
    static constexpr double MAX_SECONDS = 60.0;
    double Next() {
        double delay = _next;
        _next = std::min(_next * 2, MAX_SECONDS);
        return delay;
    }
    void Reset() { _next = FIRST_SECONDS; }

private:
    double _next = FIRST_SECONDS;
};

template <typename TSettings, typename TInterface>
class AdUnit : public TInterface {
public:
    static constexpr int CAP_DEFAULT = AdUnitShowCapMultiKey::CAP_DEFAULT;

    AdUnit(TSettings settings, AdUnitServices services, AdUnitType type)
        : _settings(std::move(settings)),
          _services(std::move(services)),
          _unitType(type),
          counterShow(_settings.IdentifierSingle(), "show"),
          counterClick(_settings.IdentifierSingle(), "click"),
          remoteShowCap(_settings.IdentifierSingle(), type) {
        Log("Set settins " + std::string(ToString(type)) + " : " +
            std::to_string(AdUnitSettingBase::GetValidIds(_settings.Identifiers()).size()));
    }

    AdsCounter& CounterShow() override { return counterShow; }
    AdsCounter& CounterClick() { return counterClick; }
    const std::string& Identifier() const override { return _settings.IdentifierSingle(); }
    AdStatus Status() const override { return status; }
    void Initialize() override { Log("Initialize"); }
    TSettings& Settings() { return _settings; }

    bool isIdentifierValid() const { return !Identifier().empty(); }
    bool IsAllowedByDailyCap() { return counterShow.ValueCounterForRestrictions() < remoteShowCap.Value(); }
    // Callbacks are about this unit only when they name exactly its id.
    bool IsMine(const std::string& adUnitId) const { return isIdentifierValid() && adUnitId == Identifier(); }

protected:
    void Log(const std::string& message) const {
        kit::ZeoLogger::Log("AdUnit " + std::string(ToString(_unitType)) + " (" + ToString(status) + "): " + message);
    }

    TSettings _settings;
    AdUnitServices _services;
    AdUnitType _unitType;
    AdStatus status = AdStatus::NOT_INITIALIZED;
    AdsCounter counterShow;
    AdsCounter counterClick;
    AdUnitShowCapMultiKey remoteShowCap;
    // Calls `load` again after the backoff's next pause (never at once in a loop), unless the unit is
    // gone by then; a success resets `_retry`.
    void LoadAgainLater(std::function<void()> load) {
        std::weak_ptr<bool> alive = _alive;
        kit::Coroutines::ActionDelayed(
            [alive, load = std::move(load)] {
                if (alive.lock()) load();
            },
            _retry.Next());
    }

    // Delayed actions of the unit check it is still alive.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    RetryBackoff _retry;

public:
    ~AdUnit() override { *_alive = false; }
};

} // namespace ads
