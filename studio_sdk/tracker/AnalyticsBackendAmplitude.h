/*
 * Declares the backend that turns the tracker's reports into Amplitude events, on top of the same
 * buffering base the GameAnalytics backend uses. Reports come in through the overridden methods,
 * while the two ad handlers are private and are fed by mediation callbacks. The settings are
 * members that pair a remote key with a built-in default, so the backend can be steered without a
 * new build. Being in the sample and actually sending are separate states: one is a flag, the
 * other is whether a client pointer has been set.
 */
#pragma once

// Amplitude: the tracker's reports as named events with properties, and the ads the mediation SDK
// announces. Only a sampled share of installs sends anything; the first start-up with an API key
// draws once per install whether this one is in the sample, and every later run keeps that draw.
// Without an API key nothing is sent, and nothing is held either.

#include <memory>
#include <string>

#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "studio_sdk/services/StudioServices.h"
#include "studio_sdk/tracker/AnalyticsBackend.h"

namespace norrel {

// The member _self stores this object's own address, so an instance has to stay where it was built
// and must not be copied or moved. The tracker meets this by creating it with make_unique and
// keeping the pointer.
class AnalyticsBackendAmplitude final : public AnalyticsBackendWithBuffer {
public:
    static constexpr const char* SamplingKey = "IsAmplitudeEnabledForThisUser";
    // Fallback for serverURL below: without a remote value the events go to Amplitude's European
    // endpoint.
    static constexpr const char* DefaultServerUrl = "https://api.eu.amplitude.com/2/httpapi";

    AnalyticsBackendAmplitude();
    ~AnalyticsBackendAmplitude() override;

    void Init() override;
    void LogEvent(const std::string& eventStr, const std::optional<AnalyticsProperties>& properties) override;
    void SetUserProperty(const std::string& propertyName, const std::string& value) override;
    void SetTXUserId(const std::string& userId) override;

    void GameLoaded() override;
    void UIClick(const std::string& name) override;
    void TutorialStepStart(const std::string& stepName, Difficulty difficulty) override;
    void TutorialStepComplete(const std::string& stepName, Difficulty difficulty, int timeSpendInSec) override;
    void TutorialComplete(Difficulty difficulty) override;
    void CurrencyAdd(const std::string& typeId, int num, const std::string& reason) override;
    void CurrencySpent(const std::string& typeId, int num, const std::string& reason) override;
    void LevelStart(int levelIdx, bool isBoss) override;
    void LevelComplete(int levelIdx, bool isBoss, int score, int stars) override;
    void LevelFailed(int levelIdx, bool isBoss, int score, int stars) override;
    // An empty override: screen reports reach this backend through the tracker and end here
    // without an event.
    void ScreenOpened(const std::string&) override {}
    // Successful purchases end here as well, while failed ones have a real override in the next
    // method.
    void IapSuccess(const std::string&, const std::string&) override {}
    void IapFailed(const std::string& packageId, const std::string& price, const std::string& reason) override;
    void CustomEvent(const std::string& eventName, const std::optional<AnalyticsProperties>& data) override;
    void CustomEvent(const std::string& eventName) override;
    void CustomEventInt(const std::string& eventName, int value) override;
    void CustomEventString(const std::string& eventName, const std::string& value) override;
    void CustomDesignEvent(const std::string& eventName, const std::string& subDomain01, const std::string& subDomain02,
                           const std::string& subDomain03) override;
    void CustomProgressionStart(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CustomProgressionComplete(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CustomProgressionFail(const std::string& p1, const std::string& p2, const std::string& p3) override;

    // True does not mean events go out: an install in the sample but without an API key still has
    // no client. Ask IsSending for that.
    bool EnabledForThisUser() const { return enabledForThisUser; }
    bool IsSending() const { return instanceOrNull != nullptr; }

private:
    static AnalyticsProperties BuildCustomProperties(const std::string& p1, const std::string& p2,
                                                     const std::string& p3);
    void OnAdDisplayed(const AdInfo& ad);
    void OnAdRevenuePaid(const AdInfo& ad);
    AnalyticsProperties LevelProperties(int levelIdx);

    kit::FirebaseRemoteCachedValue<std::string> apiKey{"amplitude_api_key", ""};
    kit::FirebaseRemoteCachedValue<std::string> serverURL{"amplitude_server_url", DefaultServerUrl};
    // As the draw is kept per install, a later change of this rate reaches only installs that have
    // not drawn yet.
    kit::FirebaseRemoteCachedValue<int> samplingRate{"amplitude_sampling_rate", 20};
    kit::FirebaseRemoteCachedValue<std::string> balanceVariant{"balance_variant_id", ""};
    kit::FirebaseRemoteCachedValue<std::string> firebaseUserProperty01{"amplitude_user_property_01", ""};
    kit::FirebaseRemoteCachedValue<std::string> firebaseUserProperty02{"amplitude_user_property_02", ""};
    kit::FirebaseRemoteCachedValue<std::string> firebaseUserProperty03{"amplitude_user_property_03", ""};
    bool enabledForThisUser = false;
    bool inited = false;
    bool noKey = false;
    bool subscribed = false;
    std::string userId;
    // Null for as long as nothing can be sent; IsSending tests exactly this pointer, so check it
    // before use.
    sdk::analytics::IAmplitudeClient* instanceOrNull = nullptr;
    // Ad callbacks check it, as the mediation SDK keeps them for the rest of the run.
    std::shared_ptr<AnalyticsBackendAmplitude*> _self = std::make_shared<AnalyticsBackendAmplitude*>(this);
};

} // namespace norrel
