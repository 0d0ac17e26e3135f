/*
 * Counts launches, decides whether ads may play during the first one, and keeps the player's ad
 * variant in the preferences and in analytics. OnStart runs the Check routine, which polls until
 * the platform data has arrived and hands the variant to SetVariant. Returning from a pause
 * repeats this once the last stored check is old enough.
 */
#include "ads/Onboarding.h"

#include "ads/AdTypes.h"
#include "ads/AdsEnvironment.h"
#include "engine/core/Engine.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/Coroutines.h"
#include "sdk/firebase/Firebase.h"

namespace ads {

Onboarding::Onboarding() {
    kit::PlayerPrefsManager::SetInt(LAUNCHES, Launches() + 1);
}

Onboarding::~Onboarding() {
    OnDestroy();
}

void Onboarding::OnStart() {
    // A check still waiting is stopped first, so two of them never run side by side.
    if (_checkRoutine) kit::Coroutines::StopRoutine(_checkRoutine);
    _checkRoutine = kit::Coroutines::StartRoutine(Check());
}

void Onboarding::OnPause(bool pause) {
    if (!pause && NeedCheck()) OnStart();
}

void Onboarding::OnDestroy() {
    if (_checkRoutine) kit::Coroutines::StopRoutine(_checkRoutine);
    _checkRoutine = {};
}

int Onboarding::adFreeTime() {
    // Not fetched yet (or no controller in this run): no ad-free time.
    if (!kit::FirebaseRemoteConfigController::IsUpdated()) return 0;
    return kit::FirebaseRemoteConfigController::GetValue<int>(REMOTE_AD_FREE_TIME, 0);
}

bool Onboarding::CanPlayAd() const {
    // The constructor has already counted this launch, so 1 means the first. With an ad-free time
    // of 120, ads are refused there at 90 s and allowed at 121 s; later launches skip the wait.
    if (Launches() > 1) return true;
    double realTime = engine::Engine::Current() ? engine::Engine::Current()->RealTime() : 0;
    return realTime > adFreeTime();
}

int Onboarding::Launches() {
    return kit::PlayerPrefsManager::GetInt(LAUNCHES, 0);
}

kit::DateTime Onboarding::LastCheck() {
    // With nothing stored the current time is returned, so NeedCheck sees about 0 s elapsed and
    // answers false.
    return kit::PlayerPrefsManager::GetDateTime(LASTCHECK, kit::DateTime::FromUnixSeconds(UtcSeconds()));
}

std::string Onboarding::LastAdConfig() {
    return kit::PlayerPrefsManager::GetString(AD_CONFIG_PREF, "");
}

bool Onboarding::NeedCheck() {
    return UtcSeconds() - LastCheck().ToUnixSeconds() >= 600;
}

engine::Routine Onboarding::Check() {
    while (!env::IsPlatformClientCreated()) co_await engine::WaitSeconds(0.1);
    while (!env::AreIdGettersDone() || !kit::FirebaseRemoteConfigController::IsUpdated() || !env::Summary())
        co_await engine::WaitSeconds(0.1);
    std::string variant;
    // Without both ids the variant stays empty and the check time is not updated.
    if (!env::UserId().empty() && !env::AppSetId().empty()) {
        kit::PlayerPrefsManager::SetDateTime(LASTCHECK, kit::DateTime::FromUnixSeconds(UtcSeconds()));
        variant = env::Summary()->adVariant;
    }
    SetVariant(variant);
}

std::string Onboarding::PropertyFor(const std::string& stored, const std::string& variant) {
    // An empty stored value gives "NotOnboarded". A stored "ad_config_a" without a variant gives
    // "OnboardedWithad_config_a", which no longer starts with "ad_config" and so stays unchanged
    // next time. Variant "b" gives "ad_config_b" whatever was stored.
    std::string property = stored.empty() ? "NotOnboarded" : stored;
    if (stored.rfind("ad_config", 0) == 0) property = "OnboardedWith" + stored;
    if (!variant.empty()) property = "ad_config_" + variant;
    return property;
}

void Onboarding::SetVariant(const std::string& variant) {
    std::string property = PropertyFor(LastAdConfig(), variant);
    kit::PlayerPrefsManager::SetString(AD_CONFIG_PREF, property);
    sdk::firebase::Firebase::Get().Analytics().SetUserProperty(AD_CONFIG, property);
    // Firebase can select remote values by user property, so the fetch follows the property
    // change.
    kit::Coroutines::StartRoutine(kit::FirebaseRemoteConfigController::FetchDataAsyncRoutine());
}

void Onboarding::DeleteUserProp() {
    sdk::firebase::Firebase::Get().Analytics().SetUserProperty(AD_CONFIG, "NotOnboarded");
    kit::Coroutines::StartRoutine(kit::FirebaseRemoteConfigController::FetchDataAsyncRoutine());
}

} // namespace ads
