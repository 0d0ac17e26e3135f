/*
 * Gives a test a known state on disk and in the global Firebase slot, and a view of the console.
 * The preference store and the remote values file share one folder, so test processes running side
 * by side need different TX_DATA_DIR values. LogLines and FirebaseValues work for the length of
 * their scope, and the latter leaves no Firebase installed when it ends.
 */
#pragma once

// Fresh preferences, captured console lines and Firebase remote values served by the Firebase
// stand-in, for the studio SDK's tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/firebase/StandIn.h"

namespace studiotest {

// TX_DATA_DIR must be set, since getenv returns null otherwise and a path cannot be built from
// null.
inline std::filesystem::path Folder() {
    auto dir = std::filesystem::path(std::getenv("TX_DATA_DIR")) / "studio";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void FreshStore() {
    // Removing a file that does not exist is no error, so the first test on a new folder works
    // too.
    std::filesystem::remove(Folder() / "prefs.db");
    engine::PlayerPrefs::Reopen(Folder() / "prefs.db");
}

// Every console line written while it lives.
class LogLines {
public:
    LogLines()
        : _sink([this](engine::LogLevel level, std::string_view line) {
              std::lock_guard lock(_mutex);
              // Copied into a string because the view need not stay valid after the sink returns.
              _lines.push_back({level, std::string(line)});
          }) {}

    std::vector<std::string> Texts(std::optional<engine::LogLevel> level = std::nullopt) const {
        std::lock_guard lock(_mutex);
        std::vector<std::string> texts;
        for (const auto& [l, text] : _lines)
            if (!level || *level == l) texts.push_back(text);
        return texts;
    }
    bool Contains(const std::string& part, std::optional<engine::LogLevel> level = std::nullopt) const {
        for (const auto& text : Texts(level))
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
    // Counts matching lines, not matches: a line holding the part twice adds one.
    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& text : Texts())
            if (text.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<engine::LogLevel, std::string>> _lines;
    // Declared last so that it is built after the mutex and the vector its callback uses, and
    // destroyed before them.
    engine::ScopedLogSink _sink;
};

// The Firebase stand-in with the given remote values fetched and activated, and the given in-app
// defaults set.
class FirebaseValues {
public:
    explicit FirebaseValues(const std::string& remoteJson,
                            const std::map<std::string, sdk::firebase::DefaultValue>& defaults = {}) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the fetch below.
        std::ofstream(Folder() / "remote.json", std::ios::trunc) << remoteJson;
        sdk::firebase::StandInSettings settings;
        settings.remoteConfigFile = Folder() / "remote.json";
        settings.fetchDelaySeconds = 0;
        settings.dataFolder = Folder();
        // Time moves only in Pump, which keeps the fetch independent of real time. The lambda
        // holds this object, hence the uninstall in the destructor.
        settings.clock = [this] { return _now; };
        settings.isNetworkReachable = [] { return true; };
        sdk::firebase::Firebase::Install(std::make_unique<sdk::firebase::StandIn>(settings));
        auto& config = sdk::firebase::Firebase::Get().RemoteConfig();
        if (!defaults.empty()) config.SetDefaultsAsync(defaults);
        // An empty text skips fetch and activation, leaving just the defaults, if there are any.
        if (!remoteJson.empty()) {
            auto fetched = config.FetchAsync(std::chrono::nanoseconds(0));
            // The fetch needs updates to finish, and its values can be activated only after that.
            Pump();
            EXPECT_TRUE(fetched.IsCompleted() && !fetched.IsFaulted());
            config.ActivateAsync();
        }
        Pump();
    }
    ~FirebaseValues() { sdk::firebase::Firebase::Install(nullptr); }

private:
    void Pump() {
        for (int i = 0; i < 3; ++i) {
            _now += 0.1;
            sdk::firebase::Firebase::Get().Update();
        }
    }
    double _now = 0;
};

} // namespace studiotest
