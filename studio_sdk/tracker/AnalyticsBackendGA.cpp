/*
 * Translates the tracker's reports into GameAnalytics design, progression and resource events. The
 * report methods build names and pass them to LogEvent, LogProgressionEvent or LogResourceEvent,
 * and these three decide by the inited flag what happens next. Before Init, design events, user
 * properties and progression events are held, while resource events are dropped. Init starts the
 * SDK, sets the dimensions, registers for consent and advertising id changes and ends by replaying
 * what was held.
 */
#include "studio_sdk/tracker/AnalyticsBackendGA.h"

#include "engine/core/Log.h"
#include "studio_sdk/services/StudioServices.h"
#include "engine/device/AppInfo.h"

namespace norrel {

using sdk::analytics::ProgressionStatus;
using sdk::analytics::ResourceFlowType;

namespace {
sdk::analytics::IGameAnalytics& Ga() {
    return sdk::analytics::Sdks::GameAnalytics();
}
} // namespace

int AnalyticsBackendGA::TimeBucket(int seconds) {
    // Anything under two minutes, zero and negative times included, lands in bucket 1.
    if (seconds < 120) return 1;
    // Integer division does the rounding, and leftover seconds are cut off first. 120 s is 2
    // minutes and (2 + 4) / 5 * 5 gives 5; 659 s is 10 minutes and stays 10; 660 s is 11 minutes
    // and becomes 15.
    return ((seconds / 60) + 4) / 5 * 5;
}

// The running count is part of the name, so each game is a step of its own, such as Game_7. A
// difficulty other than None goes between the prefix and the number.
std::string AnalyticsBackendGA::GameStep(int total, Difficulty difficulty) {
    if (difficulty == Difficulty::None) return "Game_" + std::to_string(total);
    return "Game_" + std::string(DifficultyName(difficulty)) + "_" + std::to_string(total);
}

// The "min" ending keeps a time bucket apart from a game count: Game_5min is a duration, Game_5 is
// the fifth game.
std::string AnalyticsBackendGA::TimeStep(int seconds, Difficulty difficulty) {
    if (difficulty == Difficulty::None) return "Game_" + std::to_string(TimeBucket(seconds)) + "min";
    return "Game_" + std::string(DifficultyName(difficulty)) + "_" + std::to_string(TimeBucket(seconds)) + "min";
}

std::string AnalyticsBackendGA::TutorialName(const std::string& stepName, Difficulty difficulty, int seconds) {
    std::string name = "Tutorial_" + stepName;
    if (difficulty != Difficulty::None) name += "_" + std::string(DifficultyName(difficulty));
    if (seconds > 0) name += "_" + std::to_string(TimeBucket(seconds)) + "sec";
    return name;
}

AnalyticsBackendGA::AnalyticsBackendGA() = default;
// The callbacks registered in Init can outlive this object and reach it through the cell behind
// _self. Nulling the pointer tells a callback that still gets hold of the cell that the backend is
// gone.
AnalyticsBackendGA::~AnalyticsBackendGA() {
    *_self = nullptr;
}

void AnalyticsBackendGA::Init() {
    // A second run would start the SDK again and register both callbacks twice.
    if (inited) {
        engine::Log::Error("[AnalyticsBackendGA] Backend has been already initialized");
        return;
    }
    engine::Log::Info("[AnalyticsBackendGA] Init GameAnalytics");
    // Must be set before FlushData at the end: LogProgressionEvent tests this flag, and with it
    // still false the replayed events would go straight back into the buffer.
    inited = true;
    // The build version has to be configured before Initialize, so that the session starts under
    // it.
    Ga().SetBuildAllPlatforms(engine::AppInfo::Version());
    Ga().Initialize();
    Ga().SubscribeMaxImpressions();
    ApplyAdvertisingIdRule();
    const std::string dimensions[] = {gameAnalyticsDimension01.Value(), gameAnalyticsDimension02.Value(),
                                      gameAnalyticsDimension03.Value()};
    // The SDK counts its dimensions from 1, so array index 0 goes to slot 1 and index 2 to slot 3.
    // An empty value leaves its slot unset.
    for (int slot = 0; slot < 3; ++slot)
        if (!dimensions[slot].empty()) Ga().SetCustomDimension(slot + 1, dimensions[slot]);
    // The callbacks capture a weak pointer, so they neither keep the cell alive nor touch a
    // destroyed backend: both the lock and the stored pointer are checked before the call.
    std::weak_ptr<AnalyticsBackendGA*> self = _self;
    auto rule = [self] {
        if (auto alive = self.lock(); alive && *alive) (*alive)->ApplyAdvertisingIdRule();
    };
    // Either service may be absent. Then nothing is registered with it, and the rule applied above
    // stands until the other callback runs it again.
    if (IConsentService* consent = StudioServices::Consent()) consent->AddConsentChanged(rule);
    if (IPlayerIdentifiers* ids = StudioServices::PlayerIdentifiers()) ids->ExecuteOnAdvertisingId(rule);
    // Comes last so that the held events go out with the dimensions already set.
    FlushData();
}

void AnalyticsBackendGA::ApplyAdvertisingIdRule() {
    IConsentService* consent = StudioServices::Consent();
    // Tracking is on only if the service exists, the player has answered and the answer allows it.
    // The result is worked out afresh on each call, so consent withdrawn later turns tracking off
    // again.
    Ga().SetAdvertisingIdTracking(consent && consent->IsConsentSet() && consent->IsConsentTavrix());
}

// The base class replays its own buffer first, then the progression events follow in the order
// they were reported. The order between the two kinds is therefore not kept.
void AnalyticsBackendGA::FlushData() {
    AnalyticsBackendWithBuffer::FlushData();
    // The events are moved to a local first, because LogProgressionEvent may append to
    // progressionEventBuffer, and a vector that grows while it is being walked invalidates the
    // loop's iterators.
    auto held = std::move(progressionEventBuffer);
    // A moved-from vector is valid but its content is unspecified; clear makes it surely empty.
    progressionEventBuffer.clear();
    for (const auto& event : held)
        LogProgressionEvent(event.status, event.progression01, event.progression02, event.progression03);
}

void AnalyticsBackendGA::LogEvent(const std::string& eventStr, const std::optional<AnalyticsProperties>& properties) {
    if (!inited) {
        PostponeEvent({eventStr, properties});
        return;
    }
    Ga().NewDesignEvent(eventStr, properties.value_or(AnalyticsProperties{}));
}

// The property becomes part of the event id: "group" with value "b" is sent as user:group:b.
// Colons separate the parts of an id, so one inside the value would add another part.
void AnalyticsBackendGA::SetUserProperty(const std::string& propertyName, const std::string& value) {
    if (!inited) {
        PostponeProperty({propertyName, value});
        return;
    }
    Ga().NewDesignEvent("user:" + propertyName + ":" + value, {});
}

void AnalyticsBackendGA::SetTXUserId(const std::string& id) {
    userId = id;
    if (inited) Ga().SetExternalUserId(userId);
}

void AnalyticsBackendGA::LogProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2,
                                             const std::string& p3) {
    if (!inited) {
        progressionEventBuffer.push_back({status, p1, p2, p3});
        return;
    }
    Ga().NewProgressionEvent(status, p1, p2, p3);
}

void AnalyticsBackendGA::LogResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                          const std::string& itemType, const std::string& itemId) {
    if (inited) Ga().NewResourceEvent(flowType, currency, amount, itemType, itemId);
}

void AnalyticsBackendGA::GameLoaded() {
    LogEvent("GameLoaded", std::nullopt);
}
void AnalyticsBackendGA::UIClick(const std::string& name) {
    LogEvent("UIClick", AnalyticsProperties{{"ui_name", name}});
}
void AnalyticsBackendGA::CustomEventInt(const std::string& eventName, int value) {
    LogEvent(eventName, AnalyticsProperties{{"value", std::int64_t{value}}});
}
void AnalyticsBackendGA::CustomEventString(const std::string& eventName, const std::string& value) {
    LogEvent(eventName, AnalyticsProperties{{"value", value}});
}
void AnalyticsBackendGA::CustomEvent(const std::string& eventName) {
    LogEvent(eventName, std::nullopt);
}

// Joins the non-empty parts with colons, so "Shop", "", "Buy", "" becomes Shop:Buy. An empty part
// closes up and leaves no gap, which means a part's place in the id depends on those before it.
void AnalyticsBackendGA::CustomDesignEvent(const std::string& eventName, const std::string& s1, const std::string& s2,
                                           const std::string& s3) {
    std::string id;
    for (const std::string* part : {&eventName, &s1, &s2, &s3}) {
        if (part->empty()) continue;
        if (!id.empty()) id += ":";
        id += *part;
    }
    LogEvent(id, std::nullopt);
}

void AnalyticsBackendGA::TutorialComplete(Difficulty difficulty) {
    LogEvent("TutorialComplete:" + std::string(DifficultyName(difficulty)), std::nullopt);
}

void AnalyticsBackendGA::CustomProgressionStart(const std::string& p1, const std::string& p2, const std::string& p3) {
    LogProgressionEvent(ProgressionStatus::Start, p1, p2, p3);
}
void AnalyticsBackendGA::CustomProgressionComplete(const std::string& p1, const std::string& p2,
                                                   const std::string& p3) {
    LogProgressionEvent(ProgressionStatus::Complete, p1, p2, p3);
}
// A failed custom progression closes it like a completed one does, with the fail status.
void AnalyticsBackendGA::CustomProgressionFail(const std::string& p1, const std::string& p2, const std::string& p3) {
    LogProgressionEvent(ProgressionStatus::Fail, p1, p2, p3);
}

// Currency changes are resource events: what was added flows in, what was spent flows out, with the
// reason as the item.
void AnalyticsBackendGA::CurrencyAdd(const std::string& typeId, int num, const std::string& reason) {
    // A float holds every whole number up to 16,777,216 exactly; a larger amount may be rounded by
    // this cast.
    LogResourceEvent(ResourceFlowType::Source, typeId, static_cast<float>(num), "reason", reason);
}
void AnalyticsBackendGA::CurrencySpent(const std::string& typeId, int num, const std::string& reason) {
    LogResourceEvent(ResourceFlowType::Sink, typeId, static_cast<float>(num), "reason", reason);
}

void AnalyticsBackendGA::LevelStart(int levelIdx, bool) {
    // The index becomes the progression name, so the limit bounds how many names are created:
    // level 1000 is still reported, 1001 is not. All three level methods use the same check, so a
    // level is either reported throughout or not at all.
    if (levelIdx <= MAX_LEVELS_TO_TRACK) LogProgressionEvent(ProgressionStatus::Start, std::to_string(levelIdx));
}
void AnalyticsBackendGA::LevelComplete(int levelIdx, bool, int, int) {
    if (levelIdx <= MAX_LEVELS_TO_TRACK) LogProgressionEvent(ProgressionStatus::Complete, std::to_string(levelIdx));
}
void AnalyticsBackendGA::LevelFailed(int levelIdx, bool, int, int) {
    if (levelIdx <= MAX_LEVELS_TO_TRACK) LogProgressionEvent(ProgressionStatus::Fail, std::to_string(levelIdx));
}

void AnalyticsBackendGA::GameStart(int total, Difficulty difficulty) {
    if (total <= MAX_GAMES_TO_TRACK) LogProgressionEvent(ProgressionStatus::Start, GameStep(total, difficulty));
}

// Closes a game under the name GameStart used and, if a time is known, reports its duration as a
// second event. Game 7 with 660 s and no difficulty gives Game_7 and Game_15min, both with the
// same status. Past the game limit neither is sent.
void AnalyticsBackendGA::GameEnd(ProgressionStatus status, int total, Difficulty difficulty, int time) {
    if (total > MAX_GAMES_TO_TRACK) return;
    LogProgressionEvent(status, GameStep(total, difficulty));
    if (time > 0) LogProgressionEvent(status, TimeStep(time, difficulty));
}

void AnalyticsBackendGA::GameComplete(int, bool, int total, Difficulty difficulty, int time) {
    GameEnd(ProgressionStatus::Complete, total, difficulty, time);
}
void AnalyticsBackendGA::GameFail(int, bool, int total, Difficulty difficulty, int time) {
    GameEnd(ProgressionStatus::Fail, total, difficulty, time);
}

namespace {
std::string DifficultyOrEmpty(Difficulty difficulty) {
    // None becomes an empty string, which leaves the second progression part blank.
    return difficulty == Difficulty::None ? std::string() : std::string(DifficultyName(difficulty));
}
} // namespace

// Each tutorial step is reported in two forms: a flat name with the difficulty built in, and a
// split one with the difficulty as the second part. The leading underscore keeps the two apart, as
// in Tutorial_Move and _Tutorial_Move.
void AnalyticsBackendGA::TutorialStepStart(const std::string& stepName, Difficulty difficulty) {
    LogProgressionEvent(ProgressionStatus::Start, TutorialName(stepName, difficulty, 0));
    LogProgressionEvent(ProgressionStatus::Start, "_Tutorial_" + stepName, DifficultyOrEmpty(difficulty));
}

void AnalyticsBackendGA::TutorialEnd(ProgressionStatus status, const std::string& stepName, Difficulty difficulty,
                                     int time) {
    LogProgressionEvent(status, TutorialName(stepName, difficulty, time));
    // The split form carries the exact seconds as its third part, not a bucket: 90 s is sent as
    // "90", and a time of zero or less leaves the part empty.
    LogProgressionEvent(status, "_Tutorial_" + stepName, DifficultyOrEmpty(difficulty),
                        time > 0 ? std::to_string(time) : std::string());
}

void AnalyticsBackendGA::TutorialStepComplete(const std::string& stepName, Difficulty difficulty, int time) {
    TutorialEnd(ProgressionStatus::Complete, stepName, difficulty, time);
}
void AnalyticsBackendGA::TutorialSkipped(const std::string& stepName, Difficulty difficulty, int time) {
    // A skipped step closes with the fail status, which tells it apart from a completed one.
    TutorialEnd(ProgressionStatus::Fail, stepName, difficulty, time);
}

} // namespace norrel
