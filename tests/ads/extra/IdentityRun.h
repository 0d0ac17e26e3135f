#pragma once

// The identity services as a run of the app has them: the platform client against the sandbox
// (see PlatformRun.h), the mediation and identity SDKs' stand-ins, the consent of each vendor
// switched by the test, and the device's wall clock fixed so a test moves it by hand.

#include "ads/AdsEnvironment.h"
#include "ads/IdentityConsent.h"
#include "engine/core/Log.h"
#include "engine/device/WallClock.h"
#include "sdk/identity/StandIns.h"
#include "sdk/mediation/StandIn.h"
#include "tests/platform/client/PlatformRun.h"

#include <mutex>
#include <string>
#include <vector>

namespace identitytest {

struct VendorConsent {
    bool set = true, ads = true, inMobi = true, mobileFuse = true, openWrap = true, liveRamp = true;
    std::optional<bool> gdpr = false;
    engine::Event<> changed;

    // The lambdas capture this and the environment points at changed, so the object must stay at
    // its address while installed. A flag flipped later is seen at the next question, without a
    // new Install.
    void Install() {
        ads::AdsEnvironment environment;
        environment.isConsentSet = [this] { return set; };
        environment.isConsentAds = [this] { return ads; };
        environment.isConsentLiveramp = [this] { return liveRamp; };
        // Any id but 333 counts as refused, even with every flag true.
        environment.consentByVendorId = [this](int id) { return id == 333 && inMobi; };
        // PubMatic is answered by the openWrap flag; a name not listed here is refused.
        environment.consentByName = [this](const std::string& name) {
            return (name == "MobileFuse" && mobileFuse) || (name == "PubMatic" && openWrap);
        };
        environment.isGdpr = [this] { return gdpr; };
        environment.consentChanged = &changed;
        ads::AdsEnvironment::Install(environment);
    }
    // Leaves set, liveRamp and gdpr as they are and raises nothing; a test that wants listeners to
    // react raises changed itself.
    void All(bool given) { ads = inMobi = mobileFuse = openWrap = given; }
};

class IdentityRun : public platformtest::PlatformRun {
protected:
    IdentityRun() {
        engine::WallClock::SetFixedNow(std::chrono::system_clock::now());
        consent.Install();
        auto mediation = std::make_unique<sdk::mediation::StandIn>();
        max = mediation.get();
        sdk::mediation::MediationSdk::Install(std::move(mediation));
        auto fuse = std::make_unique<sdk::identity::MobileFuseStandIn>();
        mobileFuse = fuse.get();
        sdk::identity::Sdks::InstallMobileFuse(std::move(fuse));
        auto inmobi = std::make_unique<sdk::identity::InMobiStandIn>();
        inMobi = inmobi.get();
        sdk::identity::Sdks::InstallInMobi(std::move(inmobi));
        auto openwrap = std::make_unique<sdk::identity::OpenWrapStandIn>();
        openWrap = openwrap.get();
        sdk::identity::Sdks::InstallOpenWrap(std::move(openwrap));
        // Each line is copied, since a string_view does not own its text.
        _previousSink = engine::Log::SetSink([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(_logMutex);
            _log.emplace_back(line);
        });
    }
    ~IdentityRun() override {
        EndRun();
        engine::Log::SetSink(std::move(_previousSink));
        ads::AdsEnvironment::Install({});
        ads::env::Reset();
        ads::IdentityConsent::Reset();
        sdk::mediation::MediationSdk::Install(nullptr);
        sdk::identity::Sdks::InstallMobileFuse(nullptr);
        sdk::identity::Sdks::InstallInMobi(nullptr);
        sdk::identity::Sdks::InstallOpenWrap(nullptr);
        // The constructor installs no LiveRamp SDK; a derived fixture may have done so.
        sdk::identity::Sdks::InstallLiveRamp(nullptr);
        engine::WallClock::SetFixedNow(std::nullopt);
    }

    void Setting(const std::string& key, const std::string& value) {
        server->Db().Exec("INSERT OR REPLACE INTO sandbox_settings (key, value) VALUES (?, ?)", {key, value});
    }
    // The path is given without its leading slash: "rampid/status" counts the rows of
    // "/rampid/status".
    std::int64_t Requests(const std::string& path) {
        return Count("SELECT COUNT(*) FROM requests WHERE path = ?", {"/" + path});
    }
    // Steps `seconds` of frames, letting replies of the sandbox arrive meanwhile.
    void Seconds(double seconds) {
        // This is engine time: Seconds(2) makes about 40 steps and returns as soon as they are
        // done, however little real time has passed.
        for (double t = 0; t < seconds; t += 0.05) {
            engine->Step(0.05);
            std::this_thread::yield();
        }
    }
    std::vector<std::string> Log() {
        // Callers get a copy, so they can walk the lines without holding the lock.
        std::lock_guard lock(_logMutex);
        return _log;
    }
    bool Logged(const std::string& text) {
        for (const auto& line : Log())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    VendorConsent consent;
    sdk::mediation::StandIn* max = nullptr;
    sdk::identity::MobileFuseStandIn* mobileFuse = nullptr;
    sdk::identity::InMobiStandIn* inMobi = nullptr;
    sdk::identity::OpenWrapStandIn* openWrap = nullptr;

private:
    engine::Log::Sink _previousSink;
    std::mutex _logMutex;
    std::vector<std::string> _log;
};

} // namespace identitytest
