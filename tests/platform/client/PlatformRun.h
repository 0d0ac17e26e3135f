#pragma once

// The platform client as a run of the app has it, against the sandbox on a free loopback port:
// an engine with the shared HTTP client, a fresh preferences store, remote configuration pointing
// "tx_api_base_url" at the sandbox, consent given, the identifier plug-in's platform user set,
// and the client's services. Runs end and start again over the same store (a second launch).

#include "engine/core/Engine.h"
#include "engine/device/IdentifierPlugin.h"
#include "engine/net/SharedHttpClient.h"
#include "kit/startup/AppInit.h"
#include "kit/startup/EngineEventHub.h"
#include "kit/settings/ConfigScriptable.h"
#include "platform/client/NetworkStatsSender.h"
#include "platform/client/PlatformGates.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/TavrixEventTracker.h"
#include "platform/client/TavrixRemoteConfig.h"
#include "platform/client/UserIdController.h"
#include "tests/kit/KitTestSupport.h"
#include "tests/kit/RemoteConfigRun.h"
#include "tests/support/SandboxHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace platformtest {

constexpr const char* kPlayer = "tx-test-player";

struct Consent : platform::IConsentState {
    bool set = true, tavrix = true;
    bool IsConsentSet() const override { return set; }
    bool IsConsentTavrix() const override { return tavrix; }
};
struct Fraud : platform::IFraudBlock {
    bool blocked = false;
    bool IsBlocked() const override { return blocked; }
};

class PlatformRun : public ::testing::Test {
protected:
    PlatformRun() {
        kittest::FreshStore();
        platform::PlatformGates::SetConsent(&consent);
        platform::PlatformGates::SetFraudBlock(&fraud);
        engine::IdentifierPlugin::SetPlatformUserId(std::string(kPlayer));
    }
    ~PlatformRun() override {
        EndRun();
        platform::PlatformGates::SetConsent(nullptr);
        platform::PlatformGates::SetFraudBlock(nullptr);
        engine::IdentifierPlugin::Reset();
    }

    // Starts a run of the app: services created as at start-up, remote configuration fetched.
    void StartRun(const std::string& extraRemote = "") {
        EndRun();
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", R"({"configScriptable":{}})");
        http = std::make_unique<engine::SharedHttpClient>(*engine);
        remote = std::make_unique<kittest::RemoteConfigRun>(*engine, kittest::TestFolder() / "remote",
                                                            R"({"tx_api_base_url": ")" + server.BaseUrl() +
                                                                R"(", "score_submit_throttle_time": 0.5)" +
                                                                extraRemote + "}");
        platform::UserIdController::InitializeService();
        platform::TavrixApi::InitializeService();
        platform::TavrixRemoteConfig::InitializeService();
        platform::NetworkStatsSender::InitializeService();
        platform::TavrixEventTrackerInitializer::InitializeService();
        ASSERT_TRUE(remote->FetchNow());
    }
    void EndRun() {
        if (!engine) return;
        platform::TavrixEventTracker::Reset();
        kit::AppInit::Reset();
        kit::EngineEventHub::ResetStatics();
        remote.reset();
        http.reset();
        engine.reset();
        kit::ConfigScriptable::ResetLoadedConfig();
    }

    // Steps frames of `dt` until the predicate holds; bounded in real time (a guard against a hung
    // test: the sandbox answers within milliseconds).
    bool StepUntil(const std::function<bool()>& done, double dt = 0.05) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            engine->Step(dt);
            std::this_thread::yield();
        }
        return true;
    }
    // Lets the client settle: every request answered.
    bool StepUntilIdle() {
        return StepUntil([] {
            return platform::TavrixApi::Instance()->PendingRequests() == 0 &&
                   platform::NetworkStatsSender::Instance()->Pending() == 0;
        });
    }
    platform::TavrixApi& Api() { return *platform::TavrixApi::Instance(); }
    platform::NetworkStatsSender& Sender() { return *platform::NetworkStatsSender::Instance(); }
    std::int64_t Count(const std::string& sql, const std::vector<sandbox::DbValue>& params = {}) {
        return server->Db().QueryInt(sql, params).value_or(-1);
    }

    Consent consent;
    Fraud fraud;
    sandboxtest::InProcessSandbox server;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::SharedHttpClient> http;
    std::unique_ptr<kittest::RemoteConfigRun> remote;
};

} // namespace platformtest
