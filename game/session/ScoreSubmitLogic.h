#pragma once

// What the game reports to the platform's score sender as the player progresses: the cards on the
// foundations after each first placement of a card on a spot, optionally 0 for other placements,
// and the end-of-game amount once the game is marked ended.

#include <string>
#include <vector>

#include "game/session/SessionPorts.h"

namespace session {

class ScoreSubmitLogic {
public:
    static constexpr int kGameEndAmount = 208;
    static constexpr const char* kHistoryKey = "_movePositionsHistory";
    static constexpr const char* kGameEndedKey = "_isGameEnded";

    static void SetSender(IScoreSender* sender);

    // A card placed by the player: the card's id and the id of the object it now lies on, and the
    // cards on the foundations after the placement. One report per card and destination per deal
    // (kept in the store, so a resumed game does not report again).
    static void CheckScoreMoveCards(int cardId, int destinationId, bool onFoundation, int cardsInFoundation);
    static bool IsGameEnded();
    static void SetGameEnded(bool ended);
    static void GameEnd() { SetGameEnded(true); }
    static void SendGameEndScore();
    static void ResetCounters();
    static bool IsSendAmount0();
    static void SendAmount(int amount);
    // The reported keys of this deal (tests).
    static std::vector<std::string> History();
    // Forgets what was read for this run (a new run reads the store again).
    static void ForgetCache();
};

} // namespace session
