#pragma once

// A fresh engine, kit spine, preferences store and gate state per test, with recording stand-ins
// of the ads facade and the platform client's identifiers, and a scripted loopback server.

#include "engine/core/Engine.h"
#include "engine/device/MotionSensors.h"
#include "engine/device/NativeDialogs.h"
#include "engine/device/NetworkInterfaces.h"
#include "engine/device/WallClock.h"
#include "engine/net/Reachability.h"
#include "engine/net/SharedHttpClient.h"
#include "sdk/consent/ConsentManagement.h"
#include "gates/ConsentRequirements.h"
#include "gates/GateLinks.h"
#include "gates/UserCentricsController.h"
#include "gates/UserConsentController.h"
#include "gates/VpnDetector.h"
#include "kit/settings/ConfigScriptable.h"
#include "tests/engine/net/TestServers.h"
#include "tests/kit/KitTestSupport.h"
#include "tests/kit/RemoteConfigRun.h"
#include "tests/kit/SpineTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gatestest {

class RecordingAds : public gates::IAdsFacade {
public:
    void SetMaxConsent(bool isConsentAds, bool isCppaOptedOut) override {
        maxConsent.push_back({isConsentAds, isCppaOptedOut});
    }
    void SetATEFlag() override { ++ateFlagCalls; }
    bool IsInitialized() const override { return initialized; }
    bool IsShowingInterstitial() const override { return showingInterstitial; }
    void ShowBanner(const std::string&, const std::string&, bool) override { banner.push_back("show"); }
    void HideBanner() override { banner.push_back("hide"); }

    std::vector<std::pair<bool, bool>> maxConsent;
    int ateFlagCalls = 0;
    bool initialized = true;
    // Set to true by a test to hold gate popups back, and to false to let them through.
    bool showingInterstitial = false;
    std::vector<std::string> banner;
};

class FakeIdentifiers : public gates::IPlayerIdentifiers {
public:
    bool IsGettersDone() const override { return gettersDone; }
    // The two flags choose the key spelling: with false and true the keys are gaid, user_id and
    // idfv. An empty value is still returned as a pair, so leaving it out of a query is the
    // caller's work.
    kit::UrlParams GetIdentifiers(bool isOldGaidName, bool isUserIdUnderscore) const override {
        return {{isOldGaidName ? "googleAdId" : "gaid", gaid},
                {isUserIdUnderscore ? "user_id" : "userId", userId},
                {"idfv", idfv}};
    }
    std::string AppSetId() const override { return idfv; }

    bool gettersDone = true;
    std::string gaid = "ad-id-1";
    std::string userId = "player-7";
    std::string idfv = "app-set-9";
};

// A loopback server answering each path with a scripted status and body (the last one repeats),
// recording what it received.
class ScriptedServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };
    struct Seen {
        std::string path, query, vd, authorization;
    };
    ScriptedServer() {
        // The handler runs on the HTTP server's threads while the test reads from its own, so the
        // record and the script are touched only under the mutex.
        _server.Server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(_mutex);
            std::string query;
            // Each pair ends in "&", the last one too, so a test can search for
            // "user_id=player-7&" and know that the whole value matched.
            for (const auto& [k, v] : req.params) query += k + "=" + v + "&";
            _seen.push_back({req.path, query, req.get_header_value("vd"), req.get_header_value("Authorization")});
            // A path with no script, or with an empty one, answers 404.
            Reply reply{404, ""};
            if (auto it = _script.find(req.path); it != _script.end() && !it->second.empty()) {
                reply = it->second.front();
                // The last reply is never removed: a script of A, B answers A, B, B and so on.
                if (it->second.size() > 1) it->second.pop_front();
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
        _server.Start();
    }
    // Replaces the path's earlier script; requests already recorded stay.
    void Script(const std::string& path, std::deque<Reply> replies) {
        std::lock_guard lock(_mutex);
        _script[path] = std::move(replies);
    }
    // Returns a copy in order of arrival, so the caller can read it without the lock while the
    // server goes on.
    std::vector<Seen> SeenAt(const std::string& path) {
        std::lock_guard lock(_mutex);
        std::vector<Seen> out;
        for (const auto& s : _seen)
            if (s.path == path) out.push_back(s);
        return out;
    }
    std::string BaseUrl() const { return _server.Url(""); }

private:
    std::mutex _mutex;
    std::vector<Seen> _seen;
    std::map<std::string, std::deque<Reply>> _script;
    // Declared after the state its handler uses, so it is destroyed before the script, the record
    // and the mutex.
    nettest::LoopbackHttpServer _server;
};

class GatesTest : public kittest::SpineTest {
protected:
    GatesTest() {
        kittest::FreshStore();
        engine::NativeDialogs::Reset();
        engine::MotionSensors::Reset();
        // An empty list, not nullopt: nullopt means the machine's real interfaces, and a VPN
        // running there would change the results.
        engine::NetworkInterfaces::SetOverride(std::vector<engine::NetworkInterfaceInfo>{});
        engine::WallClock::SetFixedNow(engine::WallClock::FromUtc({2026, 12, 1, 12, 0, 0}));
        engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Empty flags leave the region unknown, as it is before a detection has answered.
        gates::ConsentRequirements::SetFlags({}, {});
        gates::UserCentricsController::ResetStatics();
        gates::UserConsentController::ResetStatics();
        gates::VpnDetector::ResetCache();
        gates::GateLinks::SetAds(&ads);
        gates::GateLinks::SetIdentifiers(&identifiers);
    }
    // GateLinks would otherwise keep pointers to members of a destroyed fixture. The platform
    // status and the consent management are cleared too, because a test may have set them though
    // the constructor does not.
    ~GatesTest() override {
        gates::GateLinks::SetAds(nullptr);
        gates::GateLinks::SetIdentifiers(nullptr);
        gates::GateLinks::SetPlatformStatus(nullptr);
        gates::cmp::ConsentManagement::Install(nullptr);
        engine::NetworkInterfaces::SetOverride(std::nullopt);
        engine::WallClock::SetFixedNow(std::nullopt);
        engine::MotionSensors::Reset();
        engine::NativeDialogs::Reset();
    }

    // Remote configuration fetched from these values (a JSON object).
    void Remote(const std::string& json) {
        _remote.reset(); // its end resets remote configuration, so it goes before the next begins
        _remote = std::make_unique<kittest::RemoteConfigRun>(*engine, kittest::TestFolder() / "remote", json);
        ASSERT_TRUE(_remote->FetchNow());
    }
    // Remote configuration whose fetches fail (the first has failed on return).
    void RemoteFails() {
        _remote.reset();
        _remote = std::make_unique<kittest::RemoteConfigRun>(*engine, kittest::TestFolder() / "remote", "{}");
        auto* firebase = dynamic_cast<sdk::firebase::StandIn*>(&sdk::firebase::Firebase::Get());
        ASSERT_NE(firebase, nullptr);
        firebase->SetFetchFails(true);
        ASSERT_FALSE(_remote->FetchNow());
        ASSERT_TRUE(kit::FirebaseRemoteConfigController::HasFetchFailed());
    }

    // Steps the game clock in small frames until done holds, giving real I/O a moment between
    // frames (bounded, as a guard against a hung test).
    bool StepUntil(const std::function<bool()>& done, double maxGameSeconds = 30, double dt = 0.05) {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // once more after the last. With the defaults this is about 600 frames, each followed by a
        // wait of at most 2 ms for queued work.
        for (double t = 0; t < maxGameSeconds; t += dt) {
            if (done()) return true;
            engine->Step(dt);
            nettest::SpinUntil([&] { return engine->Queue().Pending() > 0; }, std::chrono::milliseconds(2));
        }
        return done();
    }
    void Seconds(double seconds, double dt = 0.05) {
        // The margin absorbs rounding in the summed t, so one second at 0.05 takes 20 frames and
        // not a stray 21st. Unlike StepUntil, this gives real I/O no time between frames.
        for (double t = 0; t < seconds - 1e-9; t += dt) engine->Step(dt);
    }

    // Reads the log in the folder that Remote uses, one JSON value per line. A missing file gives
    // an empty list, and a line that does not parse is skipped, because parsing is told not to
    // throw.
    std::vector<nlohmann::json> AnalyticsEvents(const std::string& name) {
        std::vector<nlohmann::json> events;
        std::ifstream in(kittest::TestFolder() / "remote" / "analytics.log");
        std::string line;
        while (std::getline(in, line)) {
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (!json.is_discarded() && json.value("name", "") == name) events.push_back(json);
        }
        return events;
    }

    RecordingAds ads;
    FakeIdentifiers identifiers;
    engine::SharedHttpClient http{*engine};
    // Declared last, so it is destroyed first of these members, while the engine it was built on
    // still exists.
    std::unique_ptr<kittest::RemoteConfigRun> _remote;
};

} // namespace gatestest
