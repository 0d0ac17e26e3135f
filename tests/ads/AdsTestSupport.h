#pragma once

// A fresh ad stack per test: a new engine and kit spine, a fresh preferences store, the mediation,
// pre-bid and Facebook stand-ins installed and scripted, and a wall clock that moves with the
// engine's real time, so every timer of the ad stack is stepped by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "ads/AdNetworksManager.h"
#include "ads/AdRotator.h"
#include "ads/AdsEnvironment.h"
#include "ads/AdsUtils.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/MaxAdsBannerUnit.h"
#include "ads/ShowGates.h"
#include "engine/core/Engine.h"
#include "engine/device/NativeDialogs.h"
#include "engine/device/WallClock.h"
#include "engine/net/Reachability.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/AppInit.h"
#include "kit/startup/EngineEventHub.h"
#include "kit/startup/MainThreadDispatcher.h"
#include "sdk/facebook/Facebook.h"
#include "sdk/mediation/StandIn.h"
#include "sdk/prebid/StandIn.h"
#include "tests/kit/KitTestSupport.h"

namespace adstest {

// The wall time that matches an engine real time of 0; after 20 s of stepping the clock reads
// 12:00:20.
inline const engine::WallClock::TimePoint kStart =
    engine::WallClock::FromUtc(engine::LocalDateTime{2026, 6, 15, 12, 0, 0});

class AdsTest : public ::testing::Test {
protected:
    // The text is served as the "Configs" resource, so a derived fixture can pass other JSON to
    // test other settings.
    explicit AdsTest(const std::string& configs = R"({"configScriptable":{}})") {
        Clean();
        kittest::FreshStore();
        // A zero offset makes local time equal UTC, so day and hour checks do not depend on the
        // machine's zone.
        engine::WallClock::SetZoneOffset(std::chrono::minutes(0));
        engine::WallClock::SetFixedNow(kStart);
        engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", configs);
        kit::EngineEventHub::CheckInstance();
        // The clock is set before the queue is drained, so queued work sees this frame's time. It
        // is computed from kStart each time, not accumulated.
        _hook = engine->AddHook(engine::FramePhase::Input, [this] {
            engine::WallClock::SetFixedNow(kStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                        std::chrono::duration<double>(engine->RealTime())));
            kit::MainThreadDispatcher::Drain();
        });
        sdk::mediation::StandInSettings settings;
        settings.initDelaySeconds = 0.1;
        settings.latencySeconds = 0.5;
        // Tests rely on this length: the countdown opens at 5 and reads 2 three seconds later.
        settings.adSeconds = 5;
        auto mediation = std::make_unique<sdk::mediation::StandIn>(settings);
        // The raw pointer is taken before the move hands over ownership. Like bids and fb, it must
        // not be used once another implementation is installed.
        max = mediation.get();
        sdk::mediation::MediationSdk::Install(std::move(mediation));
        auto prebid = std::make_unique<sdk::prebid::StandIn>();
        bids = prebid.get();
        sdk::prebid::PrebidSdk::Install(std::move(prebid));
        auto facebook = std::make_unique<sdk::facebook::StandIn>();
        fb = facebook.get();
        sdk::facebook::FacebookSdk::Install(std::move(facebook));
    }
    ~AdsTest() override {
        Clean();
        // The hook captures this and reads the engine, so it is removed while both still exist.
        engine->RemoveHook(engine::FramePhase::Input, _hook);
        engine.reset();
        sdk::mediation::MediationSdk::Install(nullptr);
        sdk::prebid::PrebidSdk::Install(nullptr);
        sdk::facebook::FacebookSdk::Install(nullptr);
        engine::WallClock::SetFixedNow(std::nullopt);
        engine::WallClock::SetZoneOffset(std::nullopt);
    }
    // Touches only static state, so it can run before the engine exists. Any new static state in
    // the ad stack needs a reset here, or it carries over into the next test.
    static void Clean() {
        kit::AppInit::Reset();
        ads::LoadingScreenPopup::ResetInstance();
        ads::BannerOverlay::ResetInstance();
        kit::EngineEventHub::ResetStatics();
        kit::ConfigScriptable::ResetLoadedConfig();
        ads::AdNetworksManager::ResetStatics();
        ads::AdsIntervals::Reset();
        ads::AdsUtils::Reset();
        ads::AdsCounter::ResetStatics();
        ads::AdLoader::ResetStatics();
        ads::IntervalsSettings::isShowedOnce = false;
        ads::AdsEnvironment::Install({});
        ads::env::Reset();
        engine::NativeDialogs::Reset();
    }

    // Steps the engine (and the wall clock with it) for `seconds` in frames of `dt`.
    void Run(double seconds, double dt = 0.05) {
        // The margin absorbs rounding in the sum: ten additions of 0.1 end just below 1, and
        // without it Run(1, 0.1) would take an eleventh step. A part frame counts as a whole one,
        // so Run(0.12) takes three steps of 0.05.
        for (double t = 0; t < seconds - 1e-9; t += dt) engine->Step(dt);
    }
    void Frames(int count, double dt = 0.05) {
        for (int i = 0; i < count; ++i) engine->Step(dt);
    }
    template <typename Pred>
    bool RunUntil(Pred pred, double limit = 30, double dt = 0.05) {
        for (double t = 0; t < limit; t += dt) {
            if (pred()) return true;
            engine->Step(dt);
        }
        // Checks once more, so a condition met by the last step still counts.
        return pred();
    }

    // Creates the facade (its start hook runs on the next frame) and initialises it.
    void StartAds(const ads::AdNetworksSettings& settings, bool consent = true) {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(ads::AdNetworksManager::InitializeService());
        Frames(1);
        ads::AdNetworksManager::Initialize(settings, consent);
        ASSERT_TRUE(RunUntil([] { return ads::AdNetworksManager::IsInitialized(); }, 5));
    }

    static ads::AdNetworksSettings Ids(std::string banner, std::vector<std::string> inters, std::string rewarded) {
        ads::AdNetworksSettings settings;
        settings.banner.SetIdetifier(banner);
        // The last id doubles as the single one: {"H", "N"} gives "N", and an empty list gives an
        // empty string.
        settings.interstitial.SetIdetifiers(inters, inters.empty() ? std::string() : inters.back());
        settings.rewarded.SetIdetifier(rewarded);
        // Without a delay between ads, a test can show an interstitial without first stepping
        // through the preset's interval.
        settings.interstitial.main.intervals.intervals.delayBetweenAds = 0;
        return settings;
    }

public:
    std::unique_ptr<engine::Engine> engine;
    sdk::mediation::StandIn* max = nullptr;
    sdk::prebid::StandIn* bids = nullptr;
    sdk::facebook::StandIn* fb = nullptr;

private:
    engine::CallbackId _hook;
};

} // namespace adstest
