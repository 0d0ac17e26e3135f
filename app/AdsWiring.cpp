#include "app/AdsWiring.h"

#include <optional>
#include <ostream>

#include "ads/AdNetworksManager.h"
#include "ads/AppOpenAdsController.h"
#include "ads/EarlyInters.h"
#include "ads/MaxAdsBannerUnit.h"
#include "engine/core/Paths.h"
#include "kit/utils/SafeAreaAdjust.h"
#include "sdk/appopen/Placeholder.h"
#include "sdk/mediation/Placeholder.h"
#include "sdk/mediation/StandIn.h"
#include "studio_sdk/services/StudioServices.h"

namespace app {

namespace {

// The app-open ads as the first loader and the studio's loader read them.
class AppOpenAds final : public norrel::IAppOpenAds {
public:
    // The service may not exist yet when this is asked; the ads then count as disabled.
    bool Enabled() const override {
        ads::AppOpenAdsController* ads = ads::AppOpenAdsController::Instance();
        return ads && ads->Enabled();
    }
    bool IsWaitingColdStart() const override { return ads::AppOpenAdsController::WaitingColdStart(); }
    bool IsShowing() const override {
        const ads::AppOpenAdsController* ads = ads::AppOpenAdsController::Instance();
        return ads && ads->IsShowing();
    }
};

// The mediation SDK's impression callbacks as the studio's analytics backends read them.
class AdImpressions final : public norrel::IAdImpressionEvents {
public:
    void AddAdDisplayed(std::function<void(const norrel::AdInfo&)> handler) override {
        auto& events = sdk::mediation::MediationSdk::Get().Events();
        // Banners are left out of the displayed events but included in the paid revenue below.
        // Each format gets its own wrapper around a copy of the handler.
        for (auto* format : {&events.Interstitial, &events.Rewarded}) format->Displayed.Add(Forward(handler));
    }
    void AddRevenuePaid(std::function<void(const norrel::AdInfo&)> handler) override {
        auto& events = sdk::mediation::MediationSdk::Get().Events();
        for (auto* format : {&events.Banner, &events.Rewarded, &events.Interstitial})
            format->RevenuePaid.Add(Forward(handler));
    }

private:
    static std::function<void(const std::string&, const sdk::mediation::AdInfo&)>
    Forward(std::function<void(const norrel::AdInfo&)> handler) {
        // The first argument is dropped because the unit's id is taken from the ad info. The
        // handler is tested because calling an empty std::function throws.
        return [handler = std::move(handler)](const std::string&, const sdk::mediation::AdInfo& ad) {
            if (handler)
                handler(norrel::AdInfo{ad.adUnitIdentifier, ad.adFormat, ad.placement, ad.networkName, ad.revenue});
        };
    }
};

// The ads facade as the studio's cheat panel reports it: the units' ids, the consent the mediation SDK
// was given and the impression counters.
class AdsFacadeReport final : public norrel::IAdsFacade {
public:
    norrel::AdsReport Report() const override {
        norrel::AdsReport report;
        // A missing unit leaves its id in the report at the default.
        if (auto* unit = ads::AdNetworksManager::Rewarded()) report.rewardedUnitId = unit->Identifier();
        if (auto* unit = ads::AdNetworksManager::Interstitial()) report.interstitialUnitId = unit->Identifier();
        if (auto* unit = ads::AdNetworksManager::Banner()) report.bannerUnitId = unit->Identifier();
        if (auto* standIn = dynamic_cast<const sdk::mediation::StandIn*>(&sdk::mediation::MediationSdk::Get())) {
            const std::optional<bool> consent = standIn->HasUserConsent();
            const std::optional<bool> doNotSell = standIn->DoNotSell();
            // Two fields keep "never told" apart from "refused": no value gives false and false,
            // while a refusal gives true here and false in hasUserConsent.
            report.hasUserConsentSet = consent.has_value();
            report.hasUserConsent = consent.value_or(false);
            report.doNotSellSet = doNotSell.has_value();
            report.doNotSell = doNotSell.value_or(false);
        }
        report.statsReport = ads::AdNetworksManager::StatsReport();
        return report;
    }
};

} // namespace

void InstallAdSdks(bool headless, std::ostream& err) {
    std::string error;
    sdk::mediation::StandInSettings settings =
        sdk::mediation::LoadStandInSettings(engine::Paths::DataDir() / "mediation.json", &error);
    // A settings file that can't be used is reported but doesn't stop the start-up; the settings
    // returned by the loader are still installed.
    if (!error.empty()) err << "klondike: " << error << " (mediation.json ignored)\n";
    // Set after loading, so a headless run overrides whatever the file says.
    if (headless) settings.closeWhenCountdownEnds = true;
    sdk::mediation::MediationSdk::Install(std::make_unique<sdk::mediation::StandIn>(std::move(settings)));
    // The screens keep the banner's strip free once the banner exists.
    kit::SafeAreaAdjust::SetBannerHeightSource([] {
        // Exists() is asked before instance(), so the overlay is reached only once there is one.
        // Until it is built the height is 0 and the screens reserve no strip.
        return ads::BannerOverlay::Exists() && ads::BannerOverlay::instance().IsBuilt()
                   ? ads::BannerOverlay::BannerHeight()
                   : 0.0f;
    });

    sdk::appopen::StandInSettings appOpen;
    appOpen.closeWhenCountdownEnds = headless;
    sdk::appopen::MobileAds::Install(std::make_unique<sdk::appopen::StandIn>(std::move(appOpen)));
    // StudioServices is given plain pointers, so the adapters are static and stay valid after this
    // function returns.
    static AppOpenAds appOpenAds;
    norrel::StudioServices::SetAppOpenAds(&appOpenAds);
    static AdImpressions adImpressions;
    norrel::StudioServices::SetAdImpressions(&adImpressions);
    static AdsFacadeReport adsFacade;
    norrel::StudioServices::SetAdsFacade(&adsFacade);
}

AdsPresenter::AdsPresenter(engine::Engine& engine) {
    if (auto* standIn = dynamic_cast<sdk::mediation::StandIn*>(&sdk::mediation::MediationSdk::Get()))
        _presenter = std::make_unique<sdk::mediation::WindowPresenter>(engine, *standIn);
    if (auto* standIn = dynamic_cast<sdk::appopen::StandIn*>(&sdk::appopen::MobileAds::Get()))
        _appOpenPresenter = std::make_unique<sdk::appopen::WindowPresenter>(engine, *standIn);
}

// Defaulted here rather than in the header, where the presenters are only declared: unique_ptr
// needs the complete types to delete them.
AdsPresenter::~AdsPresenter() = default;

void FacadeAds::ShowInterstitialStandard() {
    ads::AdNetworksManager::ShowInterstitialStandard();
}
void FacadeAds::ShowInterstitialMidgame() {
    ads::AdNetworksManager::ShowInterstitialMidgame();
}

bool FacadeAds::IsEarlyInterShowedAlready() const {
    // Without the service there is no early interstitial to wait for.
    const ads::EarlyInters* early = ads::EarlyInters::Instance();
    // Answering true without the service keeps a caller from waiting for an ad that can't come.
    return !early || early->isInterShowedAlready;
}

void FacadeAds::ShowEarlyInter() {
    // Without the service the request is dropped, in line with the answer above.
    if (ads::EarlyInters* early = ads::EarlyInters::Instance()) early->ShowInter();
}

} // namespace app
