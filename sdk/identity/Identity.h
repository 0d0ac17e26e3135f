#pragma once

// The identity and targeting SDKs around the mediation SDK, as the ad stack sees them: the LiveRamp
// ATS SDK (an identity envelope for the player's hashed e-mail), the MobileFuse SDK, the InMobi SDK
// (publisher-provided unified ids and publisher signals) and the PubMatic OpenWrap SDK. What they
// are handed is identity data: the stand-ins (StandIns.h) keep it in memory for the app and its
// tests and never write it anywhere. Main thread only; answers come from Update(), never inside
// the call.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace sdk::identity {

// ---- LiveRamp ATS ----------------------------------------------------------------------------
struct AtsConfiguration {
    std::string configId;
    std::string apiKey;
    bool isTestMode = false;
    bool logToFileEnabled = false;
};

struct EmailHashes {
    std::string sha256, sha1, md5;
};

class ILiveRampAts {
public:
    virtual ~ILiveRampAts() = default;
    virtual void SetLogging(bool enabled) = 0;
    // Global handlers of the SDK's events and errors; the returned id removes them again.
    virtual int AddGlobalCallback(std::function<void(const std::string&)> onEvent,
                                  std::function<void(const std::string&)> onError) = 0;
    virtual void RemoveGlobalCallback(int id) = 0;
    // Before Initialize: the user is under no privacy legislation and consents.
    virtual void SetHasConsentForNoLegislation(bool consent) = 0;
    // onComplete(true, "") once ready, or (false, error).
    virtual void Initialize(const AtsConfiguration& configuration,
                            std::function<void(bool ok, const std::string& error)> onComplete) = 0;
    virtual std::string Version() const = 0;
    virtual bool IsTestMode() const = 0;
    virtual bool IsLogToFileEnabled() const = 0;
    // The envelope of the identifier, or no value and the error.
    virtual void
    GetEnvelope(const EmailHashes& identifier,
                std::function<void(std::optional<std::string> envelope, const std::string& error)> onEnvelope) = 0;
    virtual void Reset() = 0;
    virtual void Update() = 0;
};

// ---- MobileFuse ------------------------------------------------------------------------------
class IMobileFuse {
public:
    virtual ~IMobileFuse() = default;
    virtual void SetTestMode(bool enabled) = 0;
    virtual void SetLiveRampEnvelope(const std::string& envelope) = 0;
    virtual void SetExtendedUserId(const std::string& source, const std::string& id) = 0;
};

// ---- InMobi ----------------------------------------------------------------------------------
enum class LogLevel {
    None,
    Error,
    Debug
};

// A boxed value of the publisher signals.
using SignalValue = std::variant<std::int32_t, double, std::string>;
using Signals = std::map<std::string, SignalValue>;

class IInMobi {
public:
    virtual ~IInMobi() = default;
    virtual bool IsSdkInitialized() const = 0;
    virtual void SetLogLevel(LogLevel level) = 0;
    // Source domain to id; replaces the map handed before.
    virtual void SetPublisherProvidedUnifiedId(const std::map<std::string, std::string>& ids) = 0;
    // The signals the SDK holds; no value when it holds none.
    virtual std::optional<Signals> GetPublisherSignals() const = 0;
    // Merged into the signals the SDK holds.
    virtual void PutPublisherSignals(const Signals& signals) = 0;
};

// ---- PubMatic OpenWrap ------------------------------------------------------------------------
class IOpenWrap {
public:
    virtual ~IOpenWrap() = default;
    virtual void SetLogLevel(LogLevel level) = 0;
    virtual void AddExternalUserId(const std::string& source, const std::string& id) = 0;
};

// ---- The SDKs in use ---------------------------------------------------------------------------
// Until one is installed, a stand-in with default settings is made on first use.
class Sdks {
public:
    static ILiveRampAts& LiveRamp();
    static IMobileFuse& MobileFuse();
    static IInMobi& InMobi();
    static IOpenWrap& OpenWrap();
    static void InstallLiveRamp(std::unique_ptr<ILiveRampAts> sdk);
    static void InstallMobileFuse(std::unique_ptr<IMobileFuse> sdk);
    static void InstallInMobi(std::unique_ptr<IInMobi> sdk);
    static void InstallOpenWrap(std::unique_ptr<IOpenWrap> sdk);
};

} // namespace sdk::identity
