/*
 * Fills the gaps in a session's services: WithDefaults copies the struct and points each null
 * entry at a default object, while entries already wired stay as they are. The default score
 * sender logs the amount and milestone, printing 0 for an absent one.
 */
#include "game/session/SessionPorts.h"

#include "engine/core/Log.h"

namespace session {

void NoScoreSender::SubmitData(std::optional<int>, std::optional<int> amount, std::optional<bool>, std::optional<bool>,
                               std::optional<int> milestone) {
    engine::Log::Info("[ScoreSubmitLogic] no platform client in this program: amount " +
                      std::to_string(amount.value_or(0)) + " (milestone " + std::to_string(milestone.value_or(0)) +
                      ") not sent");
}

SessionServices SessionServices::WithDefaults() const {
    // Static, so the pointers handed out stay valid after the return and every filled copy shares
    // the same objects.
    static NoScoreSender noScores;
    static NoEventTracker noTracker;
    static NoPlatformUser noUser;
    static NoAds noAds;
    static NoGameEvent noEvent;
    static PassingHumanCheck passing;
    static NoRateUs noRateUs;
    SessionServices s = *this;
    if (!s.scores) s.scores = &noScores;
    if (!s.tracker) s.tracker = &noTracker;
    if (!s.user) s.user = &noUser;
    if (!s.ads) s.ads = &noAds;
    if (!s.gameStarted) s.gameStarted = &noEvent;
    if (!s.humanCheck) s.humanCheck = &passing;
    if (!s.rateUs) s.rateUs = &noRateUs;
    return s;
}

} // namespace session
