#pragma once

// The stored game in progress: the steps played since the deal ("ClickCard"), the position of every
// card ("DataInMatch"), score, clock and moves ("StatusInMatch") and the deal with its draw mode and
// calendar date ("DealInMatch"). All four are written together, with the store saved, after every
// counted action, so a killed process loses at most the action in flight.

#include <optional>
#include <string>
#include <vector>

#include "game/rules/Board.h"

namespace session {

// One card of a snapshot, or one step: a move (card, destination, the object it lay on and that
// object's face before the move), a draw (-99, -99, cards drawn) or a recycle (0, 0, 0).
struct DataCardResume {
    int id = 0;
    int bestPlaceId = 0;
    int parentID = 0;
    bool isOpen = false;

    bool ShiftDeck() const { return id == -99 && bestPlaceId == -99; }
    bool TurnDeck() const { return id == 0 && bestPlaceId == 0; }
    bool operator==(const DataCardResume&) const = default;
};

struct DataCardResumeGroup {
    int id = 0;
    std::vector<DataCardResume> dataCardResumes;
    bool operator==(const DataCardResumeGroup&) const = default;
};

struct StatusInMatch {
    int score = 0;
    int timer = 0;
    int move = 0;
    bool operator==(const StatusInMatch&) const = default;
};

// The deal the stored game belongs to.
struct DealInMatch {
    std::string data1; // deck string
    std::string data2; // solution string
    bool isOneCardSet = true;
    bool isCalendarGame = false;
    int calendarGameDay = 0;
    int calendarGameMonth = 0;
    int calendarGameYear = 0;
    bool operator==(const DealInMatch&) const = default;
};

// A stored game as read back.
struct StoredGame {
    DealInMatch deal;
    DataCardResumeGroup steps;
    std::vector<DataCardResumeGroup> snapshot;
    StatusInMatch status;
};

class ResumeStore {
public:
    static constexpr const char* kClickCard = "ClickCard";
    static constexpr const char* kDataInMatch = "DataInMatch";
    static constexpr const char* kStatusInMatch = "StatusInMatch";
    static constexpr const char* kDealInMatch = "DealInMatch";

    // The 13 pile groups of a board: tableau 1 to 7, foundations 1 to 4, stock, waste; bottom card first.
    static std::vector<DataCardResumeGroup> Snapshot(const game::Board& board);

    // Writes the four records and saves the store.
    static void Save(const DealInMatch& deal, const DataCardResumeGroup& steps, const game::Board& board,
                     const StatusInMatch& status);
    // Forgets the game in progress (empty step list, empty snapshot, zero status) and saves.
    static void Clear();
    // The stored game, when there is one. A record that cannot be read is discarded with a log line
    // (the game then deals anew); *corrupt tells the two cases apart.
    static std::optional<StoredGame> Load(bool* corrupt = nullptr);

    static std::string StepsText(const DataCardResumeGroup& steps);
    static std::string SnapshotText(const std::vector<DataCardResumeGroup>& snapshot);
};

} // namespace session
