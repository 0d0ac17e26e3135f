#pragma once

// The game's own controller over the consent-management platform: initialises it inside a privacy
// region (accept-all mode outside), shows its first layer to a GDPR user who has not answered,
// keeps the last service list and TCF data, and answers per-service and per-vendor queries from
// them. One engine object "Usercentrics", kept across scene loads. Main thread only.

#include "engine/core/Engine.h"
#include "sdk/consent/ConsentManagement.h"
#include "kit/settings/ConfigScriptable.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gates {

struct UsercentricsSettings : kit::SerializableSettings<UsercentricsSettings> {
    static constexpr const char* kConfigMember = "usercentricsSettings";
    std::string RulesetIDAndroid;
    std::string RulesetIDIos;
    std::string EnglishDefaultMessage = "This uses device info for more personalized ads and content";
    std::vector<std::string> LocalizationMessages;
    // The service name of the further ad network of the provider table (its lower-case form is its
    // match word and ad word).
    std::string extraAdNetworkName = "Smaato";
};
TX_JSON_RECORD(UsercentricsSettings, RulesetIDAndroid, RulesetIDIos, EnglishDefaultMessage, LocalizationMessages,
               extraAdNetworkName)

struct DataProvider {
    std::string name;
    std::string templateId;
    bool isAds = false;
    std::string partname;
};

class UserCentricsController : public engine::Component {
public:
    static constexpr const char* FirstRunKey = "ucfirst"; // raw preferences key

    // The existing instance, else one found in the loaded scenes, else a new object "Usercentrics".
    static UserCentricsController* instance();

    std::function<void()> onSet;
    std::function<void()> onChanged;

    bool IsUpdated() const { return _isUpdated; }
    bool IsAcceptAll() const { return _isAcceptAll; }
    bool IsLoaded() const { return IsConsentSet(); }
    const std::optional<std::vector<cmp::ServiceConsent>>& Consents() const { return _consents; }
    static const std::optional<cmp::TcfData>& TCFData();
    static const std::string& TCFString();

    // Accept-all outside both privacy regions, else the CMP's initialisation.
    void InitializeController();
    // The first layer, also opened by the privacy buttons at any time.
    void ShowFirstLayer();

    bool IsConsentSet() const;
    bool IsConsentAds();
    bool IsConsentAnalytics() const { return false; }
    bool IsConsentFacebook();
    bool GetConsentFacebook() const;
    bool IsConsentTavrix();
    bool IsConsentAmazon() const;
    bool IsConsentLiveramp() const;
    bool IsCPPAOptedOut() const;
    bool GetAteFlagValue() const;
    bool GetConsentFirebase();
    bool GetConsentByName(const std::string& name) const;
    bool GetConsentByVendorID(int id) const;
    bool GetConsentByVendorName(const std::string& part) const;
    std::optional<cmp::ServiceConsent> GetServiceConsent(const std::string& templateId) const;
    std::optional<cmp::ServiceConsent> GetServiceConsentByTemplate(const std::string& templateId) const {
        return GetServiceConsent(templateId);
    }
    std::optional<cmp::ServiceConsent> GetServiceConsentByPartname(const std::string& partname) const;

    // The table row of a service (never fails: unknown services count as advertising).
    DataProvider GetDataProvider(const cmp::ServiceConsent& service) const;
    const std::vector<DataProvider>& dataProviders() const { return _dataProviders; }

    // Forgets the run's state (for a fresh start in tests).
    static void ResetStatics();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void _Init();
    void _OnInit(const cmp::ReadyStatus& status);
    void UpdateServices(const std::vector<cmp::ServiceConsent>& consents);
    void _OnServicesUpdated();
    std::optional<cmp::ServiceConsent> FindByName(const std::string& name) const;
    std::optional<cmp::TcfVendor> FindVendor(int id) const;
    std::optional<cmp::TcfVendor> FindVendorByPart(const std::string& part) const;
    bool IsAdsWord(const std::string& lowerName) const;

    bool _isUpdated = false;
    bool _isAcceptAll = false;
    bool _isSubscribed = false;
    bool _isSetupDone = false;
    int _subscription = -1;
    std::optional<std::vector<cmp::ServiceConsent>> _consents;
    std::optional<bool> _isConsentAdsCustom, _isConsentFacebook, _isConsentTavrixGmbh, _isConsentFirebase;
    std::vector<DataProvider> _dataProviders;
    DataProvider _defaultProviderAds{"", "", true, ""};
    std::vector<std::string> _possibleAdsPartnames;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace gates
