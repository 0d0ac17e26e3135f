/*
 * Takes each report from the game and hands it to the analytics backends, so game code does not
 * need to know which services are on. Init builds the list of backends from remote switches and
 * starts them, and OnUpdate then drives them with the elapsed time. Most methods only forward
 * their arguments through ForEach. Starting or ending a game first updates the shared statistics,
 * whose returned number goes out with the report.
 */
#include "studio_sdk/tracker/NorrelEventTracker.h"

#include "engine/core/Log.h"
#include "studio_sdk/tracker/AnalyticsBackendAmplitude.h"
#include "studio_sdk/tracker/AnalyticsBackendGA.h"

namespace norrel {

void NorrelEventTracker::Init() {
    NorrelEventTracker& tracker = Instance();
    // A second set of backends would send every report twice and count a session that is not one.
    if (tracker.initialized) {
        engine::Log::Warning("[NorrelSDK] the event tracker is already initialised");
        return;
    }
    // Runs before any backend exists, so the session is already recorded when the backends start.
    tracker.stats.OnSessionStart();
    tracker.backends.push_back(std::make_unique<AnalyticsBackendFirebase>());
    // The Firebase backend above has no switch. These two switches are read here once, so a value
    // that changes later matters only from the next run.
    if (tracker.isGameAnalyticsEnabled.Value()) tracker.backends.push_back(std::make_unique<AnalyticsBackendGA>());
    if (tracker.isAmplitudeEnabled.Value()) tracker.backends.push_back(std::make_unique<AnalyticsBackendAmplitude>());
    // A loop of its own, so the list is complete before the first backend starts and does not grow
    // while it is being walked.
    for (const auto& backend : tracker.backends) backend->Init();
    // Set last, so OnUpdate does not reach a backend before every Init has returned.
    tracker.initialized = true;
}

void NorrelEventTracker::OnUpdate() {
    if (!initialized) return;
    // Updated ahead of the backends, so the session length is current when their Update runs.
    stats.UpdateSessionLength();
    engine::Engine* engine = engine::Engine::Current();
    // Without a running engine the backends are still updated, with an elapsed time of zero.
    const float delta = engine ? static_cast<float>(engine->DeltaTime()) : 0.0f;
    for (const auto& backend : backends) backend->Update(delta);
}

void NorrelEventTracker::GameLoaded() {
    ForEach([](AnalyticsBackendBase& b) { b.GameLoaded(); });
}
void NorrelEventTracker::UIClick(const std::string& name) {
    // The lambdas here capture the arguments by reference, so ForEach has to be done with them
    // before the method returns.
    ForEach([&](AnalyticsBackendBase& b) { b.UIClick(name); });
}
void NorrelEventTracker::ScreenOpened(const std::string& screenName) {
    // The Amplitude backend overrides this with an empty body, so a screen report leaves no event
    // there.
    ForEach([&](AnalyticsBackendBase& b) { b.ScreenOpened(screenName); });
}
void NorrelEventTracker::TutorialStepStart(const std::string& stepName, Difficulty difficulty) {
    ForEach([&](AnalyticsBackendBase& b) { b.TutorialStepStart(stepName, difficulty); });
}
void NorrelEventTracker::TutorialStepComplete(const std::string& stepName, Difficulty difficulty, int time) {
    ForEach([&](AnalyticsBackendBase& b) { b.TutorialStepComplete(stepName, difficulty, time); });
}
void NorrelEventTracker::TutorialSkipped(const std::string& stepName, Difficulty difficulty, int time) {
    // The GameAnalytics backend reports a skipped step with its fail status.
    ForEach([&](AnalyticsBackendBase& b) { b.TutorialSkipped(stepName, difficulty, time); });
}
void NorrelEventTracker::TutorialComplete(Difficulty difficulty) {
    ForEach([&](AnalyticsBackendBase& b) { b.TutorialComplete(difficulty); });
}
void NorrelEventTracker::CurrencyAdd(const std::string& typeId, int num, const std::string& reason) {
    ForEach([&](AnalyticsBackendBase& b) { b.CurrencyAdd(typeId, num, reason); });
}
void NorrelEventTracker::CurrencySpent(const std::string& typeId, int num, const std::string& reason) {
    // The amount is forwarded as given, just as in CurrencyAdd. The method called tells the
    // direction, so pass what was spent as a positive number.
    ForEach([&](AnalyticsBackendBase& b) { b.CurrencySpent(typeId, num, reason); });
}
void NorrelEventTracker::LevelStart(int levelIdx, bool isBoss) {
    // No range check is made here; a limit is up to the backend, and GameAnalytics leaves out
    // levels above 1000.
    ForEach([&](AnalyticsBackendBase& b) { b.LevelStart(levelIdx, isBoss); });
}
void NorrelEventTracker::LevelComplete(int levelIdx, bool isBoss, int score, int stars) {
    ForEach([&](AnalyticsBackendBase& b) { b.LevelComplete(levelIdx, isBoss, score, stars); });
}
void NorrelEventTracker::LevelFailed(int levelIdx, bool isBoss, int score, int stars) {
    ForEach([&](AnalyticsBackendBase& b) { b.LevelFailed(levelIdx, isBoss, score, stars); });
}
void NorrelEventTracker::GameStart(Difficulty difficulty) {
    // The statistics are called once, outside the lambda, so all backends get the same number and
    // the count does not depend on how many there are.
    int n = Instance().stats.OnGameStart(difficulty);
    ForEach([&](AnalyticsBackendBase& b) { b.GameStart(n, difficulty); });
}
void NorrelEventTracker::GameFail(int score, bool isHighScore, Difficulty difficulty, int time) {
    int n = Instance().stats.OnGameFail(difficulty);
    ForEach([&](AnalyticsBackendBase& b) { b.GameFail(score, isHighScore, n, difficulty, time); });
}
void NorrelEventTracker::GameComplete(int score, bool isHighScore, Difficulty difficulty, int time) {
    int n = Instance().stats.OnGameComplete(difficulty);
    // The backends take the count as their third argument, between the high score flag and the
    // difficulty. Score, count and time are all plain ints, so the compiler will not notice if
    // they are swapped.
    ForEach([&](AnalyticsBackendBase& b) { b.GameComplete(score, isHighScore, n, difficulty, time); });
}
void NorrelEventTracker::ReportScore(int score, bool sendImmediately) {
    // Neither the GameAnalytics nor the Amplitude backend overrides this or
    // SetChallengeScoreLimit, so the base class handling applies to them.
    ForEach([&](AnalyticsBackendBase& b) { b.ReportScore(score, sendImmediately); });
}
void NorrelEventTracker::SetChallengeScoreLimit(int value) {
    ForEach([&](AnalyticsBackendBase& b) { b.SetChallengeScoreLimit(value); });
}
void NorrelEventTracker::IapSuccess(const std::string& packageId, const std::string& price) {
    ForEach([&](AnalyticsBackendBase& b) { b.IapSuccess(packageId, price); });
}
void NorrelEventTracker::IapFailed(const std::string& packageId, const std::string& price, const std::string& reason) {
    ForEach([&](AnalyticsBackendBase& b) { b.IapFailed(packageId, price, reason); });
}
void NorrelEventTracker::CustomEventInt(const std::string& eventName, int value) {
    ForEach([&](AnalyticsBackendBase& b) { b.CustomEventInt(eventName, value); });
}
void NorrelEventTracker::CustomEventString(const std::string& eventName, const std::string& value) {
    ForEach([&](AnalyticsBackendBase& b) { b.CustomEventString(eventName, value); });
}
void NorrelEventTracker::CustomEvent(const std::string& eventName) {
    ForEach([&](AnalyticsBackendBase& b) { b.CustomEvent(eventName); });
}
void NorrelEventTracker::CustomEvent(const std::string& eventName, const std::optional<AnalyticsProperties>& data) {
    // The call goes through the base reference, so this overload is found even for GameAnalytics,
    // which overrides only the form without data.
    ForEach([&](AnalyticsBackendBase& b) { b.CustomEvent(eventName, data); });
}
void NorrelEventTracker::CustomDesignEvent(const std::string& eventName, const std::string& s1, const std::string& s2,
                                           const std::string& s3) {
    ForEach([&](AnalyticsBackendBase& b) { b.CustomDesignEvent(eventName, s1, s2, s3); });
}
void NorrelEventTracker::CustomProgressionStart(const std::string& stepName) {
    // A start has one name and sends the other two parts empty, while the two closing methods take
    // all three. To close the same progression, pass stepName as p1 and leave p2 and p3 empty.
    ForEach([&](AnalyticsBackendBase& b) { b.CustomProgressionStart(stepName, "", ""); });
}
void NorrelEventTracker::CustomProgressionComplete(const std::string& p1, const std::string& p2,
                                                   const std::string& p3) {
    ForEach([&](AnalyticsBackendBase& b) { b.CustomProgressionComplete(p1, p2, p3); });
}
void NorrelEventTracker::CustomProgressionFail(const std::string& p1, const std::string& p2, const std::string& p3) {
    ForEach([&](AnalyticsBackendBase& b) { b.CustomProgressionFail(p1, p2, p3); });
}
void NorrelEventTracker::SetUserProperty(const std::string& propertyName, const std::string& value) {
    // What becomes of a property depends on the backend: GameAnalytics sends it as a design event
    // and holds it until its Init has run.
    ForEach([&](AnalyticsBackendBase& b) { b.SetUserProperty(propertyName, value); });
}
void NorrelEventTracker::SetTXUserId(const std::string& value) {
    ForEach([&](AnalyticsBackendBase& b) { b.SetTXUserId(value); });
}

} // namespace norrel
