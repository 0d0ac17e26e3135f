/*
 * Turns the stored ad settings into the values the ad code works with: the delay between
 * interstitials, the preset for a name and the lists of ad unit ids. Delays are resolved lazily,
 * from fixed numbers or remote values, and then handed to AdsIntervals for the decision to show.
 * Id lists are cleaned when they are set or checked, and the two list builders at the end read
 * them as they stand.
 */
#include "ads/AdsSettings.h"

#include <algorithm>

#include "ads/ShowGates.h"

namespace ads {

// A non-empty custom key replaces the default one. The remote value exists only when isRemote is
// set; without it, Delay returns the fixed number.
RemoteInterval::RemoteInterval(std::string remoteKeyDefault, bool isRemote, std::string remoteKeyCustom, float delaySet)
    : _delay(delaySet),
      _isRemote(isRemote),
      _keyCurrent(remoteKeyCustom.empty() ? std::move(remoteKeyDefault) : std::move(remoteKeyCustom)) {
    if (_isRemote) _delayRemote = std::make_unique<kit::FirebaseRemoteCachedValue<float>>(_keyCurrent, _delay);
}

float RemoteInterval::Delay() {
    return _delayRemote ? _delayRemote->Value() : _delay;
}

void IntervalsSetting::Build() {
    // Built on first use, because the fields are filled after construction. Later changes to the
    // fields have no effect on the built intervals, and a copy made after this point shares them.
    if (_intervalNormal) return;
    _intervalNormal =
        std::make_shared<RemoteInterval>(KEY_REMOTE_INTER_DELAY, isRemote, remoteKeyCustom, delayBetweenAds);
    _intervalFirst =
        std::make_shared<RemoteInterval>(KEY_REMOTE_INTER_DELAY_FIRST, isRemoteFirst, remoteKeyFirstCustom, delayFirst);
}

float IntervalsSetting::DelayCurrent() {
    Build();
    // The flag is static, so an interstitial shown under one preset ends the first delay for every
    // preset.
    if (IntervalsSettings::isShowedOnce) return _intervalNormal->Delay();
    float first = _intervalFirst->Delay();
    // With the defaults, delayFirst is -1 and the normal 60 applies. A first delay of 0 counts as
    // set and is returned as 0.
    return first >= 0 ? first : _intervalNormal->Delay();
}

bool IntervalsSetting::isAllowedToShow() {
    return AdsIntervals::IsAllowedToShow(DelayCurrent());
}

bool IntervalsSettings::isAdsAllowed() {
    return intervals.isAllowedToShow();
}

// Keeps the first occurrence of each id: {"a", "", "b", "a"} becomes {"a", "b"}.
std::vector<std::string> AdUnitSettingBase::GetValidIds(const std::vector<std::string>& ids) {
    std::vector<std::string> valid;
    for (const auto& id : ids)
        if (!id.empty() && std::find(valid.begin(), valid.end(), id) == valid.end()) valid.push_back(id);
    return valid;
}

bool AdUnitSettingBase::IsHasData(const std::vector<std::string>& ids) {
    return std::any_of(ids.begin(), ids.end(), [](const std::string& id) { return !id.empty(); });
}

void AdUnitSettingBase::CheckIdentifiersAndSet() {
    if (IsHasData(identifiersAndroid))
        identifiersAndroid = GetValidIds(identifiersAndroid);
    else
        identifiersAndroid = {identifierAndroid};
}

void AdUnitSettingBase::SetIdetifier(const std::string& identifier) {
    identifierAndroid = identifier;
    identifiersAndroid = {identifier};
}

// Unlike CheckIdentifiersAndSet, this does not fall back to the single id, so the list can end up
// empty. The single id need not be in the list.
void AdUnitSettingBase::SetIdetifiers(const std::vector<std::string>& identifiersNew,
                                      const std::string& identifierSingle) {
    identifiersAndroid = GetValidIds(identifiersNew);
    identifierAndroid = identifierSingle;
}

// The first custom preset with the name wins. The reference points into this record, so it must
// not be kept across changes to the custom list.
InterstitialPreset& SettingInterstitial::GetPreset(const std::string& name) {
    if (name.empty()) return main;
    for (auto& preset : custom)
        if (preset.name == name) return preset;
    return main;
}

namespace AdNetworksSettingsExt {

std::vector<std::string> GetAdUnitsToInit(const AdNetworksSettings& settings, bool isDynamicUnits) {
    if (!isDynamicUnits)
        return {settings.banner.IdentifierSingle(), settings.interstitial.IdentifierSingle(),
                settings.rewarded.IdentifierSingle()};
    std::vector<std::string> ids;
    // The casts give the three different settings types one pointer type, which the braced list
    // needs.
    for (const AdUnitSettingBase* format : {static_cast<const AdUnitSettingBase*>(&settings.banner),
                                            static_cast<const AdUnitSettingBase*>(&settings.interstitial),
                                            static_cast<const AdUnitSettingBase*>(&settings.rewarded)})
        ids.insert(ids.end(), format->Identifiers().begin(), format->Identifiers().end());
    return ids;
}

std::vector<std::string> GetExtraUnits(const AdNetworksSettings& settings) {
    std::vector<std::string> extra;
    for (const AdUnitSettingBase* format : {static_cast<const AdUnitSettingBase*>(&settings.banner),
                                            static_cast<const AdUnitSettingBase*>(&settings.interstitial),
                                            static_cast<const AdUnitSettingBase*>(&settings.rewarded)}) {
        // A list of one adds nothing, even if its id differs from the single one. With {"a", "b",
        // "c"} and single id "b", the result gets "a" and "c".
        if (format->Identifiers().size() <= 1) continue;
        for (const auto& id : format->Identifiers())
            if (id != format->IdentifierSingle()) extra.push_back(id);
    }
    return extra;
}

} // namespace AdNetworksSettingsExt

} // namespace ads
