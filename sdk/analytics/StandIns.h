#pragma once

// Desktop stand-ins of the GameAnalytics and Amplitude SDKs (see Analytics.h). Neither ever writes
// the Amplitude API key: it is a secret of the project and reaches only the server it belongs to.

#include <filesystem>
#include <memory>
#include <string>

#include "sdk/analytics/Analytics.h"

namespace sdk::analytics {

struct StandInSettings {
    // Where the JSON lines go. Empty: the app's data folder.
    std::filesystem::path dataFolder;
};

class GameAnalyticsStandIn final : public IGameAnalytics {
public:
    explicit GameAnalyticsStandIn(StandInSettings settings = {});
    void SetBuildAllPlatforms(const std::string& build) override;
    void Initialize() override;
    void SubscribeMaxImpressions() override;
    void SubscribeAdMobImpressions(const std::string& adUnitId) override;
    void SetAdvertisingIdTracking(bool enabled) override;
    bool IsAdvertisingIdTracked() const override { return _adIdTracked; }
    void SetCustomDimension(int slot, const std::string& value) override;
    void NewDesignEvent(const std::string& eventId, const Properties& fields) override;
    void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02, const std::string& progression03) override;
    void NewResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId) override;
    void SetExternalUserId(const std::string& userId) override;

    std::filesystem::path LogFile() const;

private:
    StandInSettings _settings;
    bool _adIdTracked = false;
};

// Events are uploaded as the vendor's HTTP API takes them ({"api_key", "events": [{"event_type",
// "user_id", "device_id", "time", "event_properties", "user_properties"}]}), through the engine's
// shared HTTP client, once Init has a key. They arrive in the order logged: one upload is out at a
// time, and the events logged meanwhile go together in the next once it has been answered.
class AmplitudeStandIn final : public IAmplitudeClient {
public:
    explicit AmplitudeStandIn(StandInSettings settings = {});
    bool SetServerUrl(const std::string& url) override;
    void SetLogging(bool enabled) override;
    void TrackSessionEvents(bool enabled) override;
    void Init(const std::string& apiKey) override;
    void LogEvent(const std::string& eventType, const std::optional<Properties>& properties) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetUserId(const std::string& userId) override;

    std::filesystem::path LogFile() const;
    const std::string& ServerUrl() const { return _serverUrl; }
    // Uploads sent and answered so far (tests).
    int UploadsAnswered() const;

private:
    struct Uploads;
    void Upload(const std::string& eventType, const std::optional<Properties>& properties,
                const Properties& userProperties);

    StandInSettings _settings;
    std::string _serverUrl;
    std::string _apiKey;
    std::string _userId;
    std::string _deviceId;
    bool _sessionEvents = false;
    std::shared_ptr<Uploads> _uploads;
};

} // namespace sdk::analytics
