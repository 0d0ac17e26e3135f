/*
 * Sends the game's reports to Amplitude for a sampled share of users. Reports pass through
 * LogEvent and SetUserProperty, which send, hold or drop them depending on instanceOrNull, inited
 * and noKey. Init ends the holding state: it subscribes to the ad callbacks, checks the key,
 * settles the sampling, starts the client and then replays what was held. The ad callbacks reach
 * this object through a weak pointer, so they do nothing after its destruction.
 */
#include "studio_sdk/tracker/AnalyticsBackendAmplitude.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "studio_sdk/utils/Collections.h"

namespace norrel {

using engine::PlayerPrefs;

AnalyticsBackendAmplitude::AnalyticsBackendAmplitude() = default;

// Empties the slot that the ad handlers look through. A handler that has locked its weak pointer
// keeps the slot alive, so the null inside is what tells it that the object is gone.
AnalyticsBackendAmplitude::~AnalyticsBackendAmplitude() {
    *_self = nullptr;
}

void AnalyticsBackendAmplitude::Init() {
    if (inited) {
        engine::Log::Error("[AnalyticsBackendAmplitude][Init] Backend has been already initialized");
        return;
    }
    // An Init that finds no key leaves inited false and can run again; this separate flag keeps
    // the handlers from being added twice, which would report each ad twice.
    if (!subscribed) {
        subscribed = true;
        if (IAdImpressionEvents* ads = StudioServices::AdImpressions()) {
            std::weak_ptr<AnalyticsBackendAmplitude*> self = _self;
            ads->AddAdDisplayed([self](const AdInfo& ad) {
                if (auto alive = self.lock(); alive && *alive) (*alive)->OnAdDisplayed(ad);
            });
            ads->AddRevenuePaid([self](const AdInfo& ad) {
                if (auto alive = self.lock(); alive && *alive) (*alive)->OnAdRevenuePaid(ad);
            });
        }
    }
    const std::string key = apiKey.Value();
    if (key.empty()) {
        engine::Log::Error("[AnalyticsBackendAmplitude][Init] Amplitude API key is empty");
        // Nothing can ever be sent in this run: holding reports would only grow memory.
        noKey = true;
        DropHeld();
        return;
    }
    inited = true;
    noKey = false;

    // The draw only supplies the fallback for GetInt, so a stored choice wins and the user stays
    // in or out across runs, even if samplingRate changes. With a rate of 25, a draw of 24 gives 1
    // and a draw of 25 gives 0.
    const int draw = Random::Range(0, 100);
    const int stored = PlayerPrefs::GetInt(SamplingKey, draw < samplingRate.Value() ? 1 : 0);
    enabledForThisUser = stored > 0;
    PlayerPrefs::SetInt(SamplingKey, enabledForThisUser ? 1 : 0);
    engine::Log::Info(std::string("[AnalyticsBackendAmplitude][Init] Init Amplitude. enabledForThisUser: ") +
                      (enabledForThisUser ? "True" : "False"));
    if (!enabledForThisUser) {
        // inited is already true and there is no client, so later reports match neither branch in
        // LogEvent and are dropped too.
        DropHeld();
        return;
    }

    sdk::analytics::IAmplitudeClient& client = sdk::analytics::Sdks::Amplitude();
    // Set before the properties, the id and the held reports are pushed below: those calls go
    // through this pointer and would send nothing without it, since inited is already true.
    instanceOrNull = &client;
    client.SetServerUrl(serverURL.Value());
    client.SetLogging(true);
    client.TrackSessionEvents(true);
    client.Init(key);

    const std::pair<const char*, std::string> properties[] = {
        {"firebaseVariant01", firebaseUserProperty01.Value()},
        {"firebaseVariant02", firebaseUserProperty02.Value()},
        {"firebaseVariant03", firebaseUserProperty03.Value()},
        {"balanceVariant", balanceVariant.Value()},
    };
    // The variants go out ahead of the held properties, so a held one with the same name is sent
    // after them. An empty variant is not sent.
    for (const auto& [name, value] : properties)
        if (!value.empty()) SetUserProperty(name, value);
    if (!userId.empty()) SetTXUserId(userId);
    FlushData();
}

// Sends once a client exists, holds while Init has not yet run, and drops after Init found no key
// or left the user out of the sample.
void AnalyticsBackendAmplitude::LogEvent(const std::string& eventStr,
                                         const std::optional<AnalyticsProperties>& properties) {
    if (instanceOrNull) {
        instanceOrNull->LogEvent(eventStr, properties);
    } else if (!inited && !noKey) {
        PostponeEvent({eventStr, properties});
    }
}

void AnalyticsBackendAmplitude::SetUserProperty(const std::string& propertyName, const std::string& value) {
    if (instanceOrNull) {
        instanceOrNull->SetUserProperty(propertyName, value);
    } else if (!inited && !noKey) {
        PostponeProperty({propertyName, value});
    }
}

// Remembers the id in every state, so that Init can send it later; an empty id never reaches the
// client.
void AnalyticsBackendAmplitude::SetTXUserId(const std::string& id) {
    userId = id;
    if (instanceOrNull && !userId.empty()) instanceOrNull->SetUserId(userId);
}

// The first level is included even when empty, the other two only when filled: "world1", "", "3"
// gives progression1 and progression3, without moving the third up.
AnalyticsProperties AnalyticsBackendAmplitude::BuildCustomProperties(const std::string& p1, const std::string& p2,
                                                                     const std::string& p3) {
    AnalyticsProperties properties{{"progression1", p1}};
    if (!p2.empty()) properties.emplace_back("progression2", p2);
    if (!p3.empty()) properties.emplace_back("progression3", p3);
    return properties;
}

// The variant is read when the report is made, so an event held until Init keeps the value from
// that moment.
AnalyticsProperties AnalyticsBackendAmplitude::LevelProperties(int levelIdx) {
    return {{"levelIdx", std::int64_t{levelIdx}}, {"balanceVariant", balanceVariant.Value()}};
}

void AnalyticsBackendAmplitude::GameLoaded() {
    LogEvent("GameLoaded", std::nullopt);
}
void AnalyticsBackendAmplitude::UIClick(const std::string& name) {
    LogEvent("UIClick", AnalyticsProperties{{"ui_name", name}});
}
void AnalyticsBackendAmplitude::TutorialStepStart(const std::string& stepName, Difficulty) {
    LogEvent("TutorialStepActivated", AnalyticsProperties{{"stepName", stepName}});
}
void AnalyticsBackendAmplitude::TutorialStepComplete(const std::string& stepName, Difficulty, int) {
    LogEvent("TutorialStepActivated", AnalyticsProperties{{"stepName", stepName}});
}
void AnalyticsBackendAmplitude::TutorialComplete(Difficulty) {
    LogEvent("TutorialComplete", std::nullopt);
}
void AnalyticsBackendAmplitude::CurrencyAdd(const std::string& typeId, int num, const std::string& reason) {
    LogEvent("CurrencyAdd", AnalyticsProperties{{"typeId", typeId}, {"num", std::int64_t{num}}, {"reason", reason}});
}
void AnalyticsBackendAmplitude::CurrencySpent(const std::string& typeId, int num, const std::string& reason) {
    LogEvent("CurrentSpend", AnalyticsProperties{{"typeId", typeId}, {"num", std::int64_t{num}}, {"reason", reason}});
}
// Level events carry only the index and the variant; the boss flag, score and stars are not
// forwarded.
void AnalyticsBackendAmplitude::LevelStart(int levelIdx, bool) {
    LogEvent("LevelStart", LevelProperties(levelIdx));
}
void AnalyticsBackendAmplitude::LevelComplete(int levelIdx, bool, int, int) {
    LogEvent("LevelComplete", LevelProperties(levelIdx));
}
void AnalyticsBackendAmplitude::LevelFailed(int levelIdx, bool, int, int) {
    LogEvent("LevelFailed", LevelProperties(levelIdx));
}
void AnalyticsBackendAmplitude::IapFailed(const std::string& packageId, const std::string& price,
                                          const std::string& reason) {
    LogEvent("rc_non_subscription_purchase_event_failed",
             AnalyticsProperties{{"package_id", packageId}, {"price", price}, {"failed", false}, {"reason", reason}});
}
void AnalyticsBackendAmplitude::CustomEvent(const std::string& eventName,
                                            const std::optional<AnalyticsProperties>& data) {
    LogEvent(eventName, data);
}
void AnalyticsBackendAmplitude::CustomEvent(const std::string& eventName) {
    LogEvent(eventName, std::nullopt);
}
void AnalyticsBackendAmplitude::CustomEventInt(const std::string& eventName, int value) {
    LogEvent(eventName, AnalyticsProperties{{"value", std::int64_t{value}}});
}
void AnalyticsBackendAmplitude::CustomEventString(const std::string& eventName, const std::string& value) {
    LogEvent(eventName, AnalyticsProperties{{"value", value}});
}
void AnalyticsBackendAmplitude::CustomDesignEvent(const std::string& eventName, const std::string& s1,
                                                  const std::string& s2, const std::string& s3) {
    // Sub-domains share the progression keys: a design event with "shop" as s1 carries
    // progression1 = "shop".
    LogEvent(eventName, BuildCustomProperties(s1, s2, s3));
}
void AnalyticsBackendAmplitude::CustomProgressionStart(const std::string& p1, const std::string& p2,
                                                       const std::string& p3) {
    LogEvent("ProgressionStart", BuildCustomProperties(p1, p2, p3));
}
void AnalyticsBackendAmplitude::CustomProgressionComplete(const std::string& p1, const std::string& p2,
                                                          const std::string& p3) {
    LogEvent("ProgressionComplete", BuildCustomProperties(p1, p2, p3));
}
void AnalyticsBackendAmplitude::CustomProgressionFail(const std::string& p1, const std::string& p2,
                                                      const std::string& p3) {
    LogEvent("ProgressionFail", BuildCustomProperties(p1, p2, p3));
}

// Once Init has returned, its outcome is settled, so an ad report is either sent or dropped, not
// held.
void AnalyticsBackendAmplitude::OnAdDisplayed(const AdInfo& ad) {
    LogEvent("AdDisplayed",
             AnalyticsProperties{{"format", ad.format}, {"placement", ad.placement}, {"networkName", ad.networkName}});
}

void AnalyticsBackendAmplitude::OnAdRevenuePaid(const AdInfo& ad) {
    // The fixed texts are wrapped in std::string because a bare literal is a pointer, which can
    // also convert to bool.
    LogEvent("AdRevenue", AnalyticsProperties{{"ad_platform", std::string("MaxAds")},
                                              {"ad_source", ad.networkName},
                                              {"ad_unit_name", ad.adUnitId},
                                              {"ad_format", ad.format},
                                              {"placement", ad.placement},
                                              {"value", ad.revenue},
                                              {"currency", std::string("USD")}});
}

} // namespace norrel
