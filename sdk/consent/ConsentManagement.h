#pragma once

// What the consent controller needs of a consent-management platform (CMP): the calls and the
// data it reads. The desktop's implementation is the stand-in in sdk/consent; the app installs it.
// Callbacks arrive on the main thread, never inside the call that asked for them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gates::cmp {

// One service of the CMP's list and the user's answer for it.
struct ServiceConsent {
    std::string dataProcessor; // the service's name
    std::string templateId;
    bool status = false;
    bool isEssential = false;
};

struct ReadyStatus {
    bool shouldCollectConsent = false;
    std::vector<ServiceConsent> consents;
};

struct UserResponse {
    std::vector<ServiceConsent> consents;
};

struct ConsentUpdatedEvent {
    std::vector<ServiceConsent> consents;
};

struct TcfVendor {
    int id = 0;
    std::string name;
    std::optional<bool> consent; // no value: the user gave no answer for the vendor
};

struct TcfData {
    std::string tcString;
    std::vector<TcfVendor> vendors;
};

struct UspData {
    std::string uspString;
    bool optedOut = false;
};

struct Options {
    bool consentMediation = false;
    bool debugMode = false;
    std::string rulesetId;
};

enum class FirstLayerLayout {
    Popup,
    Sheet,
    Full
};

struct BannerSettings {
    FirstLayerLayout layout = FirstLayerLayout::Popup;
};

class IConsentManagement {
public:
    virtual ~IConsentManagement() = default;

    virtual void SetOptions(const Options& options) = 0;
    virtual void Initialize(std::function<void(const ReadyStatus&)> onReady,
                            std::function<void(const std::string&)> onError) = 0;
    // Shows the first layer (the consent dialog); onDismiss gets the user's answers.
    virtual void ShowFirstLayer(const BannerSettings& settings, std::function<void(const UserResponse&)> onDismiss) = 0;
    // Forgets the stored choices.
    virtual void ClearUserSession(std::function<void()> onSuccess, std::function<void(const std::string&)> onError) = 0;
    // Every later change of the choices; returns a handle for Unsubscribe.
    virtual int SubscribeOnConsentUpdated(std::function<void(const ConsentUpdatedEvent&)> handler) = 0;
    virtual void UnsubscribeOnConsentUpdated(int handle) = 0;
    virtual void GetTCFData(std::function<void(const TcfData&)> handler) = 0;
    // Nothing before initialisation or when the ruleset has no US-privacy framework.
    virtual std::optional<UspData> GetUSPData() = 0;
    virtual bool IsInitialized() const = 0;
};

// The CMP in use; none until the app installs one (the controller then keeps retrying its
// initialisation, as after any SDK error).
class ConsentManagement {
public:
    static IConsentManagement* Get();
    static void Install(std::unique_ptr<IConsentManagement> sdk);
};

} // namespace gates::cmp
