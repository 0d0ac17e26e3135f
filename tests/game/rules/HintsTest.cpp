/*
 * Checks which single hint Logic gives for a board position. Each position is built card by card
 * on a Board that Logic reads, and the hint comes back as a list with one command or none. The
 * table fixes the order of preference: when several moves are possible, its cases show which one
 * must win. The tests after it call the search methods directly, for the rule against moving a
 * card straight back and for moves to a foundation.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/rules/Logic.h"
#include "tests/game/rules/CardIds.h"

namespace game {
namespace {

using namespace testids;
using State = ContractCommand::State;

// A board position and a Logic reading it.
class Position {
public:
    Position() : logic(data, 1) { logic.SetBoard(&board); }
    CardNode* Put(int base, int id, bool open = true) { return board.Put(base, id, open); }
    // Stacks the Ace up to upTo of one suit on base. The suit is not derived from base, so the
    // caller has to match them, such as kHearts with 1 and kDiamonds with 0.
    void Foundation(int base, int suit, int upTo) {
        for (int rank = 1; rank <= upTo; ++rank) Put(base, CardId(rank, suit));
    }
    std::vector<ContractCommand> Hint() {
        // GetHints has to agree with GetHint as long as the board has not changed.
        std::vector<ContractCommand> hint = logic.GetHint();
        EXPECT_LE(hint.size(), 1u);
        EXPECT_EQ(logic.GetHints(), hint);
        return hint;
    }

    Data data;
    Board board;
    Logic logic;
};

class Hints : public ::testing::Test, public Position {};

std::vector<ContractCommand> Move(int from, int to) {
    return {ContractCommand(State::Move, from, to)};
}
// A hint to go through the deck is a ShiftDeckOnece command that carries the card to shake as both
// ids.
std::vector<ContractCommand> Shake(int id) {
    return {ContractCommand(State::ShiftDeckOnece, id, id)};
}
const std::vector<ContractCommand> kNone;

TEST(HintCases, Table) {
    struct Case {
        const char* what;
        std::function<void(Position&)> build;
        std::vector<ContractCommand> hint;
    } cases[] = {
        {"a won board has none",
         [](Position& h) {
             h.Foundation(kHearts, 1, 13);
             h.Foundation(kDiamonds, 0, 13);
             h.Foundation(kClubs, 2, 13);
             h.Foundation(kSpades, 3, 13);
         },
         kNone},
        {"the waste top to its foundation whatever else is possible",
         [](Position& h) {
             // H1 could also go to its foundation and C9 onto H10. The target named is S2, the top
             // card of the foundation, not its base.
             h.Foundation(kSpades, 3, 2);
             h.Put(kWaste, S(3));
             h.Put(T1, D(13), false);
             h.Put(T1, H(1));
             h.Put(T2, C(9));
             h.Put(T3, H(10));
         },
         Move(S(3), S(2))},
        {"a lone card on a face-down card before any other tableau move",
         [](Position& h) {
             // C6 onto D7 is possible from an earlier pile, but moving S9 uncovers a face-down
             // card.
             h.Put(T1, C(6));
             h.Put(T2, S(13), false);
             h.Put(T2, S(9));
             h.Put(T3, D(7));
             h.Put(T4, H(10));
         },
         Move(S(9), H(10))},
        {"a lone card on a face-down card before a free top goes to a foundation",
         [](Position& h) {
             // D2 would fit on D1, yet uncovering the card beneath S9 comes first.
             h.Foundation(kDiamonds, 0, 1);
             h.Put(T1, D(2));
             h.Put(T2, S(13), false);
             h.Put(T2, S(9));
             h.Put(T4, H(10));
         },
         Move(S(9), H(10))},
        {"a lone card on a face-down card: its foundation before the tableau",
         [](Position& h) {
             h.Foundation(kHearts, 1, 1);
             h.Put(T1, C(3));
             h.Put(T2, S(13), false);
             h.Put(T2, H(2));
         },
         Move(H(2), H(1))},
        {"a tableau top to a foundation before tableau moves",
         [](Position& h) {
             // D5 would also fit on C6, and C6 on D7.
             h.Foundation(kDiamonds, 0, 4);
             h.Put(T1, C(6));
             h.Put(T2, D(7));
             h.Put(T3, D(5));
         },
         Move(D(5), D(4))},
        {"tableau moves start at the lowest face-up card of the first pile",
         [](Position& h) {
             // H12 carries C11, so it is not a lone card as in the cases above. C11 alone would
             // fit on D12, but the search starts with H12.
             h.Put(T1, S(13), false);
             h.Put(T1, H(12));
             h.Put(T1, C(11));
             h.Put(T2, D(12));
             h.Put(T3, C(13));
         },
         Move(H(12), C(13))},
        {"a card already lying on an equal card is not moved across",
         [](Position& h) {
             h.Put(T1, S(13));
             h.Put(T1, H(12));
             h.Put(T2, C(13));
         },
         kNone},
        {"tableau to tableau before the waste top to the tableau",
         [](Position& h) {
             // D7 and H7 both fit on C8; the tableau card wins.
             h.Put(T1, C(8));
             h.Put(T2, D(7));
             h.Put(kWaste, H(7));
         },
         Move(D(7), C(8))},
        {"the waste top to the tableau",
         [](Position& h) {
             h.Put(kWaste, H(6));
             h.Put(T1, C(7));
         },
         Move(H(6), C(7))},
        {"a King on a pile base is not moved to another empty pile", [](Position& h) { h.Put(T1, C(13)); }, kNone},
        {"a King on a face-down card goes to the leftmost empty pile",
         [](Position& h) {
             // Piles 3 to 7 are empty. With no card there to name, the target is the id of the
             // pile's base.
             h.Put(T1, C(13));
             h.Put(T2, D(5), false);
             h.Put(T2, H(13));
         },
         Move(H(13), T3)},
        {"a King on the waste goes to the leftmost empty pile",
         [](Position& h) {
             h.Put(T1, C(12));
             h.Put(kWaste, H(13));
         },
         Move(H(13), T2)},
        {"a card deep in the stock: shake the stock's bottom card",
         [](Position& h) {
             // H1 is the playable card, but the one to shake is C10 at the bottom of the stock.
             h.Put(kStock, C(10), false);
             h.Put(kStock, H(1), false);
             h.Put(kStock, D(9), false);
         },
         Shake(C(10))},
        {"a stock card carrying the rest of the stock still counts",
         [](Position& h) {
             // H2 fits on H1 although S7 lies on it in the stock. Here the playable card is also
             // the bottom one.
             h.Foundation(kHearts, 1, 1);
             h.Put(kStock, H(2), false);
             h.Put(kStock, S(7), false);
         },
         Shake(H(2))},
        {"an empty stock and a playable waste card below the top: shake the waste's bottom card",
         [](Position& h) {
             h.Put(kWaste, H(1));
             h.Put(kWaste, D(9));
         },
         Shake(H(1))},
        {"nothing playable in the stock or the waste",
         [](Position& h) {
             // With no foundations begun and every tableau pile empty, only an Ace or a King could
             // move.
             h.Put(kStock, C(10), false);
             h.Put(kWaste, D(9));
         },
         kNone},
        {"face-down tableau cards are never hinted",
         [](Position& h) {
             h.Put(T1, H(5), false);
             h.Put(T1, S(13), false);
             h.Put(T2, C(6));
         },
         kNone},
    };
    for (const Case& c : cases) {
        Position h;
        c.build(h);
        EXPECT_EQ(h.Hint(), c.hint) << c.what;
    }
}

TEST_F(Hints, ACardJustMovedIsNotHintedBack) {
    Put(T1, H(8));
    Put(T2, D(8));
    Put(T1, C(7));
    // H8 would take C7 just as D8 does, but it is now the previous parent; hinting it would send
    // the card back and forth.
    board.Attach(C(7), D(8));
    EXPECT_EQ(board.FindCardItem(C(7))->previousParentCard->Id, H(8));
    EXPECT_TRUE(logic.FindMovesStacksToStack(board.FindCardItem(C(7)), false).empty());
    EXPECT_TRUE(Hint().empty());
    // Once it has moved elsewhere, H8 is a fair target again.
    board.Attach(C(7), T3);
    // D8 has become the previous parent and is left out in its turn.
    EXPECT_EQ(logic.FindMovesStacksToStack(board.FindCardItem(C(7)), false), Move(C(7), H(8)));
}

TEST_F(Hints, FoundationSearchTakesTheWasteRunButNotATableauRun) {
    Foundation(kClubs, 2, 4);
    Put(T1, C(5));
    Put(T1, D(4));
    // C5 would fit on C4, but it carries D4, and a tableau card with others on it cannot go to a
    // foundation.
    EXPECT_TRUE(logic.FindMoveToFoundation(board.FindCardItem(C(5))).empty());
    EXPECT_EQ(logic.FindMoveToFoundation(board.FindCardItem(D(4))), kNone);
    EXPECT_EQ(logic.FindMoveToFoundation(board.FindCardItem(kClubs)), kNone);
    EXPECT_EQ(logic.FindMoveToFoundation(board.FindCardItem(C(1))), Move(C(1), kClubs)); // an Ace always names its base
}

} // namespace
} // namespace game
