#pragma once

// The desktop stand-in of the consent-management platform. It keeps the user's per-service choices
// in a file of the data folder, shows its own consent dialog in the window (accept all, deny all,
// or a choice per service), and derives the TCF data (a vendor follows the service it belongs to)
// and the US-privacy data (opted out when any non-essential service is declined) from the choices.
// Every callback arrives through the engine's main-thread queue, on a later frame.
//
// Without a window the dialog's objects still exist: tests answer it (AnswerAcceptAll, Answer),
// and a headless run can answer every dialog at once (StandInSettings::autoAnswer).

#include "sdk/consent/ConsentManagement.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace sdk::consent {

struct ServiceInfo {
    std::string name;
    std::string templateId;
    bool isEssential = false;
};

struct VendorInfo {
    int id = 0;
    std::string name;
    std::string service; // the service whose choice the vendor's consent follows
};

enum class AutoAnswer {
    None,
    AcceptAll,
    DenyAll
};

struct StandInSettings {
    std::vector<ServiceInfo> services = DefaultServices();
    std::vector<VendorInfo> vendors = DefaultVendors();
    // Where the choices are kept. Empty: "consent.json" in the app's data folder.
    std::filesystem::path choicesFile;
    AutoAnswer autoAnswer = AutoAnswer::None;
    // The ruleset carries the US-privacy framework.
    bool usPrivacy = true;
    // The next initialisations fail with this message (for the retry road); empty: they succeed.
    std::string initializeError;

    static std::vector<ServiceInfo> DefaultServices();
    static std::vector<VendorInfo> DefaultVendors();
};

// "accept-all" / "deny-all" (the --consent option); nothing for any other text.
std::optional<AutoAnswer> ParseAutoAnswer(const std::string& text);

class StandIn final : public gates::cmp::IConsentManagement {
public:
    explicit StandIn(StandInSettings settings = {});
    ~StandIn() override;

    void SetOptions(const gates::cmp::Options& options) override;
    void Initialize(std::function<void(const gates::cmp::ReadyStatus&)> onReady,
                    std::function<void(const std::string&)> onError) override;
    void ShowFirstLayer(const gates::cmp::BannerSettings& settings,
                        std::function<void(const gates::cmp::UserResponse&)> onDismiss) override;
    void ClearUserSession(std::function<void()> onSuccess, std::function<void(const std::string&)> onError) override;
    int SubscribeOnConsentUpdated(std::function<void(const gates::cmp::ConsentUpdatedEvent&)> handler) override;
    void UnsubscribeOnConsentUpdated(int handle) override;
    void GetTCFData(std::function<void(const gates::cmp::TcfData&)> handler) override;
    std::optional<gates::cmp::UspData> GetUSPData() override;
    bool IsInitialized() const override;

    // ---- the dialog, for tests and headless runs
    bool IsDialogShown() const;
    void AnswerAcceptAll();
    void AnswerDenyAll();
    // Per-service answers by name; services not named are declined (essential ones stay accepted).
    void Answer(const std::map<std::string, bool>& choices);
    engine::GameObject* DialogObject() const;

    // What the SDK was told and asked, for tests.
    const gates::cmp::Options& LastOptions() const;
    int InitializeCalls() const;
    int ClearCalls() const;
    int FirstLayerCalls() const;
    void SetInitializeError(std::string message);
    // The choices as kept (nothing before the first answer).
    std::optional<std::map<std::string, bool>> StoredChoices() const;

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

} // namespace sdk::consent
