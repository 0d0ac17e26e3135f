/*
 * Small adapters without state of their own pass the studio SDK's questions on to the consent,
 * platform and user id controllers. Those that need a TavrixApi or TavrixRemoteConfig object look
 * it up on every call and answer with an empty value while there is none. WireStudioSdk registers
 * the adapters first, then reloads the assets and builds the cheat panel from them. The
 * game-started event runs the other way, from the game session into a studio asset.
 */
#include "app/StudioWiring.h"

#include "engine/core/Engine.h"
#include "gates/UserConsentController.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/TavrixRemoteConfig.h"
#include "platform/client/UserIdController.h"
#include "studio_sdk/assets/StudioAssets.h"
#include "studio_sdk/cheats/CheatPanelOverlay.h"
#include "studio_sdk/services/StudioServices.h"

namespace app {

namespace {

norrel::RemoteValue ToStudio(const platform::RemoteValue& value) {
    if (!value) return std::monostate{};
    return std::visit(
        [](const auto& v) -> norrel::RemoteValue {
            using V = std::decay_t<decltype(v)>;
            // Widens the two narrow number types and passes the rest through: int 7 becomes a
            // 64-bit 7, while 0.1f becomes about 0.1000000015, which does not equal the double
            // 0.1.
            if constexpr (std::is_same_v<V, int>)
                return std::int64_t{v};
            else if constexpr (std::is_same_v<V, float>)
                return static_cast<double>(v);
            else
                return v;
        },
        *value);
}

class Consent final : public norrel::IConsentService {
public:
    bool IsConsentSet() const override { return gates::UserConsentController::IsConsentSet(); }
    bool IsConsentTavrix() const override { return gates::UserConsentController::IsConsentTavrix(); }
    void AddConsentChanged(std::function<void()> callback) override {
        gates::UserConsentController::OnConsentChanged().Add(std::move(callback));
    }
};

class PlatformRemoteVariables final : public norrel::IPlatformRemoteVariables {
public:
    bool IsInitialized() const override {
        auto* config = platform::TavrixRemoteConfig::Instance();
        return config && config->IsInitialised();
    }
    std::vector<std::pair<std::string, norrel::RemoteValue>> Variables() const override {
        std::vector<std::pair<std::string, norrel::RemoteValue>> variables;
        if (auto* config = platform::TavrixRemoteConfig::Instance())
            for (const auto& [name, value] : config->GetAllValues()) variables.emplace_back(name, ToStudio(value));
        return variables;
    }
};

class PlatformClient final : public norrel::IPlatformClient {
public:
    void ExecuteWhenInited(std::function<void()> action) override {
        // Without an instance the action is dropped, not queued, so the services have to exist
        // before a caller relies on it.
        if (auto* api = platform::TavrixApi::Instance()) api->ExecuteWhenInited(std::move(action));
    }
    std::string UserId() const override { return Read(&platform::TavrixApi::UserId); }
    std::string Idfa() const override { return Read(&platform::TavrixApi::Idfa); }
    std::string Idfv() const override { return Read(&platform::TavrixApi::Idfv); }
    std::optional<norrel::PlatformStatusSummary> Status() const override {
        auto* api = platform::TavrixApi::Instance();
        if (!api || !api->GetStatusResponse()) return std::nullopt;
        return norrel::PlatformStatusSummary{api->GetStatusResponse()->isHT, api->GetStatusResponse()->adVariant};
    }
    std::string ApiBaseUrl() const override {
        auto* api = platform::TavrixApi::Instance();
        return api ? api->ApiBaseUrl() : std::string();
    }

private:
    // Takes the getter as a member pointer so the three ids share one null check; returning by
    // value keeps the text valid apart from the api object.
    static std::string Read(const std::string& (platform::TavrixApi::*field)() const) {
        auto* api = platform::TavrixApi::Instance();
        return api ? (api->*field)() : std::string();
    }
};

class PlayerIdentifiers final : public norrel::IPlayerIdentifiers {
public:
    void ExecuteOnAdvertisingId(std::function<void()> action) override {
        platform::UserIdController::ExecuteOnAdvertisingId(std::move(action));
    }
};

class AssetEvent final : public session::IGameEvent {
public:
    void Raise() override {
        // Looked up at each raise because WireStudioSdk clears and reloads the assets, which a
        // stored pointer might not survive. A missing asset makes the raise do nothing.
        if (engine::GameEvent* event = norrel::StudioAssets::Shared().FindEvent("gameStarted")) event->Raise();
    }
};

} // namespace

void WireStudioSdk(std::ostream& err) {
    // The SDK is handed plain addresses, so the adapters are statics that outlive this call;
    // calling again registers the same four objects.
    static Consent consent;
    static PlatformRemoteVariables remoteVariables;
    static PlatformClient client;
    static PlayerIdentifiers identifiers;
    norrel::StudioServices::SetConsent(&consent);
    norrel::StudioServices::SetPlatformRemoteVariables(&remoteVariables);
    norrel::StudioServices::SetPlatformClient(&client);
    norrel::StudioServices::SetPlayerIdentifiers(&identifiers);

    std::string error;
    engine::Engine* engine = engine::Engine::Current();
    // Cleared ahead of the engine check: with no engine the services stay registered but no assets
    // are left.
    norrel::StudioAssets::Shared().Clear();
    if (!engine) return;
    norrel::StudioAssets& assets = norrel::StudioAssets::Shared();
    // A failed load is only reported; the overlay below is still built from whatever the lookups
    // find.
    if (!assets.LoadFromResources(engine->GetResources(), &error)) err << "klondike: studio assets: " << error << "\n";
    // The cheat panel over every scene, for testers.
    norrel::CheatPanelOverlay::Build(*engine, assets.FindEvent("openCheatPanel"),
                                     assets.FindVariable<bool>("isCheatsAllowed"));
}

session::IGameEvent* StudioGameStarted() {
    static AssetEvent gameStarted;
    return &gameStarted;
}

} // namespace app
