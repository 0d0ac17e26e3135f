#pragma once

// The GameAnalytics and Amplitude SDKs as the studio's tracker backends see them. On the desktop
// both are served by stand-ins that write every call they are sent as one JSON line to a file in
// the data folder ("gameanalytics.log", "amplitude.log"); the Amplitude stand-in also uploads its
// events to the server address it is given, when that address is https or the loopback.
// Main thread only; Update() is called once per frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk::analytics {

using Value = std::variant<bool, std::int64_t, double, std::string>;
// Named values in the order given.
using Properties = std::vector<std::pair<std::string, Value>>;

// ---- GameAnalytics ---------------------------------------------------------------------------
enum class ProgressionStatus {
    Start,
    Complete,
    Fail
};
enum class ResourceFlowType {
    Source,
    Sink
};

class IGameAnalytics {
public:
    virtual ~IGameAnalytics() = default;
    virtual void SetBuildAllPlatforms(const std::string& build) = 0;
    virtual void Initialize() = 0;
    // Ad impressions of the mediation SDK reach GameAnalytics directly from then on.
    virtual void SubscribeMaxImpressions() = 0;
    // Impressions of the mobile ads SDK's ad of that unit (an app-open ad) reach GameAnalytics too.
    virtual void SubscribeAdMobImpressions(const std::string& adUnitId) = 0;
    virtual void SetAdvertisingIdTracking(bool enabled) = 0;
    virtual bool IsAdvertisingIdTracked() const = 0;
    // slot 1..3
    virtual void SetCustomDimension(int slot, const std::string& value) = 0;
    virtual void NewDesignEvent(const std::string& eventId, const Properties& fields) = 0;
    virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                     const std::string& progression02, const std::string& progression03) = 0;
    virtual void NewResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId) = 0;
    virtual void SetExternalUserId(const std::string& userId) = 0;
};

// ---- Amplitude -------------------------------------------------------------------------------
class IAmplitudeClient {
public:
    virtual ~IAmplitudeClient() = default;
    // False (and the address is not taken) unless it is https or http to the loopback.
    virtual bool SetServerUrl(const std::string& url) = 0;
    virtual void SetLogging(bool enabled) = 0;
    virtual void TrackSessionEvents(bool enabled) = 0;
    virtual void Init(const std::string& apiKey) = 0;
    // No properties at all, or a (possibly empty) set of them.
    virtual void LogEvent(const std::string& eventType, const std::optional<Properties>& properties) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
};

// ---- The SDKs in use -------------------------------------------------------------------------
// Until one is installed, a stand-in with default settings is made on first use.
class Sdks {
public:
    static IGameAnalytics& GameAnalytics();
    static IAmplitudeClient& Amplitude();
    static void InstallGameAnalytics(std::unique_ptr<IGameAnalytics> sdk);
    static void InstallAmplitude(std::unique_ptr<IAmplitudeClient> sdk);
};

} // namespace sdk::analytics
