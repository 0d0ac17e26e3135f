/*
 * Keeps the player's ads on/off switch, the time the last session ended and a few small helpers
 * for popups and privacy options. The switch is read from the preferences once and then served
 * from memory, so changes must go through SetAdsEnabled to be seen. Turning ads off also hides the
 * banner.
 */
#include "ads/AdsUtils.h"

#include <cmath>

#include "ads/AdNetworksManager.h"
#include "ads/AdTypes.h"
#include "engine/device/NativeDialogs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/popups/NativePopupsController.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/utils/DateTime.h"
#include "sdk/mediation/Mediation.h"

namespace ads {

bool AdsUtils::AdsEnabled() {
    if (_isAdsEnabledSet) return _isAdsEnabled;
    // Set before the reads and HideBanner, so a nested call returns the cached value instead of
    // running this again.
    _isAdsEnabledSet = true;
    // An older version stored the switch as a raw integer; anything but 1 there turns ads off.
    if (engine::PlayerPrefs::HasKey(adsEnabledPlayerPrefString) &&
        engine::PlayerPrefs::GetInt(adsEnabledPlayerPrefString, 1) != 1) {
        _isAdsEnabled = false;
        kit::PlayerPrefsManager::SetBool(adsEnabledPlayerPrefString, false);
        AdNetworksManager::HideBanner();
        return _isAdsEnabled;
    }
    // With nothing stored, ads are on.
    _isAdsEnabled = kit::PlayerPrefsManager::GetBool(adsEnabledPlayerPrefString, true);
    return _isAdsEnabled;
}

void AdsUtils::SetAdsEnabled(bool enabled) {
    _isAdsEnabled = enabled;
    _isAdsEnabledSet = true;
    kit::PlayerPrefsManager::SetBool(adsEnabledPlayerPrefString, enabled);
    // Only the banner's hiding is handled here; turning ads on does not bring it back.
    if (!enabled) AdNetworksManager::HideBanner();
}

void AdsUtils::OnSessionEnd() {
    kit::PlayerPrefsManager::SetDateTime(KEY_SESSION_END, kit::DateTime::FromUnixSeconds(UtcSeconds()));
    // Saves right away, so the end time does not wait for some later save.
    kit::PlayerPrefsManager::Save();
}

long long AdsUtils::SecondsSinceLastSessionEnd() {
    if (!kit::PlayerPrefsManager::Has(kit::PlayerPrefsManager::StoredDateTimeKey(KEY_SESSION_END))) return 0;
    kit::DateTime end = kit::PlayerPrefsManager::GetDateTime(KEY_SESSION_END, kit::DateTime::MinValue());
    // A missing or unreadable end time gives 0, the same as no time passed. Otherwise the
    // difference is rounded, not cut: 90.6 seconds give 91.
    if (end == kit::DateTime::MinValue()) return 0;
    return static_cast<long long>(std::nearbyint(UtcSeconds() - end.ToUnixSeconds()));
}

// Uses the popup controller when there is one, else the engine's own dialog with a single Ok
// button.
void AdsUtils::ShowPopup(const std::string& message) {
    if (auto* popups = kit::NativePopupsController::Instance()) {
        popups->ShowMessage("", message, "Ok", {}, {});
        return;
    }
    engine::NativeDialog dialog;
    dialog.message = message;
    dialog.buttons.push_back({"Ok", {}});
    engine::NativeDialogs::Show(std::move(dialog));
}

void AdsUtils::ShowPopupAdsNotReady() {
    ShowPopup(MESSAGE_ADS_NOT_READY);
}

void AdsUtils::AudienceApplyLDU() {
    sdk::mediation::MediationSdk::Get().SetAudienceDataProcessingOptions({"LDU"}, 0, 0);
}

// Clears only the cached switch; the next AdsEnabled reads the stored one again.
void AdsUtils::Reset() {
    _isAdsEnabled = true;
    _isAdsEnabledSet = false;
}

} // namespace ads
