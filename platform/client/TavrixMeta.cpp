/*
 * Runs the coin booster offer and its popups, and holds back interstitial ads while an offer is
 * open. A configuration routine waits for the player's status, asks the booster handler for its
 * configuration and then registers the ad conditions. A request to show the offer is put off until
 * the handler is ready, turned into a confirmation if a booster is running, or opened with the
 * early ad timer paused. Tick notices an expired booster, clears it and starts the configuration
 * again.
 */
#include "platform/client/TavrixMeta.h"

#include "kit/remote/FirebaseLogger.h"
#include "platform/client/MetaAds.h"
#include "platform/client/TavrixApi.h"

namespace platform {
namespace {

// Both checker lists use this one id, and OnDispose needs the same id to take the conditions off
// again.
const engine::CallbackId& IntersGrantedId() {
    static const engine::CallbackId id = engine::CallbackId::Unique();
    return id;
}

} // namespace

// --- container ----------------------------------------------------------------------------------

engine::RectTransform* TavrixMetaContainer::OriginToSpawn() {
    SetRenderMode(_useWorldCamera);
    return originToSpawn;
}

void TavrixMetaContainer::SetRenderMode(bool useWorldCamera) {
    _useWorldCamera = useWorldCamera;
    // One overlay canvas draws the popups either way on the desktop; the flag is kept for callers.
    if (canvas) canvas->sortingOrder = 32767;
}

// --- service ------------------------------------------------------------------------------------

void TavrixMeta::Log(const std::string& message) {
    engine::Log::Info("[TavrixMeta] " + message);
}

void TavrixMeta::Setup() {
    if (engine::Engine* engine = engine::Engine::Current()) RegisterMetaTemplates(*engine);
    _metaContainer = TavrixMetaContainer::Load(true);
}

void TavrixMeta::StartService() {
    // Called for its side effect: the popup is loaded now, so the later Open finds it in the
    // cached field.
    NotificationsPopup();
    // Rejecting the offer ends the pause that ShowBoosterPopup began. The handler captures this
    // object, so OnDispose has to remove it.
    _rejectedId = platform::CoinBoosterPopup::OnBoosterRejected.Add([this] { ResumeEarlyTimer(); });
    StartCoinBoosterFlow();
}

void TavrixMeta::OnDispose() {
    if (!_rejectedId.IsEmpty()) platform::CoinBoosterPopup::OnBoosterRejected.Remove(_rejectedId);
    if (IMetaAds* ads = MetaAds::Get()) {
        if (_adsConditionAdded) ads->RemoveAdsAllowChecker(IntersGrantedId());
        if (_earlyConditionAdded) ads->RemoveEarlyAllowChecker(IntersGrantedId());
    }
    _adsConditionAdded = _earlyConditionAdded = false;
    _coinBoosterHandler.Dispose();
}

void TavrixMeta::SetWorldCameraMode(bool value) {
    _useWorldCamera = value;
    if (_metaContainer) _metaContainer->SetRenderMode(value);
}

// Loads a popup once and caches it in the given field. A failed load leaves the field null, so the
// next call tries again; callers must check for null.
template <typename T>
T* TavrixMeta::LoadPopup(T*& field) {
    if (field) return field;
    field = T::Load(true);
    if (field && _metaContainer && _metaContainer->OriginToSpawn())
        engine::RectTransform::Ensure(field->GetGameObject()).SetParent(_metaContainer->OriginToSpawn(), false);
    return field;
}

platform::CoinBoosterPopup* TavrixMeta::CoinBoosterPopup() {
    return LoadPopup(_coinBooster);
}
platform::CoinBoosterConfirmationPopup* TavrixMeta::CoinBoosterConfirmationPopup() {
    return LoadPopup(_coinBoosterConfirmation);
}
platform::NotificationsPopup* TavrixMeta::NotificationsPopup() {
    return LoadPopup(_notificationsPopup);
}

// A booster that is still held but past its expiry counts as not running, even before Tick clears
// it.
bool TavrixMeta::IsBoosterRunning() const {
    const auto& data = _coinBoosterHandler.BoosterData();
    return data && !data->IsExpired(MetaNow());
}

// The ads call this as a condition: either popup being active is enough to refuse an interstitial.
bool TavrixMeta::IsIntersGranted() {
    return !platform::CoinBoosterPopup::IsActive && !platform::CoinBoosterConfirmationPopup::IsActive;
}

void TavrixMeta::SendBoosterAnalyticsEvent() {
    TavrixMeta* meta = Instance();
    kit::FirebaseLogger::SubmitCustomStats({{"parameters", meta ? meta->_coinBoosterHandler.Parameters() : ""}},
                                           "Booster_Clicked");
}

// Can be called repeatedly: it does nothing while a booster is held or an earlier configuration
// routine is still running.
void TavrixMeta::StartCoinBoosterFlow() {
    if (_coinBoosterHandler.HasBooster()) return;
    if (_configRoutine && engine::Engine::Current() && engine::Engine::Current()->IsRoutineRunning(_configRoutine))
        return;
    _configRoutine = StartRoutine(ConfigurationRoutine());
}

engine::Routine TavrixMeta::ConfigurationRoutine() {
    while (!TavrixApi::Instance()) co_await engine::WaitSeconds(0.1);
    while (!TavrixApi::Instance()->GetStatusResponse()) co_await engine::WaitSeconds(0.1);
    // Asked for after the status reply has arrived, since the loops above hold the routine until
    // then.
    _coinBoosterHandler.GetConfig();
    co_await engine::WaitUntil([this] { return _coinBoosterHandler.IsReady(); });
    // The conditions go on the lists once for the run, not again after every expiry.
    while (!MetaAds::Get()) co_await engine::WaitSeconds(0.1);
    if (!_adsConditionAdded) {
        MetaAds::Get()->AddAdsAllowChecker(&TavrixMeta::IsIntersGranted, IntersGrantedId());
        _adsConditionAdded = true;
    }
    while (!MetaAds::Get()->HasEarlyInters()) co_await engine::WaitSeconds(0.1);
    if (!_earlyConditionAdded) {
        MetaAds::Get()->AddEarlyAllowChecker(&TavrixMeta::IsIntersGranted, IntersGrantedId());
        _earlyConditionAdded = true;
    }
}

engine::Routine TavrixMeta::ShowWhenOn() {
    co_await engine::WaitUntil([this] { return _coinBoosterHandler.IsOn(); });
    co_await engine::WaitSeconds(1);
    // Cleared before the call because ShowBoosterPopup starts a new wait only when this field is
    // empty; left set, it would block one if the handler were not ready.
    _pendingShow = {};
    ShowBoosterPopup();
}

void TavrixMeta::ShowBoosterPopup() {
    if (!_coinBoosterHandler.IsReady()) {
        // One pending wait however often the offer is asked for meanwhile.
        if (!_pendingShow) _pendingShow = StartRoutine(ShowWhenOn());
        return;
    }
    if (IsBoosterRunning()) {
        ShowConfirmationPopup();
        return;
    }
    IMetaAds* ads = MetaAds::Get();
    // Paused before the popup is loaded, so the early timer does not run while the offer comes up.
    if (ads) ads->SetEarlyTimerPaused(true);
    platform::CoinBoosterPopup* popup = CoinBoosterPopup();
    // An offer that refuses to show gives the timer back at once.
    if (!popup || !popup->Show()) ResumeEarlyTimer();
}

void TavrixMeta::ResumeEarlyTimer() {
    if (IMetaAds* ads = MetaAds::Get()) ads->SetEarlyTimerPaused(false);
}

void TavrixMeta::ShowConfirmationPopup() {
    platform::CoinBoosterConfirmationPopup* popup = CoinBoosterConfirmationPopup();
    if (!popup) return;
    // The callback releases the early timer, which the offer may have left paused.
    popup->Show(
        [] {
            if (IMetaAds* ads = MetaAds::Get()) ads->SetEarlyTimerPaused(false);
        },
        kConfirmationSeconds);
}

void TavrixMeta::Tick() {
    const auto& data = _coinBoosterHandler.BoosterData();
    // While the handler is paused for ads an expired booster is left alone, and is dealt with on a
    // later tick.
    if (!data || _coinBoosterHandler.IsPausedForAds() || !data->IsExpired(MetaNow())) return;
    // The reset must come first, because StartCoinBoosterFlow returns at once while a booster is
    // held. The data reference above should not be read after it.
    _coinBoosterHandler.ResetBoosterData();
    StartCoinBoosterFlow();
    kit::Coroutines::ActionDelayed(
        [this] {
            if (platform::NotificationsPopup* popup = NotificationsPopup()) popup->Open();
        },
        0.5);
}

} // namespace platform
