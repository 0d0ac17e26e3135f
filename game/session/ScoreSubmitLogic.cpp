/*
 * Reports amounts to the score sender, handling each pair of card and destination once until
 * ResetCounters starts a new deal. CheckScoreMoveCards turns the pair into a key, stops if the
 * history holds it, and otherwise stores it before sending. The history is one semicolon-joined
 * string in the preferences, cached in a static State that all methods share.
 */
#include "game/session/ScoreSubmitLogic.h"

#include <algorithm>
#include <optional>

#include "game/session/StatsSettings.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/remote/FirebaseRemoteConfigController.h"

namespace session {

namespace {

struct State {
    IScoreSender* sender = nullptr;
    // No value means not read yet, which differs from an empty list: only the former makes Loaded
    // go to the store.
    std::optional<std::vector<std::string>> history;
    std::optional<bool> sendAmount0;
};

State& S() {
    static State state;
    return state;
}

// The inverse of the join in Store: "5_12;7_3" gives two keys. Empty text gives no keys rather
// than one empty key.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(';', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

std::vector<std::string>& Loaded() {
    if (!S().history) S().history = Split(kit::PlayerPrefsManager::GetString(ScoreSubmitLogic::kHistoryKey));
    return *S().history;
}

void Store(const std::vector<std::string>& history) {
    std::string joined;
    for (size_t k = 0; k < history.size(); ++k) joined += (k ? ";" : "") + history[k];
    kit::PlayerPrefsManager::SetString(ScoreSubmitLogic::kHistoryKey, joined);
}

} // namespace

void ScoreSubmitLogic::SetSender(IScoreSender* sender) {
    S().sender = sender;
}

void ScoreSubmitLogic::CheckScoreMoveCards(int cardId, int destinationId, bool onFoundation, int cardsInFoundation) {
    // Card 5 placed on object 12 gives "5_12"; the separator keeps 1 on 23 apart from 12 on 3.
    std::string key = std::to_string(cardId) + "_" + std::to_string(destinationId);
    std::vector<std::string>& history = Loaded();
    if (std::find(history.begin(), history.end(), key) != history.end() || IsGameEnded()) return;
    // Loaded returned a reference, so this changes the cache itself. The key is kept even when no
    // amount is sent for the placement.
    history.push_back(key);
    Store(history);
    if (onFoundation)
        SendAmount(cardsInFoundation);
    else if (IsSendAmount0())
        SendAmount(0);
}

bool ScoreSubmitLogic::IsGameEnded() {
    return kit::PlayerPrefsManager::GetBool(kGameEndedKey, false);
}

void ScoreSubmitLogic::SetGameEnded(bool ended) {
    kit::PlayerPrefsManager::SetBool(kGameEndedKey, ended);
    kit::PlayerPrefsManager::Save();
}

void ScoreSubmitLogic::SendGameEndScore() {
    if (IsGameEnded()) SendAmount(kGameEndAmount);
}

void ScoreSubmitLogic::ResetCounters() {
    // Set to an empty list, not to no value, so the store is not read again. SetGameEnded comes
    // last and its Save covers the emptied history too.
    S().history = std::vector<std::string>();
    Store({});
    SetGameEnded(false);
}

bool ScoreSubmitLogic::IsSendAmount0() {
    if (S().sendAmount0) return *S().sendAmount0;
    // This early false is not cached, so a later call can still pick up the fetched value. Once
    // read, the value holds until ForgetCache.
    if (!kit::FirebaseRemoteConfigController::IsUpdated()) return false;
    S().sendAmount0 = kit::FirebaseRemoteConfigController::GetValue<bool>("is_submit_amount0", false);
    return *S().sendAmount0;
}

void ScoreSubmitLogic::SendAmount(int amount) {
    int milestone = StatsSettings::Instance().GetGamesWonTotal();
    if (S().sender) S().sender->SubmitData(std::nullopt, amount, std::nullopt, std::nullopt, milestone);
}

std::vector<std::string> ScoreSubmitLogic::History() {
    return Loaded();
}

void ScoreSubmitLogic::ForgetCache() {
    S().history.reset();
    S().sendAmount0.reset();
}

} // namespace session
