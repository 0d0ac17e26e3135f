#pragma once

// The one place where the system asks about privacy consent. It starts region detection, asks the
// consent provider for consent once the region is known (AskConsent), answers per-service and
// per-vendor queries, runs actions once consent is known (ExecuteOnReady), and on every consent
// change hands the ads consent and the US-privacy opt-out to the ads facade and raises
// OnConsentChanged. Every query answers false (an empty map) while no provider exists.
// Main thread only.
//
//   gates::UserConsentController::ExecuteOnReady([] { ... });          // once consent is known
//   auto id = gates::UserConsentController::OnConsentChanged().Add([] { ... });

#include "engine/core/Event.h"
#include "kit/net/UrlBuilder.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/SingletonMonoless.h"

#include <functional>
#include <memory>
#include <string>

namespace gates {

class UserCentricsController;

class IConsentProvider {
public:
    virtual ~IConsentProvider() = default;
    virtual engine::Event<>& OnConsentChanged() = 0;
    virtual void Initialize() = 0;
    virtual bool GetAteFlagValue() = 0;
    virtual bool IsConsentSet() = 0;
    virtual bool IsConsentAds() = 0;
    virtual bool IsConsentAnalytics() = 0;
    virtual bool IsConsentFacebook() = 0;
    virtual bool IsConsentTavrix() = 0;
    virtual bool IsConsentLiveramp() = 0;
    virtual bool IsConsentAmazon() = 0;
    virtual bool IsCPPAOptedOut() = 0;
    virtual bool GetConsentByName(const std::string& name) = 0;
    virtual bool GetConsentByVendorID(int id) = 0;
    virtual bool GetConsentByVendorName(const std::string& name) = 0;
    virtual void OnClickPrivacyButton() = 0;
    virtual void OnClickCPPAButton() = 0;
};

// The provider over the game's consent-management controller.
class UserCentricsConsentProvider final : public IConsentProvider {
public:
    UserCentricsConsentProvider();
    engine::Event<>& OnConsentChanged() override { return _onConsentChanged; }
    void Initialize() override;
    bool GetAteFlagValue() override;
    bool IsConsentSet() override;
    bool IsConsentAds() override;
    bool IsConsentAnalytics() override;
    bool IsConsentFacebook() override;
    bool IsConsentTavrix() override;
    bool IsConsentLiveramp() override;
    bool IsConsentAmazon() override;
    bool IsCPPAOptedOut() override;
    bool GetConsentByName(const std::string& name) override;
    bool GetConsentByVendorID(int id) override;
    bool GetConsentByVendorName(const std::string& name) override;
    void OnClickPrivacyButton() override;
    void OnClickCPPAButton() override;

private:
    UserCentricsController* uc();
    engine::Event<> _onConsentChanged{"OnConsentChanged"};
};

class UserConsentController : public kit::SingletonMonoless<UserConsentController> {
public:
    static IConsentProvider* consentProvider() { return _consentProvider.get(); }

    static bool IsConsentSet();
    static bool IsConsentAds();
    static bool IsConsentAnalytics();
    static bool IsConsentFacebook();
    static bool IsConsentAmazon();
    static bool IsConsentTavrix();
    static bool IsConsentLiveramp();
    static bool IsCPPAOptedOut();
    static bool GetConsentByName(const std::string& name);
    static bool GetConsentByVendorID(int vendorId);
    static bool GetConsentByVendorName(const std::string& name);
    static bool GetAteFlagValue();

    // The provider's initialisation when the region is known, else a new region detection.
    static void AskConsent();
    // Runs now when consent is set, else once it is (polled every frame).
    static void ExecuteOnReady(std::function<void()> action);
    // {"c_adv": "true"/"false"} once consent is set; empty before.
    static kit::UrlParams GetConsentDataParamsDict();
    // The same as query text ("c_adv=true"); the flag has no effect.
    static std::string GetConsentDataParamsUrl(bool isJointSymbolPrefix);

    static void OnClickPrivacyButton();
    static void OnClickCPPAButton();

    // Raised after every consent change, after the ads facade has been updated.
    static engine::Event<>& OnConsentChanged();

    static void CheckConsentRequirements();

    // Forgets the run's state (for a fresh start in tests).
    static void ResetStatics();

protected:
    void SetupSingleton() override;
    void StartService() override;
    void OnDispose() override;

private:
    static void _OnConsentChanged();

    static inline std::unique_ptr<IConsentProvider> _consentProvider;
    static inline std::unique_ptr<kit::ConditionWaitActionQueue> _queue;
    engine::CallbackId _providerHandler;
};

} // namespace gates
