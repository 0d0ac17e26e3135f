// The InMobi publisher signals over the mediation SDK's callbacks, the InMobi SDK's stand-in and
// the preferences store.

#include "tests/ads/AdsTestSupport.h"

#include "ads/InmobiPublisherSignals.h"
#include "sdk/identity/StandIns.h"
#include "tests/kit/RemoteConfigRun.h"

namespace {

using ads::InmobiSignalsImpl;
using ads::PublisherSignalType;
using sdk::identity::Signals;

class PublisherSignals : public adstest::AdsTest {
protected:
    PublisherSignals() {
        auto standIn = std::make_unique<sdk::identity::InMobiStandIn>();
        inMobi = standIn.get();
        sdk::identity::Sdks::InstallInMobi(std::move(standIn));
        InstallConsent();
    }
    ~PublisherSignals() override {
        InmobiSignalsImpl::Dispose();
        Clean();
        remote.reset();
        sdk::identity::Sdks::InstallInMobi(nullptr);
    }
    // A method of its own because the service test installs the environment again after Clean. The
    // lambdas read the members when asked, so flipping a flag needs no new install.
    void InstallConsent() {
        ads::AdsEnvironment environment;
        environment.isConsentSet = [this] { return consentSet; };
        environment.consentByVendorId = [this](int id) { return id == 333 && vendor333; };
        environment.consentChanged = &consentChanged;
        ads::AdsEnvironment::Install(environment);
    }
    void Paid(PublisherSignalType type, double revenue) {
        sdk::mediation::AdInfo info;
        info.revenue = revenue;
        Format(type).RevenuePaid.Raise("unit", info);
    }
    void Clicked(PublisherSignalType type) { Format(type).Clicked.Raise("unit", sdk::mediation::AdInfo{}); }
    // The format is told by the callback group an event is raised on, as the unit id is the same
    // for all of them. Any type but Banner and Interstitial ends at Rewarded.
    sdk::mediation::FormatCallbacks& Format(PublisherSignalType type) {
        auto& events = max->Events();
        return type == PublisherSignalType::Banner         ? events.Banner
               : type == PublisherSignalType::Interstitial ? events.Interstitial
                                                           : events.Rewarded;
    }
    // A new run of the app over the same preferences.
    void NewRun(bool consent = true) {
        InmobiSignalsImpl::Dispose();
        Frames(1);
        InmobiSignalsImpl::Init(consent);
    }
    // Gives an empty Signals when nothing was put, so a missing put fails the comparison instead
    // of calling back() on an empty list. Read the result before the next put, which may move the
    // elements.
    const Signals& LastPut() {
        static const Signals none;
        return inMobi->puts.empty() ? none : inMobi->puts.back();
    }

    sdk::identity::InMobiStandIn* inMobi = nullptr;
    bool consentSet = true, vendor333 = true;
    engine::Event<> consentChanged;
    std::unique_ptr<kittest::RemoteConfigRun> remote;
};

TEST_F(PublisherSignals, PaidImpressionsAndClicksMakeTheSignalsOfTheirFormat) {
    InmobiSignalsImpl::Init(true);
    Paid(PublisherSignalType::Interstitial, 0.002);
    // There is no ctr_int, as nothing has been clicked yet. The average of a single revenue is
    // that revenue.
    EXPECT_EQ(LastPut(), (Signals{{"i_dep_int", 1}, {"s_dep_int", 1}, {"abp_5_int", 0.002}}));

    Clicked(PublisherSignalType::Interstitial);
    EXPECT_EQ(inMobi->puts.size(), 1u); // a click puts nothing
    Paid(PublisherSignalType::Interstitial, 0.004);
    ASSERT_EQ(inMobi->puts.size(), 2u);
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("i_dep_int")), 2);
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("s_dep_int")), 2);
    // (0.002 + 0.004) / 2 = 0.003.
    EXPECT_DOUBLE_EQ(std::get<double>(LastPut().at("abp_5_int")), 0.003);
    // One click over two impressions; the rate is a percentage.
    EXPECT_DOUBLE_EQ(std::get<double>(LastPut().at("ctr_int")), 50);

    // More clicks than impressions: the rate stops at 100.
    for (int i = 0; i < 3; ++i) Clicked(PublisherSignalType::Interstitial);
    // There are now 4 clicks, and this impression is the third: 4 / 3 would give 133 percent.
    Paid(PublisherSignalType::Interstitial, 0);
    EXPECT_DOUBLE_EQ(std::get<double>(LastPut().at("ctr_int")), 100);
    // A revenue of 0 raises the depths but not the average.
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("i_dep_int")), 3);
    // Had the 0 been counted as a third value, the average would be 0.006 / 3 = 0.002.
    EXPECT_DOUBLE_EQ(std::get<double>(LastPut().at("abp_5_int")), 0.003);

    // The average covers the last five revenues.
    for (double revenue : {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}) Paid(PublisherSignalType::Rewarded, revenue);
    // Of the six revenues the first, 0.01, has dropped out: 0.20 / 5 = 0.04, where all six would
    // give 0.035.
    EXPECT_DOUBLE_EQ(std::get<double>(LastPut().at("abp_5_rew")), 0.04);
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("i_dep_rew")), 6);
    EXPECT_EQ(LastPut().count("i_dep_int"), 0u); // one format per put

    // Banner: loads count the session, paid impressions the depth, and only those put.
    const std::size_t puts = inMobi->puts.size();
    Format(PublisherSignalType::Banner).Loaded.Raise("unit", sdk::mediation::AdInfo{});
    Format(PublisherSignalType::Banner).Loaded.Raise("unit", sdk::mediation::AdInfo{});
    EXPECT_EQ(inMobi->puts.size(), puts);
    Paid(PublisherSignalType::Banner, 0.001);
    // The session depth of 2 comes from the two loads alone; the paid impression does not add to
    // it.
    EXPECT_EQ(LastPut(), (Signals{{"i_dep_ban", 1}, {"s_dep_ban", 2}, {"abp_5_ban", 0.001}}));

    // The next run goes on from the stored depth and clicks; the session starts at 0.
    NewRun();
    Paid(PublisherSignalType::Interstitial, 0.002);
    // The stored 3 and this impression make 4.
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("i_dep_int")), 4);
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("s_dep_int")), 1);
    // 4 stored clicks over 4 impressions are exactly 100, this time without the limit.
    EXPECT_DOUBLE_EQ(std::get<double>(LastPut().at("ctr_int")), 100);
    // Each signal has its own pair of keys, and both counters have been written back by now.
    EXPECT_EQ(kit::PlayerPrefsManager::GetInt("counter__ImpressionDepth_signalInterstitial"), 4);
    EXPECT_EQ(kit::PlayerPrefsManager::GetInt("counter__Clicks_signalInterstitial"), 4);
}

TEST_F(PublisherSignals, MissingValuesAreSeededFromWhatTheSdkHolds) {
    // Each format tries another case: Rewarded has usable values, the depth of Interstitial is
    // text, and that of Banner is a floating-point number competing with a stored preference.
    inMobi->stored = Signals{
        {"i_dep_rew", 7}, {"abp_5_rew", 0.5}, {"ctr_rew", 12.5}, {"i_dep_int", std::string("9")}, {"i_dep_ban", 3.0}};
    // Must be set before Init, which is where missing values are seeded.
    kit::PlayerPrefsManager::SetInt("counter__ImpressionDepth_signalBanner", 11);
    InmobiSignalsImpl::Init(true);
    EXPECT_EQ(InmobiSignalsImpl::Signal(PublisherSignalType::Rewarded)->ImpressionDepth(), 7);
    EXPECT_DOUBLE_EQ(InmobiSignalsImpl::Signal(PublisherSignalType::Rewarded)->AverageClearingPrice(), 0.5);
    EXPECT_DOUBLE_EQ(InmobiSignalsImpl::Signal(PublisherSignalType::Rewarded)->CTR(), 12.5);
    EXPECT_EQ(InmobiSignalsImpl::Signal(PublisherSignalType::Interstitial)->ImpressionDepth(), 0); // text: ignored
    EXPECT_EQ(InmobiSignalsImpl::Signal(PublisherSignalType::Banner)->ImpressionDepth(), 11);      // stored wins
    Paid(PublisherSignalType::Rewarded, 0.1);
    // Counting goes on from the seed: 7 + 1.
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("i_dep_rew")), 8);
    // The seed weighs as one revenue in the average: (0.5 + 0.1) / 2 = 0.3.
    EXPECT_DOUBLE_EQ(std::get<double>(LastPut().at("abp_5_rew")), 0.3);
    // The seeded average comes back in the next run as the queue's first value.
    NewRun();
    // It is 0.5 and not 0.3, so the 0.1 paid in the run before is not carried over.
    EXPECT_DOUBLE_EQ(InmobiSignalsImpl::Signal(PublisherSignalType::Rewarded)->AverageClearingPrice(), 0.5);
}

TEST_F(PublisherSignals, SignalsArePutOnlyWhileTheVendorConsentIsGiven) {
    vendor333 = false;
    InmobiSignalsImpl::Init(false);
    // Without consent the impressions are still counted, only not put; the depth checked below
    // depends on these two.
    Paid(PublisherSignalType::Interstitial, 0.002);
    Paid(PublisherSignalType::Interstitial, 0.002);
    EXPECT_TRUE(inMobi->puts.empty());
    vendor333 = true;
    consentChanged.Raise();
    Paid(PublisherSignalType::Interstitial, 0.002);
    ASSERT_EQ(inMobi->puts.size(), 1u);
    // Two impressions during the refusal and this one make 3.
    EXPECT_EQ(std::get<std::int32_t>(LastPut().at("i_dep_int")), 3); // counted meanwhile
    vendor333 = false;
    consentChanged.Raise();
    Paid(PublisherSignalType::Interstitial, 0.002);
    // Still the single put from the time consent was given.
    EXPECT_EQ(inMobi->puts.size(), 1u);
}

TEST_F(PublisherSignals, TheServiceStartsAfterConsentAdsAndTheSdkUnlessSwitchedOff) {
    struct Case {
        const char* name;
        const char* remote;
        bool starts;
    } cases[] = {{"switched off", R"({"inmobi_signals_enabled": false})", false}, {"default", "{}", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows share the fixture, so each tears down the signals and installs the environment
        // again before it starts the service.
        Clean();
        InmobiSignalsImpl::Dispose();
        InstallConsent();
        remote = std::make_unique<kittest::RemoteConfigRun>(*engine, kittest::TestFolder() / "remote", c.remote);
        // The fetch is complete before the service is initialised, so the row's switch is already
        // known when the service looks at it.
        ASSERT_TRUE(remote->FetchNow());
        // Consent, ads and the SDK all start out missing and are supplied one after another below.
        consentSet = false;
        inMobi->initialized = false;
        ASSERT_TRUE(ads::InmobiPublisherSignals::InitializeService());
        Run(1);
        consentSet = true;
        StartAds(Ids("b", {"i"}, "r"));
        Run(2);
        // Consent and ads are there by now but the SDK is not, so the service must still be
        // waiting in both rows.
        EXPECT_FALSE(InmobiSignalsImpl::Inited());
        inMobi->initialized = true;
        Run(1);
        EXPECT_EQ(InmobiSignalsImpl::Inited(), c.starts);
        EXPECT_EQ(InmobiSignalsImpl::HasConsent(), c.starts);
        // Shows the effect as well as the state: an impression leads to a put only if the service
        // really listens.
        Paid(PublisherSignalType::Interstitial, 0.002);
        EXPECT_EQ(inMobi->puts.empty(), !c.starts);
        inMobi->puts.clear();
    }
}

} // namespace
