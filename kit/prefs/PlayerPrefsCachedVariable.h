/*
 * Gives typed preferences a read from memory and a write that is skipped when nothing changed. The
 * base template holds the value and the write rule, while each derived class adds the load and
 * save pair for one type and calls Load in its constructor. After that Value never goes back to
 * the store, so a change made to the same key by other code is not seen by a living object.
 */
#pragma once

// One preference held in memory: the raw key (no prefix) is read once at construction; a changed
// value is written and the store saved at once. Main thread only.

#include "engine/prefs/PlayerPrefs.h"

#include <string>
#include <utility>

namespace kit {

template <class T>
class PlayerPrefsCachedVariableBase {
public:
    virtual ~PlayerPrefsCachedVariableBase() = default;

    const T& Value() const { return cachedValue; }

    void Set(const T& value) {
        // Setting the held value again writes nothing, so setting the default over a missing key
        // leaves that key absent; a held empty string is the exception. A float NaN never equals
        // itself and is therefore written each time.
        if (value == cachedValue && !IsEmpty(cachedValue)) return;
        cachedValue = value;
        SaveToCache(key, value);
    }

protected:
    PlayerPrefsCachedVariableBase(std::string key_) : key(std::move(key_)) {}
    // Called by the derived constructor, once its virtual operations exist.
    void Load(const T& defaultValue) { cachedValue = LoadFromCache(key, defaultValue); }

    virtual T LoadFromCache(const std::string& key, const T& defaultValue) = 0;
    virtual void SaveToCache(const std::string& key, const T& value) = 0;

    std::string key;
    T cachedValue{};

private:
    // An empty text is written even when it equals the held value.
    static bool IsEmpty(const T& value) {
        // The branch has to be chosen at compile time, as value.empty() would not compile for int,
        // float or bool.
        if constexpr (std::is_same_v<T, std::string>)
            return value.empty();
        else
            return false;
    }
};

class PlayerPrefsCachedVariableBool final : public PlayerPrefsCachedVariableBase<bool> {
public:
    PlayerPrefsCachedVariableBool(std::string key, bool defaultValue) : PlayerPrefsCachedVariableBase(std::move(key)) {
        Load(defaultValue);
    }

protected:
    bool LoadFromCache(const std::string& k, const bool& d) override {
        // Booleans are written as 0 or 1, yet any positive number reads as true; 0 and negative
        // numbers read as false.
        return engine::PlayerPrefs::GetInt(k, d ? 1 : 0) > 0;
    }
    void SaveToCache(const std::string& k, const bool& v) override {
        engine::PlayerPrefs::SetInt(k, v ? 1 : 0);
        engine::PlayerPrefs::Save();
    }
};

class PlayerPrefsCachedVariableFloat final : public PlayerPrefsCachedVariableBase<float> {
public:
    PlayerPrefsCachedVariableFloat(std::string key, float defaultValue)
        : PlayerPrefsCachedVariableBase(std::move(key)) {
        Load(defaultValue);
    }

protected:
    float LoadFromCache(const std::string& k, const float& d) override { return engine::PlayerPrefs::GetFloat(k, d); }
    void SaveToCache(const std::string& k, const float& v) override {
        engine::PlayerPrefs::SetFloat(k, v);
        engine::PlayerPrefs::Save();
    }
};

class PlayerPrefsCachedVariableInt final : public PlayerPrefsCachedVariableBase<int> {
public:
    PlayerPrefsCachedVariableInt(std::string key, int defaultValue) : PlayerPrefsCachedVariableBase(std::move(key)) {
        Load(defaultValue);
    }
    int Inc() {
        // Goes through Set, so each step is written and saved: a held 4 becomes 5 in memory and in
        // the store, and 5 is returned.
        Set(cachedValue + 1);
        return cachedValue;
    }
    int Dec() {
        Set(cachedValue - 1);
        return cachedValue;
    }

protected:
    int LoadFromCache(const std::string& k, const int& d) override { return engine::PlayerPrefs::GetInt(k, d); }
    void SaveToCache(const std::string& k, const int& v) override {
        engine::PlayerPrefs::SetInt(k, v);
        engine::PlayerPrefs::Save();
    }
};

class PlayerPrefsCachedVariableString final : public PlayerPrefsCachedVariableBase<std::string> {
public:
    PlayerPrefsCachedVariableString(std::string key, std::string defaultValue)
        : PlayerPrefsCachedVariableBase(std::move(key)) {
        Load(defaultValue);
    }

protected:
    std::string LoadFromCache(const std::string& k, const std::string& d) override {
        return engine::PlayerPrefs::GetString(k, d);
    }
    void SaveToCache(const std::string& k, const std::string& v) override {
        engine::PlayerPrefs::SetString(k, v);
        engine::PlayerPrefs::Save();
    }
};

} // namespace kit
