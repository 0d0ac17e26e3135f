#pragma once

// Components for the privacy buttons of the game's screens: the GDPR and do-not-sell buttons open
// the consent dialog and show their panel only for a user of their region; the privacy-policy link
// opens the remote page (an https address) or the built-in one in the browser.

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/settings/ConfigScriptable.h"

#include <memory>
#include <optional>
#include <string>

namespace gates {

struct PrivacyPolicySettings : kit::SerializableSettings<PrivacyPolicySettings> {
    static constexpr const char* kConfigMember = "privacyPolicySettings";
    // The built-in pages: the studio's (when the company name contains "norrel") and the other
    // publisher's.
    std::string studioPrivacyPolicyUrl = "https://norrel.example/privacy";
    std::string publisherPrivacyPolicyUrl = "https://publisher.example/privacy";
};
TX_JSON_RECORD(PrivacyPolicySettings, studioPrivacyPolicyUrl, publisherPrivacyPolicyUrl)

// The shared behaviour of the two region buttons.
class RegionPrivacyButton : public engine::Component {
public:
    static constexpr float UpdateInterval = 0.3f;
    engine::GameObject* panel = nullptr; // shown exactly while the region's law applies

protected:
    virtual bool IsRegion() const = 0;
    virtual void Click() = 0;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();
    float _timer = UpdateInterval;
    engine::Button* _button = nullptr;
    engine::CallbackId _click;
};

class GDPRButton final : public RegionPrivacyButton {
protected:
    bool IsRegion() const override;
    void Click() override;
};

class CPPAButton final : public RegionPrivacyButton {
protected:
    bool IsRegion() const override;
    void Click() override;
};

class PrivacyPolicyClickable final : public engine::Component {
public:
    // The page a click opens: the remote page when it is an https address, else the built-in one.
    std::string Url();
    void OnClick();
    static bool IsHttpsUrl(const std::string& text);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string _defaultUrl;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<std::string>> _privacyPolicyUrl;
    engine::Button* _button = nullptr;
    engine::CallbackId _click;
};

} // namespace gates
