#pragma once

// The settings records of the ad stack ("Configs" asset) and the id lists made from them.

#include <memory>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/remote/ValueRemoteGettable.h"
#include "kit/settings/ConfigScriptable.h"
#include "sdk/mediation/Mediation.h"

namespace ads {

// The countdown of the ad-break popup; also a preset's custom timings.
struct LoadingScreenPopupSettings : kit::SerializableSettings<LoadingScreenPopupSettings> {
    static constexpr const char* kConfigMember = "loadingScreenPopupSettings";
    kit::ValueRemoteGettable<float> timeToShow{2.0f};
    kit::ValueRemoteGettable<int> startingCount{3};
    bool isTimeStop = true;
};
TX_JSON_RECORD(LoadingScreenPopupSettings, timeToShow, startingCount, isTimeStop)

// A delay that is fixed or a cached remote value with the fixed one as default.
class RemoteInterval {
public:
    RemoteInterval(std::string remoteKeyDefault, bool isRemote, std::string remoteKeyCustom, float delaySet);
    float Delay();
    const std::string& remoteDelayKeyCurrent() const { return _keyCurrent; }

private:
    float _delay;
    bool _isRemote;
    std::string _keyCurrent;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<float>> _delayRemote;
};

// The interval rule of one interstitial preset.
struct IntervalsSetting {
    static constexpr const char* KEY_REMOTE_INTER_DELAY = "inter_delay";
    static constexpr const char* KEY_REMOTE_INTER_DELAY_FIRST = "first_inter_delay";

    float delayBetweenAds = 60;
    bool isRemote = false;
    std::string remoteKeyCustom;
    float delayFirst = -1;
    bool isRemoteFirst = false;
    std::string remoteKeyFirstCustom;

    // The delay that applies now: the normal one once an interstitial was displayed in this run,
    // before that the first one when it is 0 or more.
    float DelayCurrent();
    bool isAllowedToShow();

private:
    void Build();
    std::shared_ptr<RemoteInterval> _intervalNormal, _intervalFirst;
};
TX_JSON_RECORD(IntervalsSetting, delayBetweenAds, isRemote, remoteKeyCustom, delayFirst, isRemoteFirst,
               remoteKeyFirstCustom)

struct IntervalsSettings {
    IntervalsSetting intervals;
    static inline bool isShowedOnce = false; // an interstitial was displayed in this run

    float DelayCurrent() { return intervals.DelayCurrent(); }
    bool isAdsAllowed();
    static void SetAdsShowed() { isShowedOnce = true; }
};
TX_JSON_RECORD(IntervalsSettings, intervals)

struct InterstitialPreset {
    std::string name;
    bool _isShowAdsBreakPopup = false;
    bool _isAdsBreakCustomTimings = false;
    LoadingScreenPopupSettings _adsBreakTimings;
    IntervalsSettings intervals;
};
TX_JSON_RECORD(InterstitialPreset, name, _isShowAdsBreakPopup, _isAdsBreakCustomTimings, _adsBreakTimings, intervals)

struct AdUnitSettingBase {
    std::string identifierAndroid;
    std::vector<std::string> identifiersAndroid;
    std::string identifierIos;
    std::vector<std::string> identifiersIos;

    const std::string& IdentifierSingle() const { return identifierAndroid; }
    const std::vector<std::string>& Identifiers() const { return identifiersAndroid; }
    // The list becomes its non-empty ids without repeats (order kept), or, when it holds none, the
    // single id alone.
    void CheckIdentifiersAndSet();
    void SetIdetifier(const std::string& identifier);
    void SetIdetifiers(const std::vector<std::string>& identifiersNew, const std::string& identifierSingle);
    static std::vector<std::string> GetValidIds(const std::vector<std::string>& ids);
    static bool IsHasData(const std::vector<std::string>& ids);
};

struct SettingsBanner : AdUnitSettingBase {
    bool isShowOnInit = true;
    bool isShowBannerOverlay = true;
    bool isShowBannerOverlayAlways = true;
    sdk::mediation::BannerPosition position = sdk::mediation::BannerPosition::BottomCenter;
};
TX_JSON_RECORD(SettingsBanner, identifierAndroid, identifiersAndroid, identifierIos, identifiersIos, isShowOnInit,
               isShowBannerOverlay, isShowBannerOverlayAlways, position)

struct SettingInterstitial : AdUnitSettingBase {
    InterstitialPreset main;
    std::vector<InterstitialPreset> custom;
    // The main preset for an empty name or a name no custom preset has.
    InterstitialPreset& GetPreset(const std::string& name);
};
TX_JSON_RECORD(SettingInterstitial, identifierAndroid, identifiersAndroid, identifierIos, identifiersIos, main, custom)

struct SettingRewarded : AdUnitSettingBase {};
TX_JSON_RECORD(SettingRewarded, identifierAndroid, identifiersAndroid, identifierIos, identifiersIos)

struct AdNetworksSettings {
    SettingsBanner banner;
    SettingInterstitial interstitial;
    SettingRewarded rewarded;
};
TX_JSON_RECORD(AdNetworksSettings, banner, interstitial, rewarded)

struct AdnetworksSettings : kit::SerializableSettings<AdnetworksSettings> {
    static constexpr const char* kConfigMember = "adnetworksSettings";
    std::string googleAppId;
    std::string googleAppIdiOS;
    // The mediation SDK's key; a deployment setting, never part of the code.
    std::string maxSdkKey;
    AdNetworksSettings settings;
    bool isSendImpressionEvent = true;
    bool isSendClickEvent = true;
    bool IsOnboardingEnabled = false;
    bool IsShowInterOnResume = false;
    std::string OnResumeInterName;
};
TX_JSON_RECORD(AdnetworksSettings, googleAppId, googleAppIdiOS, maxSdkKey, settings, isSendImpressionEvent,
               isSendClickEvent, IsOnboardingEnabled, IsShowInterOnResume, OnResumeInterName)

struct ServicesInitilizerSettings : kit::SerializableSettings<ServicesInitilizerSettings> {
    static constexpr const char* kConfigMember = "servicesInitilizerSettings";
    bool isInitializeAutomatically = true;
};
TX_JSON_RECORD(ServicesInitilizerSettings, isInitializeAutomatically)

struct EarlyIntersSettings : kit::SerializableSettings<EarlyIntersSettings> {
    static constexpr const char* kConfigMember = "earlyIntersSettings";
    bool isShowByTimer = true;
    int timeDefault = 60;
    std::string interNameToShow;
};
TX_JSON_RECORD(EarlyIntersSettings, isShowByTimer, timeDefault, interNameToShow)

struct AmazonIntergatorSettings : kit::SerializableSettings<AmazonIntergatorSettings> {
    static constexpr const char* kConfigMember = "amazonIntergatorSettings";
    std::string amazonAppId;
    std::string amazonBannerSlotId;
    std::string amazonInterstitialSlotId;
    std::string amazonRewardedVideoSlotId;
    std::string amazonAppIdIos;
    std::string amazonBannerSlotIdIos;
    std::string amazonInterstitialSlotIdIos;
    std::string amazonRewardedVideoSlotIdIos;
    bool isTestingEnable = false;
};
TX_JSON_RECORD(AmazonIntergatorSettings, amazonAppId, amazonBannerSlotId, amazonInterstitialSlotId,
               amazonRewardedVideoSlotId, amazonAppIdIos, amazonBannerSlotIdIos, amazonInterstitialSlotIdIos,
               amazonRewardedVideoSlotIdIos, isTestingEnable)

// Where the ad-unit id queries go. The public fallback file's host is a deployment setting.
struct RemoteAdUnitsSettings : kit::SerializableSettings<RemoteAdUnitsSettings> {
    static constexpr const char* kConfigMember = "remoteAdUnitsSettings";
    std::string publicConfigHost; // e.g. "https://storage.example.com"; empty: no fallback file
};
TX_JSON_RECORD(RemoteAdUnitsSettings, publicConfigHost)

namespace AdNetworksSettingsExt {
// With dynamic units every id of the three lists (banner, interstitial, rewarded), else the three
// single ids.
std::vector<std::string> GetAdUnitsToInit(const AdNetworksSettings& settings, bool isDynamicUnits);
// The ids of each list of more than one id that differ from that format's single id.
std::vector<std::string> GetExtraUnits(const AdNetworksSettings& settings);
} // namespace AdNetworksSettingsExt

} // namespace ads
