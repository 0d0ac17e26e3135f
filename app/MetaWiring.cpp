/*
 * Connects the coin booster to the ads stack and puts its icon on the game scene. The adapter
 * forwards the booster's requests to the ads facade and the early interstitial, and merges the
 * show and hide events of several ad kinds into one event each. It also remembers which ads token
 * belongs to which booster callback id. The scene part builds a canvas with the icon and a holder,
 * then fills the holder from the shared studio assets.
 */
#include "app/MetaWiring.h"

#include "ads/AdNetworksManager.h"
#include "ads/EarlyInters.h"
#include "ads/MaxAdsInterstitialAdUnit.h"
#include "ads/MaxAdsInterstitialMultiAdUnit.h"
#include "ads/MaxAdsRewardedAdUnitNew.h"
#include "engine/ui/Ui.h"
#include "game/session/GameFlow.h"
#include "platform/client/CoinBoosterButton.h"
#include "platform/client/MetaAds.h"
#include "sdk/mediation/Mediation.h"
#include "studio_sdk/assets/StudioAssets.h"

#include <map>

namespace app {
namespace {

// The ads stack as the booster needs it. The units' start-of-show events and the mediation SDK's
// hidden events are re-raised as the two events of the port.
class MetaAdsAdapter final : public platform::IMetaAds {
public:
    MetaAdsAdapter() {
        // These handlers capture this and are not removed again, so the adapter must live as long
        // as the event sources.
        auto started = [this] { _start.Raise(); };
        ads::MaxAdsInterstitialAdUnit::OnStartShowing.Add(started);
        ads::MaxAdsInterstitialMultiAdUnit::OnStartShowing.Add(started);
        ads::MaxAdsRewardedAdUnitNew::OnStartShowing.Add(started);
        auto& events = sdk::mediation::MediationSdk::Get().Events();
        events.Interstitial.Hidden.Add([this](const std::string&, const sdk::mediation::AdInfo&) { _hidden.Raise(); });
        events.Rewarded.Hidden.Add([this](const std::string&, const sdk::mediation::AdInfo&) { _hidden.Raise(); });
    }
    bool RewardedVideoLoaded() override { return ads::AdNetworksManager::RewardedVideoLoaded(); }
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& placement) override {
        ads::AdNetworksManager::ShowRewardedVideo(std::move(onRewardVideoWatched), "", false, placement);
    }
    void AddAdsAllowChecker(std::function<bool()> condition, engine::CallbackId id) override {
        // The facade identifies a checker by its own integer token and the booster by a callback
        // id, so the pair is kept for the removal.
        _adsTokens.emplace_back(id, ads::AdNetworksManager::AddAdsAllowChecker(std::move(condition)));
    }
    void RemoveAdsAllowChecker(engine::CallbackId id) override {
        // Removes each entry stored under the id, so a checker added twice goes with one call. The
        // predicate runs once per entry, so each token is handed back once.
        std::erase_if(_adsTokens, [&](const auto& entry) {
            if (!(entry.first == id)) return false;
            ads::AdNetworksManager::RemoveAdsAllowChecker(entry.second);
            return true;
        });
    }
    bool HasEarlyInters() override { return ads::EarlyInters::Instance() != nullptr; }
    void AddEarlyAllowChecker(std::function<bool()> condition, engine::CallbackId id) override {
        // Without an early interstitial the condition is dropped and no token is stored; it is not
        // added later if one appears.
        if (ads::EarlyInters* early = ads::EarlyInters::Instance())
            _earlyTokens.emplace_back(id, early->AddAdsAllowChecker(std::move(condition)));
    }
    void RemoveEarlyAllowChecker(engine::CallbackId id) override {
        ads::EarlyInters* early = ads::EarlyInters::Instance();
        std::erase_if(_earlyTokens, [&](const auto& entry) {
            if (!(entry.first == id)) return false;
            // The stored pair is erased even when the early interstitial is gone, so no stale
            // token stays behind.
            if (early) early->RemoveAdsAllowChecker(entry.second);
            return true;
        });
    }
    void SetEarlyTimerPaused(bool paused) override {
        if (ads::EarlyInters* early = ads::EarlyInters::Instance()) early->TimerPaused = paused;
    }
    engine::Event<>& OnStartShowing() override { return _start; }
    engine::Event<>& OnAdHidden() override { return _hidden; }

private:
    engine::Event<> _start{"Meta.OnStartShowing"}, _hidden{"Meta.OnAdHidden"};
    std::vector<std::pair<engine::CallbackId, int>> _adsTokens, _earlyTokens;
};

} // namespace

void WireMetaAds() {
    // Built on the first call only, so calling this again does not subscribe the handlers a second
    // time.
    static MetaAdsAdapter adapter;
    platform::MetaAds::Set(&adapter);
}

void AddBoosterToStage(engine::Engine& engine) {
    engine::GameObject* root = engine.CreateObject("BoosterLayer");
    auto& safeArea = engine::RectTransform::Ensure(*root);
    root->AddComponent<engine::Canvas>()->sortingOrder = 50;
    root->AddComponent<engine::CanvasScaler>();
    platform::CoinBoosterButton* icon = platform::BuildCoinBoosterButton(engine, safeArea);
    auto* holder = root->AddComponent<platform::TavrixBoosterHolder>();
    holder->coinBoosterButtons.push_back(icon);
    holder->gameStarted = norrel::StudioAssets::Shared().FindEvent("gameStarted");
    holder->minGamesToPlayUnlock = norrel::StudioAssets::Shared().FindVariable<int>("minGamesToPlayUnlock");
    holder->minGamesToAutoOpenPopup = norrel::StudioAssets::Shared().FindVariable<int>("minGamesToAutoOpenPopup");
    // The flow is looked up at each call and may be absent, which reads as not in a game. The
    // engine is captured by reference and must outlive the holder.
    holder->isGameState = [&engine] {
        const auto* flow = engine.FindObjectOfType<session::GameFlowDispatcher>();
        return flow && flow->State() == session::TX_SolitaireState::Game;
    };
    // Subscribed once the event is known (the component was enabled before the field was set).
    holder->SetEnabled(false);
    holder->SetEnabled(true);
}

} // namespace app
