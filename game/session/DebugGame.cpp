/*
 * Compares two lists of card records at a fixed interval and logs where they differ. The lists
 * come from two source functions, called anew for each check, so the harness keeps no copy of
 * either position. A start waits in a routine before the frame update begins to count time, and
 * stopping ends both the wait and the checks.
 */
#include "game/session/DebugGame.h"

#include <array>

#include "engine/core/Log.h"
#include "game/session/BoardView.h"

namespace session {

namespace {

const char* RankName(int rank) {
    static constexpr std::array<const char*, 13> names = {"Ace",   "Two",  "Three", "Four", "Five", "Six", "Seven",
                                                          "Eight", "Nine", "Ten",   "Jack", "Quen", "King"};
    return rank >= 1 && rank <= 13 ? names[rank - 1] : "?";
}

const char* SuitName(int suit) {
    static constexpr std::array<const char*, 4> names = {"Diamonds", "Heart", "Clubs", "Spades"};
    return suit >= 0 && suit <= 3 ? names[suit] : "?";
}

const char* ZoneName(int zone) {
    return zone == 0 ? "Deck" : zone == 1 ? "Foundation" : zone == 2 ? "Tableu" : "?";
}

// All seven fields must agree; the id alone only pairs the records up.
bool Same(const game::DebugCardInfo& a, const game::DebugCardInfo& b) {
    return a.id == b.id && a.isOpened == b.isOpened && a.rank == b.rank && a.suit == b.suit && a.zone == b.zone &&
           a.zoneIndex == b.zoneIndex && a.indexInStack == b.indexInStack;
}

} // namespace

std::string DebugCardText(const game::DebugCardInfo& c) {
    return "Card Id: " + std::to_string(c.id) + " Open: " + (c.isOpened ? "True" : "False") +
           " Rank: " + RankName(c.rank) + " Suit: " + SuitName(c.suit) + " Zone: " + ZoneName(c.zone) +
           " ZoneIndex: " + std::to_string(c.zoneIndex) + " InStackIndex: " + std::to_string(c.indexInStack);
}

std::vector<game::DebugCardInfo> BoardCards(const BoardView& board) {
    std::vector<game::DebugCardInfo> cards;
    const game::Board& graph = board.Graph();
    auto add = [&](const game::CardNode* base, int zone, int zoneIndex, bool fromTop) {
        std::vector<game::CardNode*> chain = graph.Chain(base);
        // The chain begins with the pile base, which is not a card, so a pile of three cards gives
        // a chain of four and a count of 3.
        int count = static_cast<int>(chain.size()) - 1;
        for (int k = 1; k <= count; ++k) {
            const game::CardNode* n = chain[k];
            // With three cards, k = 1, 2, 3 gives 2, 1, 0 counted from the top and 0, 1, 2 counted
            // from the bottom.
            cards.push_back({n->Id, n->isOppened, n->Rank, n->Suit, zone, zoneIndex, fromTop ? count - k : k - 1});
        }
    };
    add(graph.GetStockStack(), 0, 0, true);
    add(graph.GetDeckStack(), 0, 1, false);
    for (int k = 0; k < 4; ++k) add(graph.GetFoundationStacks()[k], 1, k, false);
    for (int k = 0; k < 7; ++k) add(graph.GetTableuStacks()[k], 2, k, false);
    return cards;
}

void DebugGame::StartTesting(Source view, Source logic) {
    _game1 = std::move(view);
    _game2 = std::move(logic);
    // Only one start may be pending, or an earlier wait would begin the checks before the new
    // delay is over.
    if (_starting) StopRoutine(_starting);
    _starting = StartRoutine(StartLater());
}

engine::Routine DebugGame::StartLater() {
    co_await engine::WaitSeconds(kStartDelay);
    _t = 0;
    _init = true;
}

void DebugGame::StopTesting() {
    // A wait still running has to go too, otherwise it would switch the checks on after the stop.
    if (_starting) StopRoutine(_starting);
    _starting = {};
    _init = false;
}

void DebugGame::Update() {
    if (!_init) return;
    _t += GetEngine().DeltaTime();
    if (_t <= kInterval) return;
    _t = 0;
    Check();
}

void DebugGame::Check() {
    if (!_game1 || !_game2) return;
    std::vector<game::DebugCardInfo> view = _game1();
    std::vector<game::DebugCardInfo> logic = _game2();
    if (view.size() != logic.size()) {
        engine::Log::Error("Error count cards View cards: " + std::to_string(view.size()) +
                           " Logic: " + std::to_string(logic.size()));
        // With different counts a comparison card by card would only repeat the same fault many
        // times.
        return;
    }
    int matched = 0;
    for (const game::DebugCardInfo& v : view) {
        bool found = false;
        for (const game::DebugCardInfo& l : logic) {
            if (l.id != v.id) continue;
            if (Same(v, l))
                found = true;
            else
                engine::Log::Info("Cards not equal: \nView:   " + DebugCardText(v) + "\nLogic: " + DebugCardText(l));
        }
        matched += found ? 1 : 0;
    }
    // A card whose id is missing from the other list logs nothing in the loop and shows up only in
    // this total, which must reach a full pack of 52.
    if (matched < 52) engine::Log::Info("DEBUG: Mached Cards Test Error: matched count " + std::to_string(matched));
}

} // namespace session
