/*
 * Implements the replay of held reports, the Firebase backend built on it, and a backend that
 * prints reports to the console log. Before Init, the Firebase backend queues properties and
 * events and remembers the user id. Init sets the ready flag, sends the id and calls FlushData,
 * which feeds the queues back through the same SetUserProperty and LogEvent methods. The console
 * backend needs no queue, because it formats and logs each report at once.
 */
#include "studio_sdk/tracker/AnalyticsBackend.h"

#include "engine/core/Log.h"
#include "sdk/firebase/Firebase.h"

namespace norrel {

namespace {

const char* Flag(bool value) {
    return value ? "True" : "False";
}

// Skips empty parts, so no separator is doubled or left at an end: "world", "" and "3" with ","
// give "world,3". The pointers are read only during the call, and none may be null.
std::string JoinNonEmpty(std::initializer_list<const std::string*> parts, const char* separator) {
    std::string joined;
    for (const std::string* part : parts) {
        if (part->empty()) continue;
        if (!joined.empty()) joined += separator;
        joined += *part;
    }
    return joined;
}

// std::visit picks the overload for the type held, so a new alternative in AnalyticsValue that
// none of these overloads takes will not compile.
std::string TextOf(const AnalyticsValue& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            // %g keeps six significant digits and may switch to an exponent: 0.25 stays "0.25",
            // but 1234567.0 becomes "1.23457e+06". Such text is far shorter than the buffer, so
            // nothing is cut off.
            char text[64];
            std::snprintf(text, sizeof text, "%g", d);
            return text;
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

} // namespace

// The views point to string literals, so they stay valid for the whole run. Since counter keys
// contain these words, changing one also changes the key.
std::string_view DifficultyName(Difficulty difficulty) {
    switch (difficulty) {
    case Difficulty::None:
        return "None";
    case Difficulty::Easy:
        return "Easy";
    case Difficulty::Medium:
        return "Medium";
    case Difficulty::Hard:
        return "Hard";
    case Difficulty::Expert:
        return "Expert";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "None";
}

// Takes each queue into a local before replaying it. The virtual SetUserProperty and LogEvent may
// postpone an item again if the backend is still not ready, and that would append to the vector
// being looped over and invalidate the iteration. With the locals, such an item waits in the
// emptied member queue for the next flush.
void AnalyticsBackendWithBuffer::FlushData() {
    auto properties = std::move(propertiesBuffer);
    propertiesBuffer.clear();
    // User properties go first so that they are in place when the held events are reported.
    for (const auto& property : properties) SetUserProperty(property.propertyName, property.value);
    auto events = std::move(eventsBuffer);
    eventsBuffer.clear();
    for (const auto& event : events) LogEvent(event.name, event.properties);
}

// ---- Firebase --------------------------------------------------------------------------------

void AnalyticsBackendFirebase::Init() {
    if (inited) {
        engine::Log::Error("Backend has been already initialized");
        return;
    }
    // Must come before the two calls below: while the flag is false, SetTXUserId only stores the
    // id, and FlushData would put each held item straight back into its queue.
    inited = true;
    if (!userId.empty()) SetTXUserId(userId);
    FlushData();
}

void AnalyticsBackendFirebase::SetUserProperty(const std::string& propertyName, const std::string& value) {
    if (!inited) {
        PostponeProperty({propertyName, value});
        return;
    }
    sdk::firebase::Firebase::Get().Analytics().SetUserProperty(propertyName, value);
}

// The id is stored even before Init, which sends it later. An empty id is stored but not passed
// on, so it does not clear one that Firebase already has.
void AnalyticsBackendFirebase::SetTXUserId(const std::string& id) {
    userId = id;
    if (inited && !userId.empty()) sdk::firebase::Firebase::Get().Analytics().SetUserId(userId);
}

void AnalyticsBackendFirebase::LogEvent(const std::string& eventStr,
                                        const std::optional<AnalyticsProperties>& properties) {
    if (!inited) {
        PostponeEvent({eventStr, properties});
        return;
    }
    // Each value travels as text, numbers included; an event without properties is sent with an
    // empty parameter list.
    std::vector<sdk::firebase::Parameter> parameters;
    if (properties)
        for (const auto& [name, value] : *properties) parameters.push_back({name, TextOf(value)});
    sdk::firebase::Firebase::Get().Analytics().LogEvent(eventStr, parameters);
}

// ---- console ---------------------------------------------------------------------------------

AnalyticsBackendEditor::AnalyticsBackendEditor(std::string sessionId_, std::string prevSessionId_,
                                               int prevSessionLength_, int totalSessionsCount_)
    : sessionId(std::move(sessionId_)),
      prevSessionId(std::move(prevSessionId_)),
      prevSessionLength(prevSessionLength_),
      totalSessionsCount(totalSessionsCount_) {}

// Every report of this backend ends here, so the shared prefix and colour tag are set in one
// place.
void AnalyticsBackendEditor::Line(const std::string& message) {
    engine::Log::Info("<color=green>[AnalyticsBackendEditor][Event]" + message + "</color>");
}

void AnalyticsBackendEditor::Init() {
    Line("[Init] SessionId: " + sessionId + " PrevSessionId: " + prevSessionId + " PrevSessionLength: " +
         std::to_string(prevSessionLength) + " TotalSessionsCount: " + std::to_string(totalSessionsCount));
}
void AnalyticsBackendEditor::GameLoaded() {
    Line("[GameLoaded]");
}
void AnalyticsBackendEditor::UIClick(const std::string& name) {
    Line("[UIClick] " + name);
}
void AnalyticsBackendEditor::TutorialStepStart(const std::string& stepName, Difficulty difficulty) {
    Line("[TutorialStepActivated][stepName: " + stepName + "][difficulty: " + std::string(DifficultyName(difficulty)) +
         "]");
}
void AnalyticsBackendEditor::TutorialStepComplete(const std::string& stepName, Difficulty difficulty, int time) {
    Line("[TutorialStepComplete][stepName: " + stepName + "][difficulty: " + std::string(DifficultyName(difficulty)) +
         "][timeSpendInSec: " + std::to_string(time) + "]");
}
void AnalyticsBackendEditor::TutorialSkipped(const std::string& stepName, Difficulty difficulty, int time) {
    Line("[TutorialStepSkipped][stepName: " + stepName + "][difficulty: " + std::string(DifficultyName(difficulty)) +
         "][timeSpendInSec: " + std::to_string(time) + "]");
}
void AnalyticsBackendEditor::TutorialComplete(Difficulty difficulty) {
    Line("[TutorialComplete][difficulty: " + std::string(DifficultyName(difficulty)) + "]");
}
void AnalyticsBackendEditor::CurrencyAdd(const std::string& typeId, int num, const std::string& reason) {
    Line("[CurrencyAdd][type: " + typeId + ", num: " + std::to_string(num) + ", reason: " + reason + "]");
}
void AnalyticsBackendEditor::CurrencySpent(const std::string& typeId, int num, const std::string& reason) {
    Line("[CurrencySpent][type: " + typeId + ", num: " + std::to_string(num) + ", reason: " + reason + "]");
}
void AnalyticsBackendEditor::LevelStart(int levelIdx, bool isBoss) {
    Line("[LevelStart][levelIdx: " + std::to_string(levelIdx) + " isBoss: " + Flag(isBoss) + "]");
}
void AnalyticsBackendEditor::LevelComplete(int levelIdx, bool isBoss, int score, int stars) {
    Line("[LevelComplete][levelIdx: " + std::to_string(levelIdx) + " isBoss: " + Flag(isBoss) +
         " score: " + std::to_string(score) + " stars: " + std::to_string(stars) + "]");
}
void AnalyticsBackendEditor::LevelFailed(int levelIdx, bool isBoss, int score, int stars) {
    Line("[LevelFailed][levelIdx: " + std::to_string(levelIdx) + " isBoss: " + Flag(isBoss) +
         " score: " + std::to_string(score) + " stars: " + std::to_string(stars) + "]");
}
void AnalyticsBackendEditor::GameStart(int totalGamesPlayed, Difficulty difficulty) {
    Line("[GameStart][totalGamesPlayed: " + std::to_string(totalGamesPlayed) +
         " difficulty: " + std::string(DifficultyName(difficulty)) + "]");
}

namespace {
// Builds the line shared by GameFail and GameComplete. A time of zero counts as not given and is
// left out: score 10, a high score, 3 games, Easy and 42 seconds give "[GameFail][score: 10
// isHighScore: True totalGamesPlayed: 3 difficulty: Easy timeSpendInSec: 42]", while with 0
// seconds the line ends in "difficulty: Easy]".
std::string GameLine(const char* name, int score, bool isHighScore, int total, Difficulty difficulty, int time) {
    std::string line = std::string("[") + name + "][score: " + std::to_string(score) +
                       " isHighScore: " + Flag(isHighScore) + " totalGamesPlayed: " + std::to_string(total) +
                       " difficulty: " + std::string(DifficultyName(difficulty));
    if (time != 0) line += " timeSpendInSec: " + std::to_string(time);
    return line + "]";
}
} // namespace

void AnalyticsBackendEditor::GameFail(int score, bool isHighScore, int total, Difficulty difficulty, int time) {
    Line(GameLine("GameFail", score, isHighScore, total, difficulty, time));
}
void AnalyticsBackendEditor::GameComplete(int score, bool isHighScore, int total, Difficulty difficulty, int time) {
    Line(GameLine("GameComplete", score, isHighScore, total, difficulty, time));
}
void AnalyticsBackendEditor::ScreenOpened(const std::string& screenName) {
    Line("[ScreenOpened] name: " + screenName);
}
void AnalyticsBackendEditor::CustomEventInt(const std::string& eventName, int value) {
    Line("[" + eventName + "][value:" + std::to_string(value) + "]");
}
void AnalyticsBackendEditor::CustomEventString(const std::string& eventName, const std::string& value) {
    Line("[" + eventName + "][value:" + value + "]");
}
void AnalyticsBackendEditor::CustomEvent(const std::string& eventName) {
    Line("[" + eventName + "]");
}
void AnalyticsBackendEditor::CustomProgressionFail(const std::string& p1, const std::string& p2,
                                                   const std::string& p3) {
    // Levels that do not apply may be passed as empty strings; they leave no gap in the list.
    Line("[CustomProgressionFail][" + JoinNonEmpty({&p1, &p2, &p3}, ",") + "]");
}
void AnalyticsBackendEditor::CustomProgressionStart(const std::string& p1, const std::string& p2,
                                                    const std::string& p3) {
    Line("[CustomProgressionStart][" + JoinNonEmpty({&p1, &p2, &p3}, ",") + "]");
}
void AnalyticsBackendEditor::CustomProgressionComplete(const std::string& p1, const std::string& p2,
                                                       const std::string& p3) {
    Line("[CustomProgressionComplete][" + JoinNonEmpty({&p1, &p2, &p3}, ",") + "]");
}
void AnalyticsBackendEditor::CustomDesignEvent(const std::string& eventName, const std::string& s1,
                                               const std::string& s2, const std::string& s3) {
    // Empty sub-domains keep their commas here, so position still tells them apart: "shop",
    // "gold", "", "" prints "shop,gold,,".
    Line("[CustomDesignEvent][" + eventName + "," + s1 + "," + s2 + "," + s3 + "]");
}
void AnalyticsBackendEditor::SetUserProperty(const std::string& propertyName, const std::string& value) {
    Line("[SetUserProperty] name: " + propertyName + " " + value);
}
void AnalyticsBackendEditor::SetTXUserId(const std::string& userId) {
    Line("[SetUserProperty] userId: " + userId);
}

} // namespace norrel
