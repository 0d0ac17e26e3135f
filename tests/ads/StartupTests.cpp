/*
 * Walks the ads start-up through its gates against an in-process sandbox server, with each gate a
 * plain value that the test changes between frames. The StartupTest fixture installs the gates as
 * the ads environment, points the URLs at the sandbox and seeds recognisable ids in the settings
 * record, so the services must be created after it. The first tests follow the chain's step
 * number, a table checks which source the unit ids come from, and the rest watch the mediation
 * fake for early and resume interstitials. Replies need both real time and engine frames, so waits
 * on the network go through NetUntil.
 */
#include "tests/ads/AdsTestSupport.h"

#include "ads/EarlyInters.h"
#include "ads/RemoteAdUnitsInitializer.h"
#include "ads/ServicesInitializer.h"
#include "engine/net/SharedHttpClient.h"
#include "kit/net/UrlBuilder.h"
#include "tests/engine/net/TestServers.h"
#include "tests/kit/RemoteConfigRun.h"
#include "tests/support/SandboxHarness.h"

namespace {

using namespace ads;
using adstest::AdsTest;

// The gates and the platform as the chain sees them, switched by the test.
struct Gates {
    // A gate is open when its flag is true, except appOpenWaiting, which holds the chain while
    // true. consent says that an answer exists; consentAds is the answer itself.
    bool region = false, consent = false, consentAds = true, vpn = false, appOpenWaiting = true;
    bool platform = false, ids = false;
    // Empty until the platform has reported. The chain's spend step waits for it even after the
    // remote configuration has arrived.
    std::optional<StatusSummary> summary;
    int askConsent = 0;
    engine::Event<> consentChanged;

    // The lambdas capture this and read the flags when they are called, so a test can flip a flag
    // after Install without installing again. For the same reason the Gates object must neither
    // move nor die while a service can still call the environment.
    void Install() {
        AdsEnvironment environment;
        environment.isRegionKnown = [this] { return region; };
        environment.askConsent = [this] { ++askConsent; };
        environment.isConsentSet = [this] { return consent; };
        environment.isConsentAds = [this] { return consentAds; };
        // A fixed answer that ignores the consent flag: "Facebook" is consented from the first
        // frame, and other names are refused.
        environment.consentByName = [](const std::string& name) { return name == "Facebook"; };
        environment.consentParams = [this] {
            return consent ? kit::UrlParams{{"c_adv", consentAds ? "true" : "false"}} : kit::UrlParams{};
        };
        environment.consentChanged = &consentChanged;
        environment.isVpnTestPassed = [this] { return vpn; };
        environment.isAppOpenWaitingColdStart = [this] { return appOpenWaiting; };
        environment.isPlatformClientCreated = [this] { return platform; };
        environment.statusSummary = [this] { return summary; };
        environment.areIdGettersDone = [this] { return ids; };
        environment.userId = [] { return std::string("player-1"); };
        // The caller picks the parameter name for the player id. With the key "uid" the list would
        // be googleAdId=gaid, uid=player-1 and an idfv with an empty value.
        environment.identifierParams = [](const std::string& key) {
            return kit::UrlParams{{"googleAdId", "gaid"}, {key, "player-1"}, {"idfv", ""}};
        };
        AdsEnvironment::Install(environment);
    }
};

class StartupTest : public AdsTest {
protected:
    // The base takes the configs first and the body then writes over them, so the sandbox host and
    // the record's ids win over whatever the JSON holds.
    explicit StartupTest(const std::string& configs = R"({"configScriptable":{}})")
        : AdsTest(configs), server(Server()) {
        // The sandbox is shared by the whole run, so faults added by an earlier test would
        // otherwise still be in force here.
        server->GetFaults().Clear();
        gates.Install();
        kit::UrlBuilder::SetApiBaseUrlDefault(server.BaseUrl());
        kit::ConfigScriptable::Get<RemoteAdUnitsSettings>().publicConfigHost = server.BaseUrl();
        // These ids differ from the "sandbox-..." ones that the server sends, so an assertion on
        // an id also tells which source it came from.
        AdnetworksSettings::i().settings = Ids("recB", {"recI"}, "recR");
    }
    // The services go before the gates they are subscribed to.
    ~StartupTest() override { Clean(); }
    // Steps while real replies can arrive from the sandbox.
    template <typename Pred>
    bool NetUntil(Pred pred) {
        // Each poll also moves the engine clock by 0.02 s, so engine timers go on during a network
        // wait: 100 polls are worth 2 s to them.
        return nettest::SpinUntil([&] {
            engine->Step(0.02);
            return pred();
        });
    }
    void Step(int frames = 3) { Frames(frames, 0.02); }

    // One sandbox for the whole run: the kit keeps the first base URL it was given.
    static sandboxtest::InProcessSandbox& Server() {
        // The pointer is not deleted, so the sandbox outlives each fixture that holds a reference
        // to it.
        static sandboxtest::InProcessSandbox* server = new sandboxtest::InProcessSandbox();
        return *server;
    }
    sandboxtest::InProcessSandbox& server;
    // Dereferences the engine, which the AdsTest base must have set up before the members are
    // built.
    engine::SharedHttpClient http{*engine};
    Gates gates;
};

TEST_F(StartupTest, TheChainWaitsForEachGateInOrderThenInitialisesTheAds) {
    // The values reach the services at FetchNow and not before, which lets the test see the chain
    // held at step 5 without them.
    kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / "remote",
                                    R"({"liftoff_fpd_sharing_enabled": true})");
    ASSERT_TRUE(ServicesInitializer::InitializeService());
    ASSERT_TRUE(AdNetworksManager::InitializeService());
    auto& chain = *ServicesInitializer::Instance();
    Step();
    EXPECT_EQ(chain.Step(), 1);
    gates.consent = true; // consent known first still waits for the region
    Step();
    EXPECT_EQ(chain.Step(), 1);
    EXPECT_EQ(gates.askConsent, 0);
    gates.region = true;
    Step();
    EXPECT_EQ(gates.askConsent, 1);
    // Consent was already set, so once the region is known the chain asks, finds the answer and
    // passes straight from 1 to 3, where the VPN gate stops it.
    EXPECT_EQ(chain.Step(), 3);
    EXPECT_FALSE(AdNetworksManager::IsAdsAllowed()); // the VPN gate's condition is registered
    gates.vpn = true;
    Step();
    EXPECT_TRUE(AdNetworksManager::IsAdsAllowed());
    EXPECT_EQ(chain.Step(), 4);
    gates.appOpenWaiting = false;
    Step();
    EXPECT_EQ(chain.Step(), 5); // remote configuration is not fetched yet
    ASSERT_TRUE(remote.FetchNow());
    Step();
    EXPECT_EQ(chain.Step(), 5); // the spend comes with the platform's status
    gates.platform = true;
    // The spend arrives as text: "12.5" must come out as the number 12.5 in the facade.
    gates.summary = StatusSummary{"player-1", "", "12.5", false};
    Step();
    EXPECT_EQ(max->LiftoffSpend(), 12.5);
    EXPECT_EQ(chain.Step(), 7); // the ids wait for the identifier getters
    gates.ids = true;
    // Opening the id gate starts a real request to the sandbox, so a few frames from Step would
    // not be enough here.
    ASSERT_TRUE(NetUntil([] { return AdNetworksManager::IsInitialized(); }));
    EXPECT_EQ(AdNetworksManager::Settings().interstitial.Identifiers(),
              (std::vector<std::string>{"sandbox-inter-high", "sandbox-inter-medium", "sandbox-inter"}));
    EXPECT_EQ(AdNetworksManager::Settings().banner.IdentifierSingle(), "sandbox-banner");
    EXPECT_EQ(max->HasUserConsent(), true);
    EXPECT_EQ(max->UserId(), "player-1");
    Step();
    EXPECT_EQ(chain.Step(), 11);
    EXPECT_EQ(fb->Activations(), 1);
    EXPECT_TRUE(fb->AdvertiserIdCollection());
}

TEST_F(StartupTest, RegionAndConsentKnownAtOnceStillAskConsentOnce) {
    gates.region = gates.consent = true;
    ASSERT_TRUE(ServicesInitializer::InitializeService());
    Step();
    EXPECT_EQ(gates.askConsent, 1);
    EXPECT_EQ(ServicesInitializer::Instance()->Step(), 3);
    // With the VPN gate pending no interstitial can show, even to a ready facade.
    EXPECT_FALSE(AdNetworksManager::IsAdsAllowed());
}

// The region stays unknown, which keeps the chain at its first step. The activations counted here
// therefore come from the resume handling and not from the chain's own progress.
TEST_F(StartupTest, AResumeBeforeTheChainEndsActivatesFacebookOnceTheIdsAreDone) {
    ASSERT_TRUE(ServicesInitializer::InitializeService());
    Step();
    engine->SetPaused(true);
    engine->SetPaused(false);
    Step();
    EXPECT_EQ(fb->Activations(), 0); // queued behind consent and the id getters
    gates.consent = true;
    Step();
    EXPECT_EQ(fb->Activations(), 0);
    gates.ids = true;
    Step();
    EXPECT_EQ(fb->Activations(), 1);
    EXPECT_TRUE(ServicesInitializer::Instance()->IsFbActivated());
    EXPECT_TRUE(fb->AutoLogAppEvents()); // "Facebook" is consented
    // A consent change re-applies the switches (here through the chain's own handler).
    engine->SetPaused(true);
    engine->SetPaused(false);
    Step();
    // Consent and ids are already done, so the second resume has nothing to queue behind and
    // activates within the same few frames.
    EXPECT_EQ(fb->Activations(), 2);
}

struct IdsCase {
    const char* name;
    // Added to the sandbox before the fetch starts; an empty list leaves the server's normal
    // replies.
    std::vector<sandbox::Fault> faults;
    std::string banner;
    std::vector<std::string> inter;
};

class RemoteIds : public StartupTest, public ::testing::WithParamInterface<IdsCase> {};

TEST_P(RemoteIds, FallBackToThePublicFileAndThenToTheRecord) {
    for (const auto& fault : GetParam().faults) server->GetFaults().Add(fault);
    gates.ids = true;
    gates.consent = true;
    RemoteAdUnitsInitializer fetch;
    ASSERT_TRUE(NetUntil([&] { return fetch.IsReady(); }));
    // A copy, so ApplySettings changes what the test inspects and leaves the record as it was. Ids
    // that the fetch did not obtain keep the values copied here.
    AdNetworksSettings settings = AdnetworksSettings::i().settings;
    fetch.ApplySettings(settings);
    EXPECT_EQ(settings.banner.IdentifierSingle(), GetParam().banner);
    EXPECT_EQ(settings.interstitial.Identifiers(), GetParam().inter);
}

// The partial reply brings no banner, so "recB" stays, while its two interstitial ids replace
// {"recI"} as a whole instead of being added to it. A malformed reply sends the fetch on to the
// public file, but an empty one counts as an answer: the record's ids stay even though the public
// file could have supplied others.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteIds,
    ::testing::Values(
        IdsCase{"Answered", {}, "sandbox-banner", {"sandbox-inter-high", "sandbox-inter-medium", "sandbox-inter"}},
        IdsCase{"PartialKeepsTheRecordsIds",
                {sandbox::Fault{"get/adUnitIds", "ads-partial", 500, 1}},
                "recB",
                {"sandbox-inter-medium", "sandbox-inter"}},
        IdsCase{"MalformedUsesThePublicFile",
                {sandbox::Fault{"get/adUnitIds", "malformed", 500, 1}},
                "sandbox-banner",
                {"sandbox-inter-high", "sandbox-inter-medium", "sandbox-inter"}},
        IdsCase{"BothFailKeepTheRecord", {sandbox::Fault{"*", "status", 404, 0}}, "recB", {"recI"}},
        IdsCase{"EmptyRepliesKeepTheRecord", {sandbox::Fault{"get/adUnitIds", "ads-empty", 500, 1}}, "recB", {"recI"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both early settings are meant to lose to the remote ones: a delay of 3 replaces the 60 s, and
// behaviour type 1 shows by timer although isShowByTimer is false.
const char* kEarlyConfigs =
    R"({"configScriptable":{"earlyIntersSettings":{"isShowByTimer":false,"timeDefault":60},
                            "adnetworksSettings":{"IsShowInterOnResume":true}}})";

class EarlyAndResume : public StartupTest {
protected:
    EarlyAndResume() : StartupTest(kEarlyConfigs) {}
};

TEST_F(EarlyAndResume, TheEarlyInterstitialWaitsForItsTimerAndShowsOnce) {
    kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / "remote",
                                    R"({"early_interstitial_delay": 3, "early_behaviour_type": 1})");
    gates.ids = gates.consent = true;
    ASSERT_TRUE(EarlyInters::InitializeService());
    StartAds(Ids("B", {"I"}, "R"));
    ASSERT_TRUE(remote.FetchNow());
    auto& early = *EarlyInters::Instance();
    ASSERT_TRUE(NetUntil([&] { return early.IsEarlySet(); }));
    EXPECT_TRUE(early.IsEarlyShow());
    EXPECT_TRUE(early.IsTimerRun());
    EXPECT_FALSE(max->IsShowingFullScreen());
    // Five seconds are enough for the remote delay of 3 s and far too short for the local default
    // of 60 s, so a pass also proves which value was used.
    ASSERT_TRUE(RunUntil([&] { return max->IsShowingFullScreen(); }, 5));
    Run(0.2);
    EXPECT_TRUE(early.isInterShowedAlready);
    Run(5.1);
    max->CloseFullScreen();
    Run(1);
    // The early ad is already marked as shown, so this request must do nothing, even though the
    // full screen is free again.
    early.ShowInter();
    Run(1);
    EXPECT_FALSE(max->IsShowingFullScreen());
}

TEST_F(EarlyAndResume, WithoutTheTimersShowTheNextGameRequestShowsTheAd) {
    kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / "remote",
                                    R"({"early_interstitial_delay": 3, "early_behaviour_type": 2})");
    gates.ids = gates.consent = true;
    ASSERT_TRUE(EarlyInters::InitializeService());
    StartAds(Ids("B", {"I"}, "R"));
    ASSERT_TRUE(remote.FetchNow());
    auto& early = *EarlyInters::Instance();
    ASSERT_TRUE(NetUntil([&] { return early.IsEarlySet(); }));
    // Four seconds take the 3 s delay past its end. With behaviour type 2 that makes the ad ready
    // but leaves the show to the game's request.
    Run(4);
    EXPECT_TRUE(early.IsReadyToShow());
    EXPECT_FALSE(max->IsShowingFullScreen());
    early.ShowInter();
    ASSERT_TRUE(RunUntil([&] { return max->IsShowingFullScreen(); }, 2));
}

TEST_F(EarlyAndResume, AnInterstitialShownEarlierMeansNoEarlyOne) {
    kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / "remote",
                                    R"({"early_interstitial_delay": 3, "early_behaviour_type": 2})");
    gates.ids = gates.consent = true;
    ASSERT_TRUE(EarlyInters::InitializeService());
    StartAds(Ids("B", {"I"}, "R"));
    ASSERT_TRUE(remote.FetchNow());
    auto& early = *EarlyInters::Instance();
    ASSERT_TRUE(NetUntil([&] { return early.IsEarlySet(); }));
    // An interstitial request made before the ad has loaded is dropped, so the test waits for the
    // load first.
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialLoaded(); }, 5));
    AdNetworksManager::ShowInterstitial();
    Run(5.2);
    ASSERT_TRUE(max->CloseFullScreen());
    Run(4);
    // Readiness is still true after the delay, so the refusal that follows is made inside
    // ShowInter, because an interstitial was already shown.
    ASSERT_TRUE(early.IsReadyToShow());
    early.ShowInter();
    Run(3);
    EXPECT_FALSE(max->IsShowingFullScreen());
    EXPECT_FALSE(early.isInterShowedAlready); // never tried, so never dealt with
}

TEST_F(EarlyAndResume, AnEmptyEarlyReplyMeansNoEarlyInterstitial) {
    server->GetFaults().Add(sandbox::Fault{"get/shouldShowEarlyInterstitial", "ads-empty", 500, 1});
    kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / "remote", "{}");
    gates.ids = gates.consent = true;
    ASSERT_TRUE(EarlyInters::InitializeService());
    Frames(1);
    ASSERT_TRUE(remote.FetchNow());
    auto& early = *EarlyInters::Instance();
    // An empty reply still ends the wait: the early decision becomes set, with "do not show" as
    // its value.
    ASSERT_TRUE(NetUntil([&] { return early.IsEarlySet(); }));
    EXPECT_FALSE(early.IsEarlyShow());
    EXPECT_FALSE(early.IsReadyToShow());
}

TEST_F(EarlyAndResume, AResumeAsksForAnInterstitialUnlessAnAdWasJustShown) {
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    ASSERT_NE(AdNetworksManager::GetOnResumeAds(), nullptr);
    ASSERT_TRUE(AdNetworksManager::GetOnResumeAds()->IsInited());
    // Right after a rewarded ad nothing is asked for.
    AdsIntervals::OnRewardedWatch();
    engine->SetPaused(true);
    engine->SetPaused(false);
    Run(0.5);
    EXPECT_FALSE(max->IsShowingFullScreen());
    // With the 0.5 s above, 4 s have passed since the rewarded ad when the app resumes again, and
    // that is enough for the request to go through.
    Run(3.5);
    engine->SetPaused(true);
    engine->SetPaused(false);
    Run(0.5);
    EXPECT_TRUE(max->IsShowingFullScreen());
}

class ResumeOff : public StartupTest {};

TEST_F(ResumeOff, ASwitchOffAtStartKeepsTheResumeInterstitialOffForTheRun) {
    StartAds(Ids("B", {"I"}, "R"));
    ASSERT_NE(AdNetworksManager::GetOnResumeAds(), nullptr);
    EXPECT_FALSE(AdNetworksManager::GetOnResumeAds()->IsInited());
    // Longer than the 4 s that suffice in the test with the switch on, so a pause after recent ads
    // cannot be what keeps the screen empty.
    Run(5);
    engine->SetPaused(true);
    engine->SetPaused(false);
    Run(1);
    EXPECT_FALSE(max->IsShowingFullScreen());
}

} // namespace
