#pragma once

// Desktop stand-ins of the identity SDKs: each records what it is handed (in memory only: tokens
// and envelopes are secrets of the player) so the app's debug tools and tests can read it. The
// LiveRamp stand-in initialises and answers envelope requests after a delay of the clock it is
// given: the envelope is derived from the SHA-256 hash, or an initialisation error or no envelope
// when scripted so.

#include "sdk/identity/Identity.h"
#include "sdk/support/DueActions.h"

#include <map>
#include <vector>

namespace sdk::identity {

struct LiveRampSettings {
    double delaySeconds = 0.2;
    bool initFails = false;
    bool noEnvelope = false;
    std::string blankEnvelope; // when not empty: the envelope answered (say "   ")
    // Seconds of the app's clock. Empty: the engine's real time.
    std::function<double()> clock;
};

class LiveRampStandIn final : public ILiveRampAts {
public:
    explicit LiveRampStandIn(LiveRampSettings settings = {}) : _settings(std::move(settings)) {}
    void SetLogging(bool enabled) override { logging = enabled; }
    int AddGlobalCallback(std::function<void(const std::string&)> onEvent,
                          std::function<void(const std::string&)> onError) override;
    void RemoveGlobalCallback(int id) override;
    void SetHasConsentForNoLegislation(bool consent) override { consentNoLegislation = consent; }
    void Initialize(const AtsConfiguration& configuration,
                    std::function<void(bool ok, const std::string& error)> onComplete) override;
    std::string Version() const override { return "desktop-1.0"; }
    bool IsTestMode() const override { return configuration && configuration->isTestMode; }
    bool IsLogToFileEnabled() const override { return configuration && configuration->logToFileEnabled; }
    void GetEnvelope(const EmailHashes& identifier,
                     std::function<void(std::optional<std::string>, const std::string&)> onEnvelope) override;
    void Reset() override;
    void Update() override;

    std::size_t GlobalCallbacks() const { return _callbacks.size(); }

    // What the app handed over.
    std::optional<bool> logging;
    std::optional<bool> consentNoLegislation;
    std::optional<AtsConfiguration> configuration;
    std::vector<EmailHashes> envelopeRequests;
    int resets = 0;

private:
    double Now() const;
    LiveRampSettings _settings;
    bool _initialized = false;
    std::map<int, std::pair<std::function<void(const std::string&)>, std::function<void(const std::string&)>>>
        _callbacks;
    int _nextId = 1;
    sdk::DueActions _pending;
};

class MobileFuseStandIn final : public IMobileFuse {
public:
    void SetTestMode(bool enabled) override { testMode = enabled; }
    void SetLiveRampEnvelope(const std::string& envelope) override { liveRampEnvelope = envelope; }
    void SetExtendedUserId(const std::string& source, const std::string& id) override { extendedIds[source] = id; }

    std::optional<bool> testMode;
    std::optional<std::string> liveRampEnvelope;
    std::map<std::string, std::string> extendedIds;
};

class InMobiStandIn final : public IInMobi {
public:
    bool IsSdkInitialized() const override { return initialized; }
    void SetLogLevel(LogLevel level) override { logLevel = level; }
    void SetPublisherProvidedUnifiedId(const std::map<std::string, std::string>& ids) override { unifiedIds = ids; }
    std::optional<Signals> GetPublisherSignals() const override;
    void PutPublisherSignals(const Signals& signals) override;

    bool initialized = true;
    std::optional<LogLevel> logLevel;
    std::map<std::string, std::string> unifiedIds;
    std::optional<Signals> stored; // what the SDK holds
    std::vector<Signals> puts;     // every put, in order
};

class OpenWrapStandIn final : public IOpenWrap {
public:
    void SetLogLevel(LogLevel level) override { logLevel = level; }
    void AddExternalUserId(const std::string& source, const std::string& id) override {
        externalIds.emplace_back(source, id);
    }

    std::optional<LogLevel> logLevel;
    std::vector<std::pair<std::string, std::string>> externalIds;
};

} // namespace sdk::identity
