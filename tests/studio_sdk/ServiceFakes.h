/*
 * Turns SDK calls into lines of text and lets a test drive the surrounding services by hand. The
 * two recorders append to a vector that the test owns, so calls to both land in one sequence when
 * they are given the same vector, which must outlive them. The service fakes answer from plain
 * public fields, and setting such a field directly notifies nobody. Stored consent callbacks run
 * through FakeConsent::Change and waiting platform actions through
 * FakePlatformClient::BecomeInitialized, while stored ad handlers are left for the test to call.
 */
#pragma once

// Recording stand-ins of the analytics SDKs (each call becomes one line of text, so a test compares
// what a backend sent with a list of expected lines) and fakes of the services around the SDK.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/analytics/Analytics.h"
#include "studio_sdk/services/StudioServices.h"

namespace studiotest {

// The ordered JSON type keeps insertion order, so the text follows the iteration order of the
// properties. Starting from an explicit object makes an empty set come out as {} rather than null.
inline std::string PropertiesText(const sdk::analytics::Properties& properties) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // The init capture copies the key under a new name, because before C++20 a lambda could not
    // capture a structured binding directly.
    for (const auto& [name, value] : properties) std::visit([&, n = name](const auto& v) { object[n] = v; }, value);
    return object.dump();
}

class RecordingGameAnalytics : public sdk::analytics::IGameAnalytics {
public:
    explicit RecordingGameAnalytics(std::vector<std::string>& calls) : _calls(calls) {}
    void SetBuildAllPlatforms(const std::string& build) override { _calls.push_back("build " + build); }
    void Initialize() override { _calls.push_back("initialize"); }
    void SubscribeMaxImpressions() override { _calls.push_back("impressions"); }
    void SubscribeAdMobImpressions(const std::string& adUnitId) override { _calls.push_back("admob " + adUnitId); }
    void SetAdvertisingIdTracking(bool enabled) override {
        // Kept beside the recorded line so that IsAdvertisingIdTracked answers with the last value
        // set.
        tracked = enabled;
        _calls.push_back(std::string("adid ") + (enabled ? "on" : "off"));
    }
    bool IsAdvertisingIdTracked() const override { return tracked; }
    void SetCustomDimension(int slot, const std::string& value) override {
        _calls.push_back("dimension" + std::to_string(slot) + " " + value);
    }
    void NewDesignEvent(const std::string& id, const sdk::analytics::Properties& fields) override {
        // Empty fields add neither a space nor a {}, so the line is then just "design " and the
        // id.
        _calls.push_back("design " + id + (fields.empty() ? "" : " " + PropertiesText(fields)));
    }
    void NewProgressionEvent(sdk::analytics::ProgressionStatus status, const std::string& p1, const std::string& p2,
                             const std::string& p3) override {
        // Indexed by the numeric value of the status, so the order here must match the enum's, and
        // a new status needs an entry here too.
        static const char* names[] = {"start", "complete", "fail"};
        // Both bars are written even for blank parts: a start with only p1 = "step" becomes "start
        // step||".
        _calls.push_back(std::string(names[static_cast<int>(status)]) + " " + p1 + "|" + p2 + "|" + p3);
    }
    void NewResourceEvent(sdk::analytics::ResourceFlowType flow, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId) override {
        // The cast drops the fraction, so an amount of 2.75 is recorded as 2. A flow other than
        // Source reads "out".
        _calls.push_back(std::string("resource ") + (flow == sdk::analytics::ResourceFlowType::Source ? "in" : "out") +
                         " " + currency + " " + std::to_string(static_cast<int>(amount)) + " " + itemType + " " +
                         itemId);
    }
    void SetExternalUserId(const std::string& userId) override { _calls.push_back("user " + userId); }

    bool tracked = false;

private:
    std::vector<std::string>& _calls;
};

class RecordingAmplitude : public sdk::analytics::IAmplitudeClient {
public:
    explicit RecordingAmplitude(std::vector<std::string>& calls) : _calls(calls) {}
    bool SetServerUrl(const std::string& url) override {
        _calls.push_back("server " + url);
        // Reports success whatever the url is, so a caller's handling of a refused url is not
        // reached with this recorder.
        return true;
    }
    // This call and the next leave no line, so expected lists need not mention them.
    void SetLogging(bool) override {}
    void TrackSessionEvents(bool) override {}
    void Init(const std::string&) override { _calls.push_back("init"); }
    void LogEvent(const std::string& type, const std::optional<sdk::analytics::Properties>& properties) override {
        // Absent and empty properties stay distinguishable: absent ones give the bare type, while
        // an empty set gives the type followed by {}.
        _calls.push_back(type + (properties ? " " + PropertiesText(*properties) : ""));
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        _calls.push_back("property " + name + "=" + value);
    }
    void SetUserId(const std::string& userId) override { _calls.push_back("user " + userId); }

private:
    std::vector<std::string>& _calls;
};

class FakeConsent : public norrel::IConsentService {
public:
    bool IsConsentSet() const override { return set; }
    bool IsConsentTavrix() const override { return tavrix; }
    void AddConsentChanged(std::function<void()> callback) override { changed.push_back(std::move(callback)); }
    // Both fields change before the first callback runs, so a callback that asks the service sees
    // the new state. Callbacks run even when the values are the same as before.
    void Change(bool isSet, bool isTavrix) {
        set = isSet;
        tavrix = isTavrix;
        for (auto& callback : changed) callback();
    }
    bool set = false;
    bool tavrix = false;
    std::vector<std::function<void()>> changed;
};

class FakeAdImpressions : public norrel::IAdImpressionEvents {
public:
    void AddAdDisplayed(std::function<void(const norrel::AdInfo&)> handler) override {
        displayed.push_back(std::move(handler));
    }
    void AddRevenuePaid(std::function<void(const norrel::AdInfo&)> handler) override {
        revenue.push_back(std::move(handler));
    }
    // Kept in registration order. A test plays an ad event by calling these itself with an AdInfo
    // of its choice.
    std::vector<std::function<void(const norrel::AdInfo&)>> displayed;
    std::vector<std::function<void(const norrel::AdInfo&)>> revenue;
};

class FakePlatformVariables : public norrel::IPlatformRemoteVariables {
public:
    bool IsInitialized() const override { return initialized; }
    // Returns a copy, so a list already handed out does not follow later edits of the field.
    std::vector<std::pair<std::string, norrel::RemoteValue>> Variables() const override { return variables; }
    bool initialized = false;
    std::vector<std::pair<std::string, norrel::RemoteValue>> variables;
};

class FakePlatformClient : public norrel::IPlatformClient {
public:
    // Runs the action inside this call once initialized, otherwise keeps it until
    // BecomeInitialized.
    void ExecuteWhenInited(std::function<void()> action) override {
        if (initialized)
            action();
        else
            waiting.push_back(std::move(action));
    }
    void BecomeInitialized() {
        // Set before the loop, so an action that calls ExecuteWhenInited again runs its inner
        // action at once instead of growing the vector being walked.
        initialized = true;
        for (auto& action : waiting) action();
        // Emptied so that a second call does not run the same actions again.
        waiting.clear();
    }
    std::string UserId() const override { return userId; }
    std::string Idfa() const override { return idfa; }
    std::string Idfv() const override { return idfv; }
    std::optional<norrel::PlatformStatusSummary> Status() const override { return status; }
    // A loopback address, so a request sent to it stays on the machine running the test.
    std::string ApiBaseUrl() const override { return "http://127.0.0.1:9/api"; }

    bool initialized = false;
    std::vector<std::function<void()>> waiting;
    std::string userId = "player-1", idfa, idfv;
    std::optional<norrel::PlatformStatusSummary> status;
};

class FakeAppOpenAds : public norrel::IAppOpenAds {
public:
    bool Enabled() const override { return true; }
    bool IsWaitingColdStart() const override { return waitingColdStart; }
    bool IsShowing() const override { return showing; }
    // Starts in the waiting state; a test clears the flag to let the cold start pass.
    bool waitingColdStart = true;
    bool showing = false;
};

} // namespace studiotest
