#pragma once

// Publisher signals for the InMobi SDK: four numbers about the player's ad history for each of the
// three formats, computed from the mediation SDK's revenue, click and load callbacks: impression
// depth (paid impressions over all runs), session depth (impressions in this run), the average
// revenue of the last five paid impressions and the click-through rate. Impression depth, clicks
// and the stored rate persist across runs (seeded from the values the InMobi SDK holds when none
// is stored); after each paid impression of a format its values are put to the InMobi SDK, but
// only while the player's consent for InMobi's TCF vendor (333) is given. Main thread only: the
// mediation SDK delivers its callbacks there.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/IdentityConsent.h"
#include "engine/core/Event.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"

namespace ads {

enum class PublisherSignalType : std::uint8_t {
    None = 0,
    Banner = 1,
    Interstitial = 2,
    Rewarded = 3
};

namespace signals {
// "ban", "int", "rew"; "" for any other value.
std::string GetSuffix(PublisherSignalType type);
// "Banner", "Interstitial", "Rewarded" ("None" otherwise): the type's part of the stored keys.
std::string TypeName(PublisherSignalType type);
} // namespace signals

// The last `Capacity` values of a series.
class FixedSizeQueue {
public:
    FixedSizeQueue() : FixedSizeQueue(5) {}
    explicit FixedSizeQueue(int capacity);
    void Add(double value);
    // 0 when empty, else the mean of the values held.
    double Average() const;
    std::string ToString() const;
    int Capacity() const { return _capacity; }
    int Count() const { return _count; }

private:
    std::vector<double> _buffer;
    int _index = 0;
    int _count = 0;
    int _capacity;
};

class IPublisherSignal {
public:
    virtual ~IPublisherSignal() = default;
    virtual PublisherSignalType SignalType() const = 0;
    virtual void SetSignalType(PublisherSignalType type) = 0;
    virtual int ImpressionDepth() const = 0;
    virtual void SetImpressionDepth(int value) = 0;
    virtual int SessionDepth() const = 0;
    virtual void SetSessionDepth(int value) = 0;
    virtual double CTR() const = 0;
    virtual void SetCTR(double value) = 0;
    virtual double AverageClearingPrice() const = 0;
    virtual void SetAverageClearingPrice(double value) = 0;
    virtual int Clicks() const = 0;
    virtual void SetClicks(int value) = 0;
    virtual FixedSizeQueue& BidValues() = 0;
    virtual void Init() = 0;
    virtual void Put() = 0;
};

class BasePublisherSignal : public IPublisherSignal {
public:
    ~BasePublisherSignal() override = default;
    PublisherSignalType SignalType() const override { return _signalType; }
    void SetSignalType(PublisherSignalType type) override { _signalType = type; }
    int ImpressionDepth() const override { return _impressionDepth; }
    void SetImpressionDepth(int value) override;
    int SessionDepth() const override { return _sessionDepth; }
    void SetSessionDepth(int value) override { _sessionDepth = value; }
    double CTR() const override;
    void SetCTR(double value) override;
    double AverageClearingPrice() const override { return _bidValues.Average(); }
    // Stores the value only; the running average is the queue's.
    void SetAverageClearingPrice(double value) override;
    int Clicks() const override { return _clicks; }
    void SetClicks(int value) override;
    FixedSizeQueue& BidValues() override { return _bidValues; }
    void Init() override;
    void Put() override;
    virtual void Dispose();

protected:
    // A paid impression: the depths, the revenue when above 0, and a put.
    void OnPaid(double revenue, bool countsSession);
    void OnClicked() { SetClicks(Clicks() + 1); }
    // The base set-up for that format, then its mediation callbacks; Unsubscribe undoes them.
    void InitFor(PublisherSignalType type);
    void Unsubscribe();
    std::string Key(const char* value) const;

    std::vector<engine::CallbackId> _subscriptions;

private:
    PublisherSignalType _signalType = PublisherSignalType::None;
    FixedSizeQueue _bidValues{5};
    int _clicks = 0;
    int _sessionDepth = 0;
    int _impressionDepth = 0;
    double _ctr = 0;
};

class BannerPublisherSignal final : public BasePublisherSignal {
public:
    BannerPublisherSignal() { Init(); }
    void Init() override;
    void Dispose() override;
};

class InterstitialPublisherSignal final : public BasePublisherSignal {
public:
    InterstitialPublisherSignal() { Init(); }
    void Init() override;
    void Dispose() override;
};

class RewardedPublisherSignal final : public BasePublisherSignal {
public:
    RewardedPublisherSignal() { Init(); }
    void Init() override;
    void Dispose() override;
};

// The signals of the run.
class InmobiSignalsImpl {
public:
    static constexpr int INMOBI_CONSENT_VENDOR_ID = IdentityConsent::INMOBI_CONSENT_VENDOR_ID;

    // Once per run; a second call does nothing.
    static void Init(bool hasConsent);
    // Seeds missing values from the signals the InMobi SDK holds.
    static void Load();
    static void Dispose();
    static void OnConsentChanged();

    static bool Inited() { return _inited; }
    static bool HasConsent() { return _hasConsent; }
    static IPublisherSignal* Signal(PublisherSignalType type);

private:
    static inline bool _inited = false;
    static inline bool _hasConsent = false;
    static inline std::unique_ptr<BasePublisherSignal> _bannerSignal, _interSignal, _rewardedSignal;
    static inline std::vector<IPublisherSignal*> _signals;
    static inline engine::CallbackId _consentChanged;

    friend class BasePublisherSignal;
};

class InmobiPublisherSignals : public kit::SingletonMonoless<InmobiPublisherSignals> {
public:
    static constexpr const char* REMOTE_INMOBI_SIGNALS = "inmobi_signals_enabled";
    static constexpr double SDK_POLL_INTERVAL = 0.5;

    ~InmobiPublisherSignals() override;
    void Init();

protected:
    void StartService() override;
    void OnDispose() override;

private:
    engine::Routine Starting(std::shared_ptr<bool> alive);

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _inmobiSignalsEnabled;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads
