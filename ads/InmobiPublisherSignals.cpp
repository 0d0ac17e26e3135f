/*
 * Keeps ad counters per format and passes them to the InMobi SDK as publisher signals. The
 * service's routine waits for consent, the ad networks manager and the SDK, then queues Init,
 * which builds one signal object per format. Each object restores its stored counters and
 * subscribes to mediation callbacks in its constructor; Load then fills what is still zero from
 * the SDK. After that a paid impression updates the counters and calls Put, which the shared
 * consent flag can block. Dispose must unsubscribe the objects before they are destroyed, since
 * the callbacks hold raw pointers to them.
 */
#include "ads/InmobiPublisherSignals.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "ads/AdNetworksManager.h"
#include "ads/AdsEnvironment.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/startup/MainThreadDispatcher.h"
#include "sdk/identity/Identity.h"
#include "sdk/mediation/Mediation.h"

namespace ads {

namespace signals {
// Put and Load both build the SDK's keys from this tail, as in i_dep_int, so a changed suffix
// changes what is written as well as what is read back. The empty result makes Put leave early.
std::string GetSuffix(PublisherSignalType type) {
    switch (type) {
    case PublisherSignalType::Banner:
        return "ban";
    case PublisherSignalType::Interstitial:
        return "int";
    case PublisherSignalType::Rewarded:
        return "rew";
    default:
        return "";
    }
}
std::string TypeName(PublisherSignalType type) {
    switch (type) {
    case PublisherSignalType::Banner:
        return "Banner";
    case PublisherSignalType::Interstitial:
        return "Interstitial";
    case PublisherSignalType::Rewarded:
        return "Rewarded";
    default:
        return "None";
    }
}
} // namespace signals

namespace {

// The SDK's stored values are read as the types written here; another number type is converted,
// text is ignored.
std::optional<int> ReadInt(const sdk::identity::SignalValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    // The finite check is needed because a NaN passes through clamp unchanged, and converting a
    // NaN or an out-of-range double to int is undefined. After the clamp 7.9 becomes 7, -4.0
    // becomes 0 and 3e10 becomes 2147483647. The int32 branch above does not clamp, so Load
    // applies its own lower bound of 0.
    if (const auto* d = std::get_if<double>(&value); d && std::isfinite(*d))
        return static_cast<int>(std::clamp(*d, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
    return std::nullopt;
}
std::optional<double> ReadDouble(const sdk::identity::SignalValue& value) {
    if (const auto* d = std::get_if<double>(&value); d && std::isfinite(*d)) return *d;
    if (const auto* i = std::get_if<std::int32_t>(&value)) return static_cast<double>(*i);
    return std::nullopt;
}

} // namespace

// ---- FixedSizeQueue --------------------------------------------------------------------------

FixedSizeQueue::FixedSizeQueue(int capacity) : _capacity(capacity > 0 ? capacity : 1) {
    _buffer.assign(static_cast<std::size_t>(_capacity), 0.0);
}

// Works as a ring: once the buffer is full, the write position is back at the oldest value and
// replaces it. With capacity 5, adding 1 to 6 leaves 6, 2, 3, 4, 5 in the slots and _count stays
// at 5.
void FixedSizeQueue::Add(double value) {
    _buffer[static_cast<std::size_t>(_index)] = value;
    _index = (_index + 1) % _capacity;
    if (_count < _capacity) ++_count;
}

// Slots 0 to _count - 1 are the right ones in both states: before the first wrap they are those
// written so far, afterwards the whole buffer. Slots 6, 2, 3, 4, 5 give 20 / 5 = 4; with only 2
// and 3 added the result is 2.5, because unused slots are not counted.
double FixedSizeQueue::Average() const {
    if (_count == 0) return 0;
    double sum = 0;
    for (int i = 0; i < _count; ++i) sum += _buffer[static_cast<std::size_t>(i)];
    return sum / _count;
}

// Lists the slots in storage order, not by age, including the zeros of slots not yet written: one
// Add of 0.5 to a queue of 2 gives [0.50000000, 0.00000000].
std::string FixedSizeQueue::ToString() const {
    std::string text = "[";
    for (std::size_t i = 0; i < _buffer.size(); ++i) {
        char number[64];
        std::snprintf(number, sizeof number, "%.8f", _buffer[i]);
        text += (i ? ", " : "") + std::string(number);
    }
    return text + "]";
}

// ---- BasePublisherSignal ---------------------------------------------------------------------

std::string BasePublisherSignal::Key(const char* value) const {
    // Gives keys such as counter__Clicks_signalBanner. The signal type has to be set before the
    // first call, and changing any part loses the link to values stored by earlier runs.
    return std::string("counter__") + value + "_signal" + signals::TypeName(SignalType());
}

void BasePublisherSignal::SetImpressionDepth(int value) {
    _impressionDepth = value;
    kit::PlayerPrefsManager::SetInt(Key("ImpressionDepth"), value);
    kit::PlayerPrefsManager::Save();
}

void BasePublisherSignal::SetClicks(int value) {
    _clicks = value;
    kit::PlayerPrefsManager::SetInt(Key("Clicks"), value);
    kit::PlayerPrefsManager::Save();
}

// The live rate, in percent, wins over the stored one: 3 clicks on 40 impressions give 7.5, and
// more clicks than impressions are capped at 100. With impressions but no clicks the stored _ctr
// is returned; with no impressions the result is 0 even when a rate is stored.
double BasePublisherSignal::CTR() const {
    if (_impressionDepth <= 0) return 0;
    const double x = static_cast<double>(_clicks) / _impressionDepth * 100.0;
    if (x > 100) return 100;
    if (x <= 0) return _ctr;
    return x;
}

void BasePublisherSignal::SetCTR(double value) {
    _ctr = value;
    kit::PlayerPrefsManager::SetDouble(Key("CTR"), value);
    kit::PlayerPrefsManager::Save();
}

void BasePublisherSignal::SetAverageClearingPrice(double value) {
    kit::PlayerPrefsManager::SetDouble(Key("AverageClearingPrice"), value);
    kit::PlayerPrefsManager::Save();
}

// Session depth is not restored, so it starts at 0 for a new object. The stored price enters the
// queue as an ordinary value: a seed of 0.02 followed by a paid 0.04 averages 0.03, and the fifth
// later addition overwrites the seed.
void BasePublisherSignal::Init() {
    _impressionDepth = kit::PlayerPrefsManager::GetInt(Key("ImpressionDepth"), 0);
    _clicks = kit::PlayerPrefsManager::GetInt(Key("Clicks"), 0);
    _ctr = kit::PlayerPrefsManager::GetDouble(Key("CTR"), 0);
    const double seed = kit::PlayerPrefsManager::GetDouble(Key("AverageClearingPrice"), 0);
    if (seed > 0) _bidValues.Add(seed);
}

// Values of 0 are left out, and if none is above 0 the SDK is not called. A click alone does not
// lead here; its effect on the rate goes out with the next paid impression of the format.
void BasePublisherSignal::Put() {
    if (!InmobiSignalsImpl::HasConsent()) return;
    const std::string suffix = signals::GetSuffix(SignalType());
    if (suffix.empty()) return;
    sdk::identity::Signals values;
    if (ImpressionDepth() > 0) values["i_dep_" + suffix] = std::int32_t{ImpressionDepth()};
    if (SessionDepth() > 0) values["s_dep_" + suffix] = std::int32_t{SessionDepth()};
    if (AverageClearingPrice() > 0) values["abp_5_" + suffix] = AverageClearingPrice();
    if (CTR() > 0) values["ctr_" + suffix] = CTR();
    if (!values.empty()) sdk::identity::Sdks::InMobi().PutPublisherSignals(values);
}

// The counters change before Put so that the values sent include this impression. A revenue of 0
// still counts as an impression but stays out of the price average.
void BasePublisherSignal::OnPaid(double revenue, bool countsSession) {
    SetImpressionDepth(ImpressionDepth() + 1);
    if (countsSession) SetSessionDepth(SessionDepth() + 1);
    if (revenue > 0) _bidValues.Add(revenue);
    Put();
}

void BasePublisherSignal::Dispose() {}

namespace {

// A type other than Banner or Interstitial gets the rewarded callbacks, None included, so the
// signal's type must be set first.
sdk::mediation::FormatCallbacks& Format(PublisherSignalType type) {
    sdk::mediation::Callbacks& events = sdk::mediation::MediationSdk::Get().Events();
    return type == PublisherSignalType::Banner         ? events.Banner
           : type == PublisherSignalType::Interstitial ? events.Interstitial
                                                       : events.Rewarded;
}

} // namespace

// The type comes first because the stored keys and the choice of callbacks depend on it. The base
// Init is called by its qualified name: a plain Init() would reach the derived override, which
// calls InitFor again without end.
void BasePublisherSignal::InitFor(PublisherSignalType type) {
    SetSignalType(type);
    BasePublisherSignal::Init();
    sdk::mediation::FormatCallbacks& format = Format(type);
    // Every ad of the format counts, whatever its unit.
    if (type == PublisherSignalType::Banner)
        _subscriptions.push_back(format.Loaded.Add(
            [this](const std::string&, const sdk::mediation::AdInfo&) { SetSessionDepth(SessionDepth() + 1); }));
    // Banners raise the session depth on load, in the handler above, so the paid handler must not
    // count them a second time. The other two formats are counted when paid.
    const bool countsSession = type != PublisherSignalType::Banner;
    _subscriptions.push_back(
        format.RevenuePaid.Add([this, countsSession](const std::string&, const sdk::mediation::AdInfo& info) {
            OnPaid(info.revenue, countsSession);
        }));
    _subscriptions.push_back(
        format.Clicked.Add([this](const std::string&, const sdk::mediation::AdInfo&) { OnClicked(); }));
}

// Index 0 is the load id for a banner but the revenue id for the other formats, hence the running
// index. A subscription added to InitFor needs its removal at the matching place here. Clearing
// the list makes a second call harmless.
void BasePublisherSignal::Unsubscribe() {
    sdk::mediation::FormatCallbacks& format = Format(SignalType());
    // In subscription order: loaded (banner only), revenue, click.
    std::size_t i = 0;
    if (SignalType() == PublisherSignalType::Banner && i < _subscriptions.size())
        format.Loaded.Remove(_subscriptions[i++]);
    if (i < _subscriptions.size()) format.RevenuePaid.Remove(_subscriptions[i++]);
    if (i < _subscriptions.size()) format.Clicked.Remove(_subscriptions[i++]);
    _subscriptions.clear();
}

void BannerPublisherSignal::Init() {
    InitFor(PublisherSignalType::Banner);
}
void BannerPublisherSignal::Dispose() {
    Unsubscribe();
}
void InterstitialPublisherSignal::Init() {
    InitFor(PublisherSignalType::Interstitial);
}
void InterstitialPublisherSignal::Dispose() {
    Unsubscribe();
}
void RewardedPublisherSignal::Init() {
    InitFor(PublisherSignalType::Rewarded);
}
void RewardedPublisherSignal::Dispose() {
    Unsubscribe();
}

// ---- InmobiSignalsImpl -----------------------------------------------------------------------

void InmobiSignalsImpl::Init(bool hasConsent) {
    if (_inited) return;
    _hasConsent = hasConsent;
    _bannerSignal = std::make_unique<BannerPublisherSignal>();
    _interSignal = std::make_unique<InterstitialPublisherSignal>();
    _rewardedSignal = std::make_unique<RewardedPublisherSignal>();
    if (_signals.empty()) _signals = {_bannerSignal.get(), _interSignal.get(), _rewardedSignal.get()};
    // Runs after the constructors have restored the stored values, because it fills only what they
    // left at 0, and after _signals is filled, because it walks that list.
    Load();
    _consentChanged = env::ConsentChanged().Add([] { OnConsentChanged(); });
    _inited = true;
}

// Impression depth is seeded before the rate is tested: without impressions CTR() returns 0 and
// would hide a stored rate, which would then be overwritten by the SDK's.
void InmobiSignalsImpl::Load() {
    std::optional<sdk::identity::Signals> stored = sdk::identity::Sdks::InMobi().GetPublisherSignals();
    if (!stored || stored->empty()) return;
    for (IPublisherSignal* signal : _signals) {
        const std::string suffix = signals::GetSuffix(signal->SignalType());
        if (signal->ImpressionDepth() <= 0)
            if (auto it = stored->find("i_dep_" + suffix); it != stored->end())
                if (auto depth = ReadInt(it->second)) signal->SetImpressionDepth(std::max(0, *depth));
        if (signal->AverageClearingPrice() <= 0)
            if (auto it = stored->find("abp_5_" + suffix); it != stored->end())
                if (auto price = ReadDouble(it->second)) {
                    const double v = std::max(0.0, *price);
                    signal->SetAverageClearingPrice(v);
                    // SetAverageClearingPrice only writes the stored seed, so the queue is fed
                    // here too; otherwise the average would stay 0 until an impression with
                    // revenue.
                    signal->BidValues().Add(v);
                }
        if (signal->CTR() <= 0)
            if (auto it = stored->find("ctr_" + suffix); it != stored->end())
                if (auto ctr = ReadDouble(it->second)) signal->SetCTR(std::max(0.0, *ctr));
    }
}

// Only the flag changes. Nothing is put at once, and after a withdrawal the counters go on growing
// while Put returns early.
void InmobiSignalsImpl::OnConsentChanged() {
    _hasConsent = env::ConsentByVendorId(INMOBI_CONSENT_VENDOR_ID);
}

// Each signal unsubscribes before its deletion because the base destructor does not do it. The raw
// pointers in _signals are dropped before their owners, and the empty list lets a later Init fill
// it again.
void InmobiSignalsImpl::Dispose() {
    if (!_inited) return;
    if (!_consentChanged.IsEmpty()) env::ConsentChanged().Remove(_consentChanged);
    _consentChanged = engine::CallbackId();
    for (auto* signal : {_bannerSignal.get(), _interSignal.get(), _rewardedSignal.get()})
        if (signal) signal->Dispose();
    _signals.clear();
    _bannerSignal.reset();
    _interSignal.reset();
    _rewardedSignal.reset();
    _inited = false;
    _hasConsent = false;
}

// Null before Init, after Dispose and for None. The object stays owned by this class, so the
// pointer must not be kept past Dispose.
IPublisherSignal* InmobiSignalsImpl::Signal(PublisherSignalType type) {
    switch (type) {
    case PublisherSignalType::Banner:
        return _bannerSignal.get();
    case PublisherSignalType::Interstitial:
        return _interSignal.get();
    case PublisherSignalType::Rewarded:
        return _rewardedSignal.get();
    default:
        return nullptr;
    }
}

// ---- InmobiPublisherSignals -------------------------------------------------------------------

InmobiPublisherSignals::~InmobiPublisherSignals() {
    *_alive = false;
}

void InmobiPublisherSignals::StartService() {
    _inmobiSignalsEnabled = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>(REMOTE_INMOBI_SIGNALS, true);
    StartRoutine(Starting(_alive));
}

// Ends once the service is disposed.
engine::Routine InmobiPublisherSignals::Starting(std::shared_ptr<bool> alive) {
    // The routine holds its own share of the flag, so it can read the flag after a wait even if
    // the service is gone. That check has to come before a member is used again.
    while (!env::IsConsentSet() || !AdNetworksManager::IsInitialized()) {
        co_await engine::NextFrame();
        if (!*alive) co_return;
    }
    while (!sdk::identity::Sdks::InMobi().IsSdkInitialized()) {
        co_await engine::WaitSeconds(SDK_POLL_INTERVAL);
        if (!*alive) co_return;
    }
    // The queued call can run after the service has ended. It holds the flag weakly and calls Init
    // only if the flag still exists and is true.
    std::weak_ptr<bool> weak = alive;
    kit::MainThreadDispatcher::Enqueue([this, weak] {
        if (auto flag = weak.lock(); flag && *flag) Init();
    });
}

// With the remote switch off no signal is created or subscribed, and OnDispose then finds nothing
// to undo.
void InmobiPublisherSignals::Init() {
    if (!_inmobiSignalsEnabled || !_inmobiSignalsEnabled->Value()) return;
    InmobiSignalsImpl::Init(env::ConsentByVendorId(InmobiSignalsImpl::INMOBI_CONSENT_VENDOR_ID));
}

void InmobiPublisherSignals::OnDispose() {
    InmobiSignalsImpl::Dispose();
    *_alive = false;
}

} // namespace ads
