#pragma once

// The desktop stand-in of the Firebase SDK. Remote values come from a JSON file (an object of
// key to string, number or bool); analytics and crash reports are written as JSON lines to
// files in the data folder (advertising identifiers among event parameters are redacted). All timing follows the clock it is given, so tests drive it by
// stepping that clock and calling Update().

#include "sdk/firebase/Firebase.h"

#include <filesystem>
#include <functional>
#include <string>

namespace sdk::firebase {

struct StandInSettings {
    // The remote values. A relative path is taken from the working folder, else from the folder
    // that holds the assets folder.
    std::filesystem::path remoteConfigFile = "assets/remote_config.json";
    // A fetch answers this many seconds after it was asked for.
    double fetchDelaySeconds = 1.0;
    // Every fetch fails (as when the server refuses), for trying the failure road.
    bool fetchFails = false;
    // While real-time listeners are added, the remote file is looked at this often; a change
    // is delivered as a real-time update.
    double realtimePollSeconds = 2.0;
    // Seconds of the app's clock. Empty: the engine's real time (a steady clock without an engine).
    std::function<double()> clock;
    // Whether the device has a network. Empty: what the engine reports.
    std::function<bool()> isNetworkReachable;
    // Where analytics.log and crashlytics.log go. Empty: the app's data folder.
    std::filesystem::path dataFolder;
};

class StandIn final : public IFirebase {
public:
    explicit StandIn(StandInSettings settings = {});
    ~StandIn() override;

    Future<DependencyStatus> CheckAndFixDependenciesAsync() override;
    IApp& DefaultInstance() override;
    IAnalytics& Analytics() override;
    ICrashlytics& Crashlytics() override;
    IMessaging& Messaging() override;
    IRemoteConfig& RemoteConfig() override;
    void Update() override;

    // Switches the failure road on or off for later fetches.
    void SetFetchFails(bool fails);
    // Hands a push message to the messaging handlers at the next Update().
    void DeliverMessage(Message message);
    const StandInSettings& Settings() const;
    std::filesystem::path AnalyticsLogFile() const;
    std::filesystem::path CrashlyticsLogFile() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace sdk::firebase
