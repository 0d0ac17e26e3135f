/*
 * Connects typed cached variables to the preference store. Each constructor loads the saved value
 * or the default, and each SaveToCache writes the value and saves the store at once. Reads are
 * then served from the cached copy, so a value changed directly in the store is not noticed by a
 * variable already made.
 */
#include "studio_sdk/utils/PlayerPrefsCachedVariable.h"

#include "engine/prefs/PlayerPrefs.h"

namespace norrel {

using engine::PlayerPrefs;

PlayerPrefsCachedVariableBool::PlayerPrefsCachedVariableBool(std::string key, bool defaultValue)
    : PlayerPrefsCachedVariableBase(std::move(key)) {
    // Runs in the body, after the base has taken over the key.
    Load(defaultValue);
}
bool PlayerPrefsCachedVariableBool::LoadFromCache(const std::string& k, const bool& d) {
    // Booleans are stored as integers: a value above 0 reads as true, 0 or less as false.
    return PlayerPrefs::GetInt(k, d ? 1 : 0) > 0;
}
void PlayerPrefsCachedVariableBool::SaveToCache(const std::string& k, const bool& v) {
    PlayerPrefs::SetInt(k, v ? 1 : 0);
    PlayerPrefs::Save();
}

PlayerPrefsCachedVariableFloat::PlayerPrefsCachedVariableFloat(std::string key, float defaultValue)
    : PlayerPrefsCachedVariableBase(std::move(key)) {
    Load(defaultValue);
}
float PlayerPrefsCachedVariableFloat::LoadFromCache(const std::string& k, const float& d) {
    return PlayerPrefs::GetFloat(k, d);
}
void PlayerPrefsCachedVariableFloat::SaveToCache(const std::string& k, const float& v) {
    PlayerPrefs::SetFloat(k, v);
    PlayerPrefs::Save();
}

PlayerPrefsCachedVariableInt::PlayerPrefsCachedVariableInt(std::string key, int defaultValue)
    : PlayerPrefsCachedVariableBase(std::move(key)) {
    Load(defaultValue);
}
int PlayerPrefsCachedVariableInt::Inc() {
    // Changes the cached value and saves it without a comparison, since a step always changes it.
    // The result is the new value: 4 gives 5.
    cachedValue += 1;
    SaveToCache(key, cachedValue);
    return cachedValue;
}
int PlayerPrefsCachedVariableInt::Dec() {
    // There is no lower limit: 0 gives -1.
    cachedValue -= 1;
    SaveToCache(key, cachedValue);
    return cachedValue;
}
int PlayerPrefsCachedVariableInt::LoadFromCache(const std::string& k, const int& d) {
    return PlayerPrefs::GetInt(k, d);
}
void PlayerPrefsCachedVariableInt::SaveToCache(const std::string& k, const int& v) {
    PlayerPrefs::SetInt(k, v);
    PlayerPrefs::Save();
}

PlayerPrefsCachedVariableString::PlayerPrefsCachedVariableString(std::string key,
                                                                 std::optional<std::string> defaultValue)
    : PlayerPrefsCachedVariableBase(std::move(key)) {
    Load(defaultValue);
}
const std::string& PlayerPrefsCachedVariableString::Text() const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return cachedValue ? *cachedValue : empty;
}
bool PlayerPrefsCachedVariableString::Differs(const std::optional<std::string>& value) const {
    // With nothing cached, every value counts as different, even an absent one. Otherwise only a
    // different text does: "a" against a cached "a" is false.
    return !cachedValue || value != cachedValue;
}
std::optional<std::string> PlayerPrefsCachedVariableString::LoadFromCache(const std::string& k,
                                                                          const std::optional<std::string>& d) {
    // The key test tells a saved empty text from a key never written; only the latter gives the
    // default, which may be absent.
    if (PlayerPrefs::HasKey(k)) return PlayerPrefs::GetString(k);
    return d;
}
void PlayerPrefsCachedVariableString::SaveToCache(const std::string& k, const std::optional<std::string>& v) {
    // An absent value is stored as empty text, so a later load finds the key and returns an empty
    // string, not the default.
    PlayerPrefs::SetString(k, v.value_or(std::string()));
    PlayerPrefs::Save();
}

} // namespace norrel
