// The LiveRamp envelope against the sandbox's identity routes and the ATS SDK's stand-in.

#include "tests/ads/extra/IdentityRun.h"

#include "ads/LiveRampController.h"
#include "engine/crypto/Crypto.h"

namespace {

using ads::LiveRampController;
using identitytest::IdentityRun;

// A fragment and not a whole object: the leading comma continues JSON members that stand before
// it.
constexpr const char* kOn = R"(, "liveramp_enabled": true, "liveramp_config_id": "cfg-1")";

class LiveRamp : public IdentityRun {
protected:
    void Start(const std::string& remote, sdk::identity::LiveRampSettings settings = {}) {
        EndRun(); // the previous run's controller lets go of its SDK first
        auto standIn = std::make_unique<sdk::identity::LiveRampStandIn>(settings);
        ats = standIn.get();
        sdk::identity::Sdks::InstallLiveRamp(std::move(standIn));
        StartRun(remote);
        ASSERT_TRUE(LiveRampController::InitializeService());
    }
    // Lets the attempt run to its end: the platform's replies (in real time), then the SDK's.
    void Settle(int statusRequests = 1, int hashRequests = 1) {
        // The counts are compared for equality, so one request too many keeps the condition false
        // just as a missing one does. With 0 and 0 only the platform's status is waited for.
        ASSERT_TRUE(StepUntil([&] {
            return Api().IsStatusComplete() && Requests("rampid/status") == statusRequests &&
                   Requests("rampid/emailHash") == hashRequests;
        }));
        // The SDK's configuration is waited for only where an email hash was requested; the rows
        // without a hash request do not expect the SDK to be told anything.
        if (hashRequests > 0) {
            ASSERT_TRUE(StepUntil([&] { return ats->configuration.has_value(); }));
        }
        // Time for a late reply to show itself.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        // Bounded by steady_clock, because the fixed WallClock would never reach a deadline by
        // itself.
        while (std::chrono::steady_clock::now() < until) {
            engine->Step(0.01);
            std::this_thread::yield();
        }
        Seconds(2);
    }
    const std::string& Envelope() { return LiveRampController::Instance()->Envelope(); }
    // Works the envelope out again from the player's sandbox address: "ats-" and the first 24 hex
    // digits of its SHA-256, 28 characters in all.
    static std::string Expected() {
        return "ats-" +
               engine::ToHex(engine::Sha256(engine::AsBytes(std::string(platformtest::kPlayer) + "@sandbox.invalid")))
                   .substr(0, 24);
    }

    sdk::identity::LiveRampStandIn* ats = nullptr;
};

TEST_F(LiveRamp, TheEnvelopeOfTheHashedEmailIsHandedToEverySdk) {
    Setting("rampid_enabled", "1");
    Start(kOn);
    Settle();
    // An ASSERT, because the checks below compare what each SDK holds with this same value.
    ASSERT_EQ(Envelope(), Expected());
    EXPECT_EQ(ats->logging, false);
    ASSERT_TRUE(ats->configuration);
    EXPECT_EQ(ats->configuration->configId, "cfg-1");
    EXPECT_EQ(ats->configuration->apiKey, "");
    EXPECT_EQ(ats->consentNoLegislation, true); // the region is known and not under GDPR
    EXPECT_EQ(ats->GlobalCallbacks(), 1u);
    ASSERT_EQ(ats->envelopeRequests.size(), 1u);
    // The digests travel as hex: 32 bytes of SHA-256 make 64 digits, and 16 bytes of MD5 make 32.
    EXPECT_EQ(ats->envelopeRequests[0].sha256.size(), 64u);
    EXPECT_EQ(ats->envelopeRequests[0].md5.size(), 32u);
    EXPECT_EQ(max->ExtraParameter("liveramp.com"), Expected());
    EXPECT_EQ(mobileFuse->liveRampEnvelope, Expected());
    EXPECT_EQ(mobileFuse->testMode, false);
    EXPECT_EQ(inMobi->unifiedIds, (std::map<std::string, std::string>{{"liveramp.com", Expected()}}));
    EXPECT_EQ(inMobi->logLevel, sdk::identity::LogLevel::None);
    // OpenWrap's ids are a list and not a map, so handing the same id twice would show as a second
    // entry.
    EXPECT_EQ(openWrap->externalIds, (std::vector<std::pair<std::string, std::string>>{{"liveramp.com", Expected()}}));
    EXPECT_EQ(openWrap->logLevel, sdk::identity::LogLevel::Error);
    // The envelope must stay out of the log; a failure prints the line that holds it.
    for (const auto& line : Log()) EXPECT_EQ(line.find(Expected()), std::string::npos) << line;

    // Consent withdrawn later: the envelope is taken back where the SDK allows it.
    consent.All(false);
    // All(false) left liveRamp and set true, so what is withdrawn here is the vendors' own consent
    // and not the one for LiveRamp.
    consent.changed.Raise();
    EXPECT_EQ(max->ExtraParameter("liveramp.com"), "");
    EXPECT_EQ(mobileFuse->liveRampEnvelope, "");
    EXPECT_TRUE(inMobi->unifiedIds.empty());
    // The exception: the entry handed to OpenWrap stays, and the withdrawal adds no second one.
    EXPECT_EQ(openWrap->externalIds.size(), 1u);
}

TEST_F(LiveRamp, NothingIsAskedOrHandedWhenARuleSaysNo) {
    // Each row gives the inputs first, then the expected requests and results. The two region rows
    // do expect an envelope; what differs there is that the SDK is not told that no legislation
    // applies. An envelope made only of spaces counts as none.
    struct Case {
        const char* name;
        std::string remote;
        bool rampId = true, liveRampConsent = true;
        std::optional<bool> gdpr = false;
        sdk::identity::LiveRampSettings sdk = {};
        int statusRequests, hashRequests;
        bool envelope;
        // Compared only in the rows without an envelope; the others must have no value at all.
        std::optional<bool> toldNoLegislation;
    } cases[] = {
        {"switched off", R"(, "liveramp_config_id": "cfg-1")", true, true, false, {}, 0, 0, false, std::nullopt},
        {"no configuration id", R"(, "liveramp_enabled": true)", true, true, false, {}, 0, 0, false, std::nullopt},
        {"LiveRamp consent refused", kOn, true, false, false, {}, 0, 0, false, std::nullopt},
        {"the platform says no", kOn, false, true, false, {}, 1, 0, false, std::nullopt},
        {"a GDPR region", kOn, true, true, true, {}, 1, 1, true, std::nullopt},
        {"region not known", kOn, true, true, std::nullopt, {}, 1, 1, true, std::nullopt},
        {"an envelope of spaces", kOn, true, true, false, {0.2, false, false, "   ", {}}, 1, 1, false, true},
        {"initialisation fails", kOn, true, true, false, {0.2, true, false, "", {}}, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settle compares exact counts, so requests of an earlier row would keep it from
        // finishing.
        server->Db().Exec("DELETE FROM requests");
        Setting("rampid_enabled", c.rampId ? "1" : "0");
        consent.liveRamp = c.liveRampConsent;
        consent.gdpr = c.gdpr;
        mobileFuse->liveRampEnvelope.reset();
        inMobi->unifiedIds.clear();
        openWrap->externalIds.clear();
        max = nullptr;
        auto mediation = std::make_unique<sdk::mediation::StandIn>();
        max = mediation.get();
        sdk::mediation::MediationSdk::Install(std::move(mediation));
        // Done by hand, as the fixture's destructor runs only after the last row.
        ads::IdentityConsent::Reset();
        Start(c.remote, c.sdk);
        Settle(c.statusRequests, c.hashRequests);
        EXPECT_EQ(Requests("rampid/status"), c.statusRequests);
        EXPECT_EQ(Requests("rampid/emailHash"), c.hashRequests);
        EXPECT_EQ(!Envelope().empty(), c.envelope);
        EXPECT_EQ(max->ExtraParameter("liveramp.com").empty(), !c.envelope);
        EXPECT_EQ(inMobi->unifiedIds.empty(), !c.envelope);
        EXPECT_EQ(openWrap->externalIds.empty(), !c.envelope);
        // In this table an envelope goes with a region that is under GDPR or unknown, so the SDK
        // must have been told nothing. True is for a region known to be outside GDPR.
        if (c.envelope) {
            EXPECT_FALSE(ats->consentNoLegislation.has_value());
        } else {
            EXPECT_EQ(ats->consentNoLegislation, c.toldNoLegislation);
        }
    }
}

TEST_F(LiveRamp, EachSdkGetsTheEnvelopeOnlyWithItsOwnConsent) {
    Setting("rampid_enabled", "1");
    // Two vendors refuse, while MobileFuse and InMobi keep their default consent, so one envelope
    // must reach exactly two of the four SDKs.
    consent.ads = false;
    consent.openWrap = false;
    Start(kOn);
    Settle();
    ASSERT_EQ(Envelope(), Expected());
    EXPECT_EQ(max->ExtraParameter("liveramp.com"), "");
    EXPECT_TRUE(openWrap->externalIds.empty());
    EXPECT_EQ(mobileFuse->liveRampEnvelope, Expected());
    EXPECT_EQ(inMobi->unifiedIds.count("liveramp.com"), 1u);
    // Given later: handed then.
    consent.ads = consent.openWrap = true;
    // One raise is enough for both SDKs that were passed over; the envelope is not requested again
    // by the test.
    consent.changed.Raise();
    EXPECT_EQ(max->ExtraParameter("liveramp.com"), Expected());
    EXPECT_EQ(openWrap->externalIds.size(), 1u);
}

} // namespace
