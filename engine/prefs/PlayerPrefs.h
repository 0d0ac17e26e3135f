#pragma once

#include "engine/prefs/PrefsStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The app's one preferences store, opened on first use in the data folder as "prefs.db".
// The store is locked, so the kit's wrappers may read from any thread; writes and saves are
// made on the main thread.
class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }

    static PrefsStore& Store();
    static std::filesystem::path DefaultFile();
    // Closes the store (unsaved changes are dropped, as a crash would) and opens the file again
    // on next use; with a path, that file is used instead of the default.
    static void Reopen(std::filesystem::path file = {});
};

} // namespace engine
