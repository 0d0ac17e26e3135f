#pragma once

// The coin booster's model: the handler that fetches the booster configuration from the platform
// and owns the running booster, and the running booster's clock. The clock runs in the engine's
// unscaled time and stands still while a full-screen ad is on screen: the time from an ad's start
// of showing to its hidden event is added to the booster's compensation, which pushes its expiry
// later by exactly that much. A running booster lives in memory only. Main thread only.

#include "engine/core/Event.h"
#include "platform/client/ApiRecords.h"

#include <optional>
#include <string>
#include <utility>

namespace platform {

// The engine's unscaled time now (0 without an engine).
double MetaNow();

class CoinBoosterData {
public:
    static constexpr double ExpiringPeriod = 10;

    CoinBoosterData(double startTime, double duration) : _startTime(startTime), _duration(duration) {}

    double Elapsed(double now) const { return now - _compensationOffset - _startTime; }
    bool IsExpired(double now) const { return _duration <= Elapsed(now); }
    bool IsExpiring(double now) const { return Elapsed(now) >= _duration - ExpiringPeriod && !IsExpired(now); }
    double TimeToExpire(double now) const;
    void Compensate(double timeInAds) { _compensationOffset += timeInAds; }
    double Duration() const { return _duration; }

private:
    double _startTime;
    double _duration;
    double _compensationOffset = 0;
};

// One meta feature the platform configures.
class IMetaHandler {
public:
    virtual ~IMetaHandler() = default;
    virtual std::string EndPoint() const = 0;
    virtual bool IsOn() const = 0;
    virtual bool IsReady() const = 0;
    virtual double ReadyTime() const = 0;
    virtual const std::string& Parameters() const = 0;
    virtual void GetConfig() = 0;
};

class CoinBoosterHandler : public IMetaHandler {
public:
    static constexpr const char* kEndPoint = "android/coins-booster-configuration";

    CoinBoosterHandler() = default;
    ~CoinBoosterHandler() override;
    CoinBoosterHandler(const CoinBoosterHandler&) = delete;
    CoinBoosterHandler& operator=(const CoinBoosterHandler&) = delete;

    std::string EndPoint() const override { return kEndPoint; }
    bool IsOn() const override { return _isReady && BoosterDuration > 0 && BoosterPopUpTime > 0; }
    bool IsReady() const override { return _isReady; }
    double ReadyTime() const override { return _readyTime; }
    const std::string& Parameters() const override { return _parameters; }
    // Asks the platform for the configuration (one attempt); without the API client it fails at once.
    void GetConfig() override;

    void OnConfigRetrieved(const MetaResponce& response);
    void OnConfigFailed(const std::string& message);
    // The two values of a configuration text ("popup time,duration"); none when it cannot be read.
    // An empty text reads as -1 and -1 (the booster off).
    static std::optional<std::pair<int, int>> ParseParameters(const std::string& parameters);

    void AddBoosterData();
    void ResetBoosterData();
    void SubscribeToMaxAdsEvents();
    void UnsubscribeFromMaxAdsEvents();
    void OnAdsDisplayed();
    void OnAdHidden();
    void Dispose() { UnsubscribeFromMaxAdsEvents(); }

    const std::optional<CoinBoosterData>& BoosterData() const { return _coinBoosterData; }
    bool HasBooster() const { return _coinBoosterData.has_value(); }
    bool IsPausedForAds() const { return _isPausedForAds; }

    int BoosterPopUpTime = 0;
    int BoosterDuration = 0;

private:
    std::string _parameters;
    bool _isReady = false;
    double _readyTime = 0;
    std::optional<CoinBoosterData> _coinBoosterData;
    bool _isPausedForAds = false;
    double _adStartedTime = 0;
    bool _subscribed = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Further meta features of the same interface; nothing in the game creates them.
class CelebrationHandler : public IMetaHandler {
public:
    std::string EndPoint() const override { return "android/celebration-configuration"; }
    bool IsOn() const override;
    bool IsReady() const override { return _isReady; }
    double ReadyTime() const override { return _readyTime; }
    const std::string& Parameters() const override { return _parameters; }
    void GetConfig() override;
    void OnConfigRetrieved(const MetaResponce& response);
    // Not supported: reports an error and leaves the handler as it is.
    void Dispose();

    int CoinSizePercentage = 0, CoinUpscalingPercentage = 0, CoinMeanAmountForSmall = 0, CoinMeanAmountForMedium = 0,
        CoinMeanAmountForBig = 0, SinglePulseDuration = 0;

private:
    std::string _parameters;
    bool _isReady = false;
    double _readyTime = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The player's coin balance as a meta feature: it has no configuration of its own to fetch, and a
// score update announces a balance of 100.
class BalanceHandler : public IMetaHandler {
public:
    std::string EndPoint() const override { return {}; }
    bool IsOn() const override;
    bool IsReady() const override { return isReady; }
    double ReadyTime() const override { return readyTime; }
    const std::string& Parameters() const override { return parameters; }
    void GetConfig() override {}
    void UpdateScore() { OnBalanceUpdated.Raise(100); }
    // Not supported: reports an error and leaves the handler as it is.
    void Dispose();

    std::string parameters;
    bool isReady = false;
    bool activated = false;
    double readyTime = 0;
    engine::Event<int> OnBalanceUpdated{"BalanceHandler.OnBalanceUpdated"};
};

} // namespace platform
