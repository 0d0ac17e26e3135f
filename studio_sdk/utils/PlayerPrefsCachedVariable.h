#pragma once

// The studio's cached preference variables: one value of the preferences store under its bare key,
// read once when the variable is made. Reading never touches the store again; Set writes through
// and saves the store at once, only when the value changed; Inc and Dec always write. A value the
// store receives later from elsewhere is not seen. Main thread only, no locks.

#include <optional>
#include <string>
#include <utility>

namespace norrel {

template <typename T>
class PlayerPrefsCachedVariableBase {
public:
    virtual ~PlayerPrefsCachedVariableBase() = default;

    const T& Value() const { return cachedValue; }
    const std::string& Key() const { return key; }

    void Set(const T& value) {
        if (!Differs(value)) return;
        cachedValue = value;
        SaveToCache(key, value);
    }

protected:
    explicit PlayerPrefsCachedVariableBase(std::string key_) : key(std::move(key_)) {}
    // Run by the concrete constructor, once its virtual operations exist.
    void Load(const T& defaultValue) { cachedValue = LoadFromCache(key, defaultValue); }
    virtual bool Differs(const T& value) const { return value != cachedValue; }

    virtual T LoadFromCache(const std::string& key, const T& defaultValue) = 0;
    virtual void SaveToCache(const std::string& key, const T& value) = 0;

    std::string key;
    T cachedValue{};
};

class PlayerPrefsCachedVariableBool final : public PlayerPrefsCachedVariableBase<bool> {
public:
    PlayerPrefsCachedVariableBool(std::string key, bool defaultValue);

protected:
    bool LoadFromCache(const std::string& key, const bool& defaultValue) override;
    void SaveToCache(const std::string& key, const bool& value) override;
};

class PlayerPrefsCachedVariableFloat final : public PlayerPrefsCachedVariableBase<float> {
public:
    PlayerPrefsCachedVariableFloat(std::string key, float defaultValue);

protected:
    float LoadFromCache(const std::string& key, const float& defaultValue) override;
    void SaveToCache(const std::string& key, const float& value) override;
};

class PlayerPrefsCachedVariableInt final : public PlayerPrefsCachedVariableBase<int> {
public:
    PlayerPrefsCachedVariableInt(std::string key, int defaultValue);
    // Add or subtract 1, write and save without a comparison; return the new value.
    int Inc();
    int Dec();

protected:
    int LoadFromCache(const std::string& key, const int& defaultValue) override;
    void SaveToCache(const std::string& key, const int& value) override;
};

// A text that may be absent (a variable made with no default over an empty store): an absent value
// reads as the empty text, and any Set, also of the empty text, counts as a change.
class PlayerPrefsCachedVariableString final : public PlayerPrefsCachedVariableBase<std::optional<std::string>> {
public:
    PlayerPrefsCachedVariableString(std::string key, std::optional<std::string> defaultValue);

    const std::string& Text() const;
    bool HasValue() const { return cachedValue.has_value(); }
    void Set(const std::string& value) { PlayerPrefsCachedVariableBase::Set(value); }

protected:
    bool Differs(const std::optional<std::string>& value) const override;
    std::optional<std::string> LoadFromCache(const std::string& key,
                                             const std::optional<std::string>& defaultValue) override;
    void SaveToCache(const std::string& key, const std::optional<std::string>& value) override;
};

} // namespace norrel
