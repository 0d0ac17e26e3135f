/*
 * Runs an interstitial over several ids as if they were one. The rotator does the loading and
 * showing and reports load results and display failures, while displayed, clicked and hidden come
 * straight from the SDK and are filtered by the rotator's ids. Both sources drive the single
 * status that the base class's gates and delayed check use.
 */
#include "ads/MaxAdsInterstitialMultiAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/IosCompabilityController.h"

namespace ads {

using sdk::mediation::MediationSdk;

MaxAdsInterstitialMultiAdUnit::MaxAdsInterstitialMultiAdUnit(SettingInterstitial settings, AdUnitServices services)
    : InterstitialUnitBase(std::move(settings), std::move(services)) {}

// Dispose has to run here, while the rotator still exists, because the SDK handlers ask it about
// ids. The base destructor then finds nothing left to remove.
MaxAdsInterstitialMultiAdUnit::~MaxAdsInterstitialMultiAdUnit() {
    Dispose();
}

void MaxAdsInterstitialMultiAdUnit::Initialize() {
    AdUnit::Initialize();
    timeFail = 0;
    // Runs before the ids are read for the rotator, which receives just the valid ones. The
    // rotator in turn must exist before the subscriptions, whose handlers filter through it.
    _settings.CheckIdentifiersAndSet();
    rotator =
        std::make_unique<AdRotator>(AdUnitSettingBase::GetValidIds(_settings.Identifiers()), AdUnitType::interstitial);
    Log("Init interstitial");
    Log("Subscribe events");
    auto& events = MediationSdk::Get().Events().Interstitial;
    auto displayed = events.Displayed.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        // False leaves the next load to the hidden event, so displaying an ad does not itself
        // restart the chain.
        if (IsThisAdUnit(id)) OnDisplayed(false);
    });
    auto clicked = events.Clicked.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsThisAdUnit(id)) return;
        counterClick.Add();
        Log("event: Clicked");
    });
    auto hidden = events.Hidden.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsThisAdUnit(id)) return;
        Log("event: HIDDEN ADS AT ");
        status = AdStatus::NOT_LOADED;
        Load();
        kit::IosCompabilityController::StartAudio();
    });
    _unsubscribe = {[displayed] { MediationSdk::Get().Events().Interstitial.Displayed.Remove(displayed); },
                    [clicked] { MediationSdk::Get().Events().Interstitial.Clicked.Remove(clicked); },
                    [hidden] { MediationSdk::Get().Events().Interstitial.Hidden.Remove(hidden); }};
    Subscribe();
    _rotatorIds = {rotator->OnAdLoadedEvent.Add([this] {
                       Log("event: Inter loaded");
                       _retry.Reset();
                       status = AdStatus::LOADED;
                   }),
                   rotator->OnAdLoadFailedEvent.Add([this] {
                       Log("event: Load failed");
                       status = AdStatus::NOT_LOADED;
                       // A failed load is retried after a delay, whereas a failed display below
                       // loads again at once.
                       ReloadAfterFailure();
                   }),
                   rotator->OnAdDisplayFailedEvent.Add([this] {
                       Log("event: Failed to display!");
                       kit::IosCompabilityController::StartAudio();
                       status = AdStatus::NOT_LOADED;
                       Load();
                   })};
    status = AdStatus::NOT_LOADED;
    Load();
}

void MaxAdsInterstitialMultiAdUnit::ReloadAfterFailure() {
    // The chain starts again from its head.
    LoadAgainLater([this] { Load(); });
}

// Without a rotator, that is before Initialize, the call is ignored. The status test keeps a
// resume or a late retry from restarting a chain that is already loading or loaded.
void MaxAdsInterstitialMultiAdUnit::Load() {
    Log("Load");
    if (status != AdStatus::NOT_LOADED || !rotator) return;
    status = AdStatus::LOADING;
    rotator->Load();
}

// Asks the rotator instead of the status, and unlike the single unit leaves the status alone.
bool MaxAdsInterstitialMultiAdUnit::IsLoaded() {
    return rotator && rotator->IsLoaded();
}

// Leaves out whether an ad is loaded, in line with GatesNeedSdkReady being false. A caller that
// needs to know must ask IsLoaded as well.
bool MaxAdsInterstitialMultiAdUnit::IsReady(const std::string& name) {
    return IsAllowedByDailyCap() && IsAllowedByIntervals(name) && AdNetworksManager::IsAdsAllowed();
}

bool MaxAdsInterstitialMultiAdUnit::IsThisAdUnit(const std::string& adUnitId) const {
    return rotator && rotator->IsThisAdUnit(adUnitId);
}

void MaxAdsInterstitialMultiAdUnit::ShowNow(const std::string& placement) {
    rotator->Show(placement);
}

// The rotator is kept, so its events are emptied to stop it calling into this unit. Clear drops
// every listener, including those added from outside through Rotator().
void MaxAdsInterstitialMultiAdUnit::Dispose() {
    Unsubscribe();
    if (rotator) {
        rotator->OnAdLoadedEvent.Clear();
        rotator->OnAdLoadFailedEvent.Clear();
        rotator->OnAdDisplayFailedEvent.Clear();
    }
}

} // namespace ads
