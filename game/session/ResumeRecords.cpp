/*
 * Keeps the game in progress as JSON strings in PlayerPrefs and reads it back. Save turns the
 * deal, the steps, the board and the status into four records and saves the store once at the end.
 * Load looks at the board snapshot first, because an empty one is the mark Clear leaves for "no
 * game", and then needs the other three to parse as well. One unreadable record discards the whole
 * set, so a caller gets a complete game or nothing.
 */
#include "game/session/ResumeRecords.h"

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"

namespace session {

TX_JSON_RECORD(DataCardResume, id, bestPlaceId, parentID, isOpen)
TX_JSON_RECORD(DataCardResumeGroup, id, dataCardResumes)
TX_JSON_RECORD(StatusInMatch, score, timer, move)
TX_JSON_RECORD(DealInMatch, data1, data2, isOneCardSet, isCalendarGame, calendarGameDay, calendarGameMonth,
               calendarGameYear)

namespace {

// Puts the pile list inside a record, so that SnapshotText and Load convert one and the same type.
struct SnapshotWrapper {
    std::vector<DataCardResumeGroup> private_ad;
};
TX_JSON_RECORD(SnapshotWrapper, private_ad)

using engine::PlayerPrefs;

void Discard(const std::string& why) {
    engine::Log::Warning("[ContinueModeGame] the stored game cannot be read (" + why +
                         "); it is discarded and a new game is dealt");
    ResumeStore::Clear();
}

} // namespace

std::vector<DataCardResumeGroup> ResumeStore::Snapshot(const game::Board& board) {
    std::vector<DataCardResumeGroup> groups;
    // The base is the pile's own object: its id becomes the group id and the walk starts at its
    // first child. An empty pile still adds a group with no cards, which keeps the group count
    // fixed.
    auto add = [&](const game::CardNode* base) {
        DataCardResumeGroup group{base->Id, {}};
        for (const game::CardNode* node = base->childCard; node; node = node->childCard)
            group.dataCardResumes.push_back({node->Id, 0, 0, node->isOppened});
        groups.push_back(std::move(group));
    };
    // The order of these calls is the only thing that tells the piles' roles apart on reading: 7
    // tableau + 4 foundations + stock + waste = 13, the count Load insists on.
    for (const game::CardNode* base : board.GetTableuStacks()) add(base);
    for (const game::CardNode* base : board.GetFoundationStacks()) add(base);
    add(board.GetStockStack());
    add(board.GetDeckStack());
    return groups;
}

std::string ResumeStore::StepsText(const DataCardResumeGroup& steps) {
    return engine::ToJson(steps);
}

std::string ResumeStore::SnapshotText(const std::vector<DataCardResumeGroup>& snapshot) {
    return engine::ToJson(SnapshotWrapper{snapshot});
}

void ResumeStore::Save(const DealInMatch& deal, const DataCardResumeGroup& steps, const game::Board& board,
                       const StatusInMatch& status) {
    PlayerPrefs::SetString(kDealInMatch, engine::ToJson(deal));
    PlayerPrefs::SetString(kClickCard, StepsText(steps));
    PlayerPrefs::SetString(kDataInMatch, SnapshotText(Snapshot(board)));
    PlayerPrefs::SetString(kStatusInMatch, engine::ToJson(status));
    PlayerPrefs::Save();
}

void ResumeStore::Clear() {
    PlayerPrefs::SetString(kStatusInMatch, engine::ToJson(StatusInMatch{}));
    PlayerPrefs::SetString(kClickCard, StepsText({}));
    // This empty text is what makes Load report no stored game; the status and step records above
    // remain valid JSON.
    PlayerPrefs::SetString(kDataInMatch, "");
    PlayerPrefs::DeleteKey(kDealInMatch);
    PlayerPrefs::Save();
}

std::optional<StoredGame> ResumeStore::Load(bool* corrupt) {
    if (corrupt) *corrupt = false;
    std::string snapshotText = PlayerPrefs::GetString(kDataInMatch);
    if (snapshotText.empty()) return std::nullopt;
    // Discard clears the store, so the next Load finds the empty snapshot and returns without
    // setting *corrupt.
    auto fail = [&](const std::string& why) -> std::optional<StoredGame> {
        if (corrupt) *corrupt = true;
        Discard(why);
        return std::nullopt;
    };
    StoredGame game;
    std::optional<SnapshotWrapper> snapshot = engine::FromJson<SnapshotWrapper>(snapshotText);
    if (!snapshot || snapshot->private_ad.size() != 13) return fail("board snapshot");
    game.snapshot = std::move(snapshot->private_ad);
    std::optional<DataCardResumeGroup> steps =
        engine::FromJson<DataCardResumeGroup>(PlayerPrefs::GetString(kClickCard));
    if (!steps) return fail("step list");
    game.steps = std::move(*steps);
    std::optional<StatusInMatch> status = engine::FromJson<StatusInMatch>(PlayerPrefs::GetString(kStatusInMatch));
    if (!status) return fail("score, clock and moves");
    game.status = *status;
    std::optional<DealInMatch> deal = engine::FromJson<DealInMatch>(PlayerPrefs::GetString(kDealInMatch));
    // A deal can parse and still have no deck string; it counts as unreadable too.
    if (!deal || deal->data1.empty()) return fail("deal");
    game.deal = std::move(*deal);
    return game;
}

} // namespace session
