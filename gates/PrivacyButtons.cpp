/*
 * Shows or hides the region panels and opens the privacy page. A region button subscribes its
 * click handler in Start, then asks on a timer whether its region applies; the two subclasses
 * supply that test and the click action. The policy link picks a built-in address in Awake and
 * decides at each click whether the remote one may replace it. Both kinds keep the callback id, so
 * OnDestroy can remove a handler that captures this.
 */
#include "gates/PrivacyButtons.h"

#include "engine/device/AppInfo.h"
#include "engine/device/UrlLauncher.h"
#include "gates/ConsentRequirements.h"
#include "gates/UserConsentController.h"
#include "kit/log/ZeoLogger.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace gates {

// ---- the region buttons

void RegionPrivacyButton::Start() {
    _button = GetGameObject().GetComponent<engine::Button>();
    if (_button) _click = _button->onClick.Add([this] { Click(); });
    Refresh();
}

void RegionPrivacyButton::OnDestroy() {
    if (_button && !_click.IsEmpty()) _button->onClick.Remove(_click);
    _click = engine::CallbackId();
}

void RegionPrivacyButton::Update() {
    // The timer starts full, so the first Update refreshes at once; later refreshes come after at
    // least 0.3 s of summed frame time.
    _timer += static_cast<float>(GetEngine().DeltaTime());
    if (_timer < UpdateInterval) return;
    _timer = 0;
    Refresh();
}

void RegionPrivacyButton::Refresh() {
    if (panel) panel->SetActive(IsRegion());
}

bool GDPRButton::IsRegion() const {
    // An unset answer does not equal true, so the panel stays hidden until the region is known.
    return ConsentRequirements::IsGdpr() == true;
}
void GDPRButton::Click() {
    UserConsentController::OnClickPrivacyButton();
}

bool CPPAButton::IsRegion() const {
    return ConsentRequirements::IsCcpa() == true;
}
void CPPAButton::Click() {
    UserConsentController::OnClickCPPAButton();
}

// ---- the privacy-policy link

bool PrivacyPolicyClickable::IsHttpsUrl(const std::string& text) {
    // An https address with a host and no spaces or control characters (the opener gets it as one
    // argument, but a page address has no business carrying more).
    static const std::regex pattern(R"(^https://[A-Za-z0-9.\-]+(:[0-9]{1,5})?(/[^\s]*)?$)");
    // The length test comes first, so the regex sees at most 2047 characters.
    return text.size() < 2048 && std::regex_match(text, pattern) && engine::UrlLauncher::IsOpenableLink(text);
}

void PrivacyPolicyClickable::Awake() {
    std::string company = engine::AppInfo::CompanyName();
    std::transform(company.begin(), company.end(), company.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& settings = PrivacyPolicySettings::i();
    // The name is in lower case by now, so the search ignores case.
    _defaultUrl = company.find("norrel") != std::string::npos ? settings.studioPrivacyPolicyUrl
                                                              : settings.publisherPrivacyPolicyUrl;
    _privacyPolicyUrl =
        std::make_unique<kit::FirebaseRemoteCachedValue<std::string>>("privacy_policy_url", _defaultUrl);
    _button = GetGameObject().GetComponent<engine::Button>();
    if (_button) _click = _button->onClick.Add([this] { OnClick(); });
}

void PrivacyPolicyClickable::OnDestroy() {
    if (_button && !_click.IsEmpty()) _button->onClick.Remove(_click);
    _click = engine::CallbackId();
}

std::string PrivacyPolicyClickable::Url() {
    // An empty remote value falls back silently; a rejected one is logged first.
    const std::string remote = _privacyPolicyUrl ? _privacyPolicyUrl->Value() : "";
    if (IsHttpsUrl(remote)) return remote;
    if (!remote.empty()) kit::ZeoLogger::Log("[UserConsent]: the remote privacy page is not an https address");
    return _defaultUrl;
}

void PrivacyPolicyClickable::OnClick() {
    const std::string url = Url();
    if (!engine::UrlLauncher::Open(url)) kit::ZeoLogger::LogError("[UserConsent]: the privacy page was not opened");
}

} // namespace gates
