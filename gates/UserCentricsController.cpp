/*
 * Turns the consent platform's answers into yes-or-no queries. InitializeController either enters
 * accept-all mode or runs _Init, which retries until the platform is ready; _OnInit then shows the
 * first layer or takes the stored consents. Both routes lead to UpdateServices, which stores the
 * list, clears the cached answers and has _OnServicesUpdated fetch the TCF data and raise
 * onChanged. The service list belongs to the component, while the TCF data is static and outlives
 * it.
 */
#include "gates/UserCentricsController.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "gates/ConsentRequirements.h"
#include "kit/log/ZeoLogger.h"
#include "kit/settings/ZeoLoggerSettings.h"
#include "kit/startup/Coroutines.h"

#include <algorithm>
#include <cctype>

namespace gates {

namespace {

const char* const LogPrefix = "[USERCENTRICS]: ";

UserCentricsController* _instance = nullptr;
std::optional<cmp::TcfData> _tcfData;
std::string _tcfString;

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each row holds the exact service name, the template id, whether it counts as advertising, and a
// lower-case match word. Row order matters to the word search in GetDataProvider, which takes the
// first hit: "Facebook SDK Android" contains both "facebook sdk" and "facebook", and gets the SDK
// row because that stands first.
std::vector<DataProvider> Table(const std::string& extraName) {
    const std::string extraLower = Lower(extraName);
    return {
        {"Admob", "r7rvuoyDz", true, "admob"},
        {"Amazon Mobile Ads", "1dArEN3cO", true, "amazon"},
        {"AppLovin", "fHczTMzX8", true, "applovin"},
        {"AppLovin Max SDK", "v324c3_9o", true, "max sdk"},
        {"Facebook Audience Network", "ax0Nljnj2szF_r", true, "audience"},
        {"Facebook SDK", "ocv9HNX_g", true, "facebook sdk"},
        {"Facebook", "1XvFW-Y2k", true, "facebook"},
        {"AdColony", "J64M6DKwx", true, "adcolony"},
        {"InMobi", "ykdq8J5a9MExGT", true, "inmobi"},
        {"Fyber", "H17alcVo_iZ7", true, "fyber"},
        {"Google Ads", "S1_9Vsuj-Q", true, "google ads"},
        {"ironSource", "9dchbL797", true, "ironsource"},
        {"Liftoff", "EMD3qUMa8", true, "liftoff"},
        {"Mintegral SDK", "E6AgqirYV", true, "mintegral"},
        {"Pangle SDK", "HWSNU_Ll1", true, "pangle"},
        {extraName, "hpb62D82I", true, extraLower},
        {"Verve HyBid (PubNative)", "5bv4OvSwoXKh-G", true, "verve"},
        {"Vungle", "jk3jF2tpw", true, "vungle"},
        {"Yahoo", "HDgHqlS_c", true, "yahoo"},
        {"Usercentrics Consent Management Platform", "H1Vl5NidjWX", false, "usercentrics consent"},
        {"Tavrix GmbH", "", false, "tavrix"},
        {"Firebase", "42vRvlulK96R-F", false, "firebase"},
        {"Flurry Analytics", "X5abD8nSKYLKSi", false, "flurry analytics"},
    };
}

} // namespace

// Only Awake stores the pointer, so a component found here before its Awake is searched for again
// on the next call. The result is null when there is no current engine.
UserCentricsController* UserCentricsController::instance() {
    if (_instance) return _instance;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    if (auto* found = engine->FindObjectOfType<UserCentricsController>(true)) return found;
    engine::GameObject* object = engine->CreateObject("Usercentrics");
    return object->AddComponent<UserCentricsController>();
}

const std::optional<cmp::TcfData>& UserCentricsController::TCFData() {
    return _tcfData;
}
const std::string& UserCentricsController::TCFString() {
    return _tcfString;
}

// Clears only the statics; a live component keeps its own service list and flags.
void UserCentricsController::ResetStatics() {
    _instance = nullptr;
    _tcfData.reset();
    _tcfString.clear();
}

void UserCentricsController::Awake() {
    // The first component wins; a later one removes its whole game object, not just itself.
    if (_instance && _instance != this) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    _instance = this;
    if (_isSetupDone) return;
    GetGameObject().SetName("Usercentrics");
    const auto& settings = UsercentricsSettings::i();
    _dataProviders = Table(settings.extraAdNetworkName);
    // These words are searched for in lower-cased service names, so an entry with a capital letter
    // would never match.
    _possibleAdsPartnames = {
        "adcolony",    "applovin", "bidmachine", "chartboost", "criteo",   "csj",
        "dt exchange", "admob",    "ad manager", "hyprmx",     "inmobi",   "ironsource",
        "line",        "maio",     "mintegral",  "mobilefuse", "mytarget", "nend",
        "ogury",       "smaato",   "tapjoy",     "tencent",    "pangle",   Lower(settings.extraAdNetworkName),
        "verve",       "liftoff",  "yandex"};
    if (auto* sdk = cmp::ConsentManagement::Get())
        sdk->SetOptions({true, kit::ZeoLoggerSettings::i().isLog, settings.RulesetIDAndroid});
    _isSubscribed = false;
    _isUpdated = false;
    GetEngine().DontDestroyOnLoad(&GetGameObject());
    _isSetupDone = true;
}

void UserCentricsController::OnDestroy() {
    *_alive = false;
    // A duplicate destroyed by Awake also comes through here and must not clear the pointer to the
    // live instance.
    if (_instance == this) _instance = nullptr;
    // The id starts at -1, which means that nothing was subscribed.
    if (_subscription >= 0)
        if (auto* sdk = cmp::ConsentManagement::Get()) sdk->UnsubscribeOnConsentUpdated(_subscription);
}

void UserCentricsController::InitializeController() {
    _isUpdated = false;
    // An unset answer also differs from true and would select accept-all, so the region must be
    // known before this call; AskConsent checks IsReady first.
    if (ConsentRequirements::IsGdpr() != true && ConsentRequirements::IsCcpa() != true) {
        _isAcceptAll = true;
        _OnServicesUpdated();
        return;
    }
    _Init();
}

void UserCentricsController::_Init() {
    _isUpdated = false;
    std::weak_ptr<bool> alive = _alive;
    // Runs _Init again after one second, with no limit on attempts, so a platform installed late
    // is still picked up. The lambda is copied into the platform's error callback and may run
    // after this component is gone, hence the flag check before _Init.
    auto retry = [this, alive](const std::string& message) {
        engine::Log::Info(std::string("[USERCENTRICS] AutoInitialize is ") + message);
        kit::Coroutines::ActionDelayed(
            [this, alive] {
                if (auto a = alive.lock(); a && *a) _Init();
            },
            1.0);
    };
    cmp::IConsentManagement* sdk = cmp::ConsentManagement::Get();
    if (!sdk) {
        retry("not available: no consent platform installed");
        return;
    }
    // Repeated from Awake, which skips this step when no platform is installed yet.
    sdk->SetOptions({true, kit::ZeoLoggerSettings::i().isLog, UsercentricsSettings::i().RulesetIDAndroid});
    sdk->Initialize(
        [this, alive](const cmp::ReadyStatus& status) {
            if (auto a = alive.lock(); a && *a) _OnInit(status);
        },
        [retry](const std::string& message) { retry(message); });
}

void UserCentricsController::_OnInit(const cmp::ReadyStatus& status) {
    const std::optional<bool> gdpr = ConsentRequirements::IsGdpr();
    engine::Log::Info(std::string("[USERCENTRICS] IsGdpr ") + (gdpr ? (*gdpr ? "true" : "false") : "unset"));
    // Only a GDPR user who still has to answer gets the dialog. This branch returns without
    // touching the service list, so IsConsentSet stays false until the response reaches
    // UpdateServices. A user under CCPA alone goes on to the stored consents below, even if
    // shouldCollectConsent is set.
    if (status.shouldCollectConsent && gdpr == true) {
        // The key must be read before it is written, or no run would count as the first. It is
        // saved before the dialog opens, so a run that ends at the dialog is not a first run next
        // time.
        const bool firstRun = !engine::PlayerPrefs::HasKey(FirstRunKey);
        engine::PlayerPrefs::SetInt(FirstRunKey, 1);
        engine::PlayerPrefs::Save();
        if (firstRun) {
            if (auto* sdk = cmp::ConsentManagement::Get())
                sdk->ClearUserSession(
                    [] { kit::ZeoLogger::Log(std::string(LogPrefix) + "Reset succesfull"); },
                    [](const std::string&) { kit::ZeoLogger::Log(std::string(LogPrefix) + "Reset failed"); });
            std::weak_ptr<bool> alive = _alive;
            // The layer follows the clearing by time alone: both callbacks above only log, so a
            // failed reset still leads to the dialog.
            kit::Coroutines::ActionDelayed(
                [this, alive] {
                    if (auto a = alive.lock(); a && *a) ShowFirstLayer();
                },
                0.2);
        } else {
            ShowFirstLayer();
        }
        return;
    }
    UpdateServices(status.consents);
    // _OnInit can run again after another InitializeController. Without this guard a second
    // handler would be added and the first id overwritten, leaving OnDestroy unable to cancel it.
    if (!_isSubscribed) {
        _isSubscribed = true;
        if (auto* sdk = cmp::ConsentManagement::Get()) {
            std::weak_ptr<bool> alive = _alive;
            _subscription = sdk->SubscribeOnConsentUpdated([this, alive](const cmp::ConsentUpdatedEvent& event) {
                if (auto a = alive.lock(); !a || !*a) return;
                engine::Log::Info("[USERCENTRICS] OnConsentUpdated ");
                UpdateServices(event.consents);
            });
        }
    }
}

void UserCentricsController::ShowFirstLayer() {
    cmp::IConsentManagement* sdk = cmp::ConsentManagement::Get();
    if (!sdk) return;
    std::weak_ptr<bool> alive = _alive;
    // The response replaces the whole service list, so a changed answer takes the same path as the
    // first one.
    sdk->ShowFirstLayer({cmp::FirstLayerLayout::Sheet}, [this, alive](const cmp::UserResponse& response) {
        if (auto a = alive.lock(); a && *a) UpdateServices(response.consents);
    });
}

void UserCentricsController::UpdateServices(const std::vector<cmp::ServiceConsent>& consents) {
    _consents = consents;
    // The cached answers were computed from the old list. They must be cleared before
    // _OnServicesUpdated, whose callbacks may query them again; a newly added cache needs its
    // reset here too.
    _isConsentAdsCustom.reset();
    _isConsentFacebook.reset();
    _isConsentTavrixGmbh.reset();
    _isConsentFirebase.reset();
    std::string list;
    for (const auto& c : consents) list += c.dataProcessor + "=" + (c.status ? "true" : "false") + "; ";
    kit::ZeoLogger::Log(std::string(LogPrefix) + "services " + list);
    _OnServicesUpdated();
}

void UserCentricsController::_OnServicesUpdated() {
    // onSet comes before onChanged, while IsConsentSet is still false. It can run twice if a
    // second list arrives before the TCF data of the first.
    if (!_isUpdated && onSet) onSet();
    if (_isAcceptAll) {
        _isUpdated = true;
        if (onChanged) onChanged();
        return;
    }
    cmp::IConsentManagement* sdk = cmp::ConsentManagement::Get();
    if (!sdk) return;
    std::weak_ptr<bool> alive = _alive;
    sdk->GetTCFData([this, alive](const cmp::TcfData& data) {
        if (auto a = alive.lock(); !a || !*a) return;
        _tcfData = data;
        _tcfString = data.tcString;
        // Set after the TCF data and before onChanged, so a listener finds IsConsentSet true and
        // the vendor queries up to date.
        _isUpdated = true;
        if (onChanged) onChanged();
    });
}

bool UserCentricsController::IsConsentSet() const {
    // A list alone is not enough: between UpdateServices and the arrival of the TCF data,
    // _consents has a value but _isUpdated is false, so the answer is still no.
    return (_consents.has_value() || _isAcceptAll) && _isUpdated;
}

// The match is exact and case-sensitive, and the first of several equal names wins.
std::optional<cmp::ServiceConsent> UserCentricsController::FindByName(const std::string& name) const {
    if (!_consents) return std::nullopt;
    for (const auto& c : *_consents)
        if (c.dataProcessor == name) return c;
    return std::nullopt;
}

std::optional<cmp::ServiceConsent> UserCentricsController::GetServiceConsent(const std::string& templateId) const {
    if (!_consents) return std::nullopt;
    for (const auto& c : *_consents)
        if (c.templateId == templateId) return c;
    return std::nullopt;
}

std::optional<cmp::ServiceConsent>
UserCentricsController::GetServiceConsentByPartname(const std::string& partname) const {
    // Only the service name is lowered, so the caller must pass a lower-case word; an empty one
    // matches the first service.
    if (!_consents) return std::nullopt;
    for (const auto& c : *_consents)
        if (Contains(Lower(c.dataProcessor), partname)) return c;
    return std::nullopt;
}

// Affects only the log wording in GetDataProvider, not its result. Empty words are skipped because
// an empty string is found in every name. The short word "ads" matches inside others too, as in
// "downloads".
bool UserCentricsController::IsAdsWord(const std::string& lowerName) const {
    for (const auto& part : _possibleAdsPartnames)
        if (!part.empty() && Contains(lowerName, part)) return true;
    return Contains(lowerName, "ads") || Contains(lowerName, "monetiz") || Contains(lowerName, "adverti");
}

DataProvider UserCentricsController::GetDataProvider(const cmp::ServiceConsent& service) const {
    // Exact matches go first: the whole table is searched by name, then by template id, and only
    // then by match word. A service that fails all three gets the default row, which counts as
    // advertising, so refusing an unknown service also turns IsConsentAds false.
    for (const auto& row : _dataProviders)
        if (row.name == service.dataProcessor) return row;
    for (const auto& row : _dataProviders)
        if (row.templateId == service.templateId) return row;
    const std::string lower = Lower(service.dataProcessor);
    for (const auto& row : _dataProviders)
        if (!row.partname.empty() && Contains(lower, row.partname)) return row;
    kit::ZeoLogger::Log(std::string(IsAdsWord(lower) ? "Warning: " : "Not found ") + service.dataProcessor);
    return _defaultProviderAds;
}

bool UserCentricsController::IsConsentAds() {
    if (_isAcceptAll) return true;
    if (!_consents) {
        engine::Log::Info("Trying to get IsConsentAds when contesnts is not updated! - Use FALSE value");
        return false;
    }
    // One refused advertising service makes the answer false. With Admob accepted, Firebase
    // refused and Vungle refused, Firebase is passed over as not advertising and Vungle decides.
    // Status is tested first, so accepted services skip the table search and its log line. The
    // result is kept until the next UpdateServices.
    if (!_isConsentAdsCustom) {
        bool all = true;
        for (const auto& c : *_consents)
            if (!c.status && GetDataProvider(c).isAds) {
                all = false;
                break;
            }
        _isConsentAdsCustom = all;
    }
    return *_isConsentAdsCustom;
}

bool UserCentricsController::IsConsentFacebook() {
    if (_isAcceptAll) return true;
    if (!_consents) return false;
    if (!_isConsentFacebook) {
        // The SDK entry takes precedence even when it is refused; the plain name is used only if
        // that entry is absent.
        auto service = FindByName("Facebook SDK");
        if (!service) service = FindByName("Facebook");
        _isConsentFacebook = service && service->status;
    }
    return *_isConsentFacebook;
}

// Stricter than IsConsentFacebook: there is no fallback to the plain "Facebook" entry, so a list
// with only that one gives false here.
bool UserCentricsController::GetConsentFacebook() const {
    if (_isAcceptAll) return true;
    auto service = FindByName("Facebook SDK");
    return service && service->status;
}

bool UserCentricsController::IsConsentTavrix() {
    if (_isAcceptAll) return true;
    if (!_consents) return false;
    if (!_isConsentTavrixGmbh) {
        auto service = FindByName("Tavrix GmbH");
        // A list without this service counts as a refusal.
        _isConsentTavrixGmbh = service && service->status;
    }
    return *_isConsentTavrixGmbh;
}

bool UserCentricsController::IsConsentAmazon() const {
    if (_isAcceptAll) return true;
    auto service = FindByName("Amazon Mobile Ads");
    // Catches a differently worded entry, such as "Amazon Ads", when the exact name is absent.
    if (!service) service = GetServiceConsentByPartname("amazon");
    return service && service->status;
}

bool UserCentricsController::GetConsentFirebase() {
    if (_isAcceptAll) return true;
    if (!_consents) return false;
    if (!_isConsentFirebase) {
        // Looked up by template id, so a changed display name does not matter. The same id stands
        // in the provider table, and the two must stay equal.
        auto service = GetServiceConsent("42vRvlulK96R-F");
        _isConsentFirebase = service && service->status;
    }
    return *_isConsentFirebase;
}

std::optional<cmp::TcfVendor> UserCentricsController::FindVendor(int id) const {
    // Vendor lookups read the static TCF data, not the service list, and find nothing until it has
    // been fetched.
    if (!_tcfData) return std::nullopt;
    for (const auto& v : _tcfData->vendors)
        if (v.id == id) return v;
    return std::nullopt;
}

std::optional<cmp::TcfVendor> UserCentricsController::FindVendorByPart(const std::string& part) const {
    if (!_tcfData) return std::nullopt;
    for (const auto& v : _tcfData->vendors)
        if (Contains(Lower(v.name), part)) return v;
    return std::nullopt;
}

bool UserCentricsController::IsConsentLiveramp() const {
    if (_isAcceptAll) return true;
    // CCPA is tested first and works by opt-out: consent holds unless the user has refused.
    // Otherwise the vendor must be listed, by id or else by name, and have consented.
    if (ConsentRequirements::IsCcpa() == true) return !IsCPPAOptedOut();
    auto vendor = FindVendor(97);
    if (!vendor) vendor = FindVendorByPart("liveramp");
    return vendor && vendor->consent == true;
}

bool UserCentricsController::IsCPPAOptedOut() const {
    cmp::IConsentManagement* sdk = cmp::ConsentManagement::Get();
    // Without an initialised platform or USP data the user counts as not opted out.
    if (!sdk || !sdk->IsInitialized()) return false;
    auto usp = sdk->GetUSPData();
    return usp && usp->optedOut;
}

bool UserCentricsController::GetAteFlagValue() const {
    if (_isAcceptAll) return true;
    auto service = FindByName("Facebook Audience Network");
    return service && service->status;
}

bool UserCentricsController::GetConsentByName(const std::string& name) const {
    if (_isAcceptAll) return true;
    // Accept-all is tested earlier, so in that mode even an empty name gives true.
    if (name.empty()) return false;
    auto service = FindByName(name);
    return service && service->status;
}

// Accept-all plays no part here, unlike in GetConsentByName; the answer rests on the TCF data
// alone.
bool UserCentricsController::GetConsentByVendorID(int id) const {
    auto vendor = FindVendor(id);
    return vendor && vendor->consent == true;
}

bool UserCentricsController::GetConsentByVendorName(const std::string& part) const {
    // The part must be in lower case, since only the vendor's name is lowered.
    auto vendor = FindVendorByPart(part);
    return vendor && vendor->consent == true;
}

} // namespace gates
