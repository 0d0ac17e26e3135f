#include "app/Splash.h"

#include <algorithm>

#include "engine/net/Reachability.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "gates/UserConsentController.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/Coroutines.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/TavrixRemoteConfig.h"
#include "studio_sdk/services/StudioServices.h"
#include "studio_sdk/tracker/NorrelEventTracker.h"

namespace app {

namespace {

bool g_studioInited = false;
bool g_gameLoadedWithoutTracker = false;
// The waits' default: game time or the engine's real time, whichever ends first.
const std::function<double()> kGameOrRealTime;

bool RemoteReady() {
    auto* config = platform::TavrixRemoteConfig::Instance();
    return kit::FirebaseRemoteConfigController::IsUpdated() && config && config->IsInitialised();
}

// A status reply without variables leaves them out for the rest of the run.
bool RemoteSettled() {
    auto* api = platform::TavrixApi::Instance();
    return RemoteReady() || (kit::FirebaseRemoteConfigController::IsUpdated() && api && api->IsStatusComplete());
}

// Until the predicate holds or `limit` seconds have passed: of the given clock when there is one,
// else of game time or of real time, whichever comes first (a paused clock cannot hold the loader).
// Taken by reference: the caller's functions outlive the wait it awaits.
engine::Routine WaitBounded(const std::function<bool()>& predicate, double limit, bool* timedOut,
                            const std::function<double()>& clock) {
    engine::Engine* engine = engine::Engine::Current();
    const double clockStart = clock ? clock() : 0;
    const double realStart = engine ? engine->RealTime() : 0;
    double runTime = 0;
    *timedOut = false;
    while (!predicate()) {
        if (!engine ||
            (clock ? clock() - clockStart >= limit : runTime >= limit || engine->RealTime() - realStart >= limit)) {
            *timedOut = true;
            co_return;
        }
        co_await engine::NextFrame();
        runTime += engine->DeltaTime();
    }
}

// The one "GameLoaded" of the run: to the tracker now, or again once it starts when it had not.
void ReportGameLoaded() {
    g_gameLoadedWithoutTracker = !g_studioInited;
    norrel::NorrelEventTracker::GameLoaded();
}

// After LOAD_DELAY: build index 1 and the report (the splash object ends with its scene, so what it
// holds is copied first).
engine::Routine FinishLoad(engine::ObjectRef<Splash> self) {
    std::function<bool()> hold;
    std::function<double()> clock;
    if (Splash* splash = self.Get()) {
        hold = splash->holdLoadUntil;
        clock = splash->holdClock;
    }
    bool elapsed = false;
    std::function<bool()> never = [] { return false; };
    co_await WaitBounded(never, Splash::LOAD_DELAY, &elapsed, kGameOrRealTime);
    if (hold) co_await WaitBounded(hold, Splash::HOLD_LIMIT, &elapsed, clock);
    if (Splash* splash = self.Get()) splash->SetProgress(0.99f);
    if (engine::Engine* engine = engine::Engine::Current()) engine->LoadScene(1);
    ReportGameLoaded();
}

engine::Routine InitStudioLater(std::function<bool()> isReady, norrel::RemoteGameConfig* config) {
    engine::WaitUntil ready(isReady);
    co_await ready;
    Splash::InitStudio(config);
}

} // namespace

void Splash::InitStudio(norrel::RemoteGameConfig* config) {
    if (g_studioInited) return;
    g_studioInited = true;
    // Without the platform's variables the overrides are empty: the remote values and defaults hold.
    if (config) norrel::RemoteGameConfig::Init(config, norrel::StudioServices::PlatformOverrides());
    norrel::NorrelEventTracker::Init();
    if (g_gameLoadedWithoutTracker) {
        g_gameLoadedWithoutTracker = false;
        norrel::NorrelEventTracker::GameLoaded();
    }
    if (norrel::IPlatformClient* client = norrel::StudioServices::PlatformClient())
        client->ExecuteWhenInited([client] { norrel::NorrelEventTracker::SetTXUserId(client->UserId()); });
}

bool Splash::IsStudioInited() {
    return g_studioInited;
}

void Splash::ResetForTests() {
    g_studioInited = false;
    g_gameLoadedWithoutTracker = false;
}

void Splash::Start() {
    if (!probes.isReachable)
        probes.isReachable = [] {
            return engine::GetNetworkReachability() != engine::NetworkReachability::NotReachable;
        };
    if (!probes.isConsentSet) probes.isConsentSet = [] { return gates::UserConsentController::IsConsentSet(); };
    if (!probes.isRemoteReady) probes.isRemoteReady = RemoteReady;
    if (!probes.isRemoteSettled) probes.isRemoteSettled = RemoteSettled;
    StartRoutine(Run());
}

void Splash::SetProgress(float value) {
    _progress = value;
    if (slider) slider->SetAnchorMax({std::clamp(value, 0.0f, 1.0f), 1});
    onProgress.Raise(value);
}

void Splash::InitStudioWhenReady() {
    if (g_studioInited) return;
    std::function<bool()> ready = [ready = probes.isRemoteReady, settled = probes.isRemoteSettled] {
        return ready() || settled();
    };
    kit::Coroutines::StartRoutine(InitStudioLater(std::move(ready), remoteGameConfig));
}

engine::Routine Splash::Run() {
    SetProgress(0.1f);
    if (!probes.isReachable()) {
        InitStudioWhenReady();
        Load();
        co_return;
    }

    bool timedOut = false;
    co_await WaitBounded(probes.isConsentSet, MAX_WAIT_TIME, &timedOut, kGameOrRealTime);
    SetProgress(0.3f);
    if (timedOut) {
        InitStudioWhenReady();
        Load();
        co_return;
    }

    SetProgress(0.5f);
    co_await WaitBounded(probes.isRemoteReady, MAX_WAIT_TIME, &timedOut, kGameOrRealTime);
    if (timedOut) {
        InitStudioWhenReady();
        Load();
        co_return;
    }
    InitStudio(remoteGameConfig);
    SetProgress(0.7f);

    norrel::IAppOpenAds* ads = norrel::StudioServices::AppOpenAds();
    if (!ads || !ads->Enabled()) {
        Load();
        co_return;
    }
    std::function<bool()> settled = [ads] { return !ads->IsWaitingColdStart(); };
    co_await WaitBounded(settled, MAX_APP_OPEN_WAIT_TIME, &timedOut, kGameOrRealTime);
    co_await engine::WaitRealSeconds(0.5);
    if (ads->IsShowing()) {
        std::function<bool()> closed = [ads] { return !ads->IsShowing(); };
        co_await WaitBounded(closed, MAX_APP_OPEN_WAIT_TIME, &timedOut, kGameOrRealTime);
    }
    Load();
}

void Splash::Load() {
    if (_loading) return;
    _loading = true;
    SetProgress(0.8f);
    // On the hub, so the step survives the change of scene.
    kit::Coroutines::StartRoutine(FinishLoad(engine::ObjectRef<Splash>(this)));
}

Splash* BuildSplash(engine::Engine& engine) {
    engine::GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* back = engine.CreateObject("LoadingBar", canvas);
    auto& backRect = engine::RectTransform::Ensure(*back);
    backRect.SetAnchors({0.15f, 0.1f}, {0.85f, 0.12f});
    backRect.SetSizeDelta({0, 0});
    back->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.4f));
    engine::GameObject* fill = engine.CreateObject("Fill", back);
    auto& fillRect = engine::RectTransform::Ensure(*fill);
    fillRect.SetAnchors({0, 0}, {0, 1});
    fillRect.SetSizeDelta({0, 0});
    fill->AddComponent<engine::Image>()->SetColor(engine::Color(0.95f, 0.8f, 0.2f, 1));
    Splash* splash = engine.CreateObject("SplashScreen")->AddComponent<Splash>();
    splash->slider = &fillRect;
    return splash;
}

} // namespace app
