#pragma once

// Small shared pieces of the ad stack: the persisted master switch, the session end time, the
// "not ready" popup and the Audience Network option.

#include <string>

namespace ads {

class AdsUtils {
public:
    static constexpr const char* adsEnabledPlayerPrefString = "ZORVATH_ADS_ENABLED";
    static constexpr const char* MESSAGE_ADS_NOT_READY = "Ads are not ready. Please wait and try again.";
    static constexpr const char* KEY_SESSION_END = "adnetwSessionEndTime";

    // The first read in a run decides the value for the run. While it is off, banners and
    // interstitials are refused; rewarded ads are not.
    static bool AdsEnabled();
    static void SetAdsEnabled(bool enabled);

    static void OnSessionEnd();
    // Whole seconds (rounded half to even) since the stored session end; 0 when none is stored.
    static long long SecondsSinceLastSessionEnd();

    static void ShowPopupAdsNotReady();
    // A native popup with an empty title and one "Ok" button.
    static void ShowPopup(const std::string& message);
    static void AudienceApplyLDU();

    static bool IsIos() { return false; }
    static bool IsIphoneXorNewer() { return false; }
    static bool IsAteAppliable() { return false; }

    static void Reset();

private:
    static inline bool _isAdsEnabled = true;
    static inline bool _isAdsEnabledSet = false;
};

} // namespace ads
