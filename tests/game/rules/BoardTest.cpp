/*
 * Exercises Board, the graph of card nodes where a pile is a chain hanging from a base with a
 * negative id. The deal tests take their starting cards from a Solitaire built on an ordered deck,
 * so the ids expected in each pile can be counted by hand. Other tests stack cards with Put, move
 * them with Attach or the deck calls, and read the result back with PileIds, which lists a pile
 * from its base upward.
 */
#include <gtest/gtest.h>

#include "game/rules/Board.h"
#include "game/rules/Solitaire.h"
#include "tests/game/rules/CardIds.h"

namespace game {
namespace {

using namespace testids;

// Ids 1 to 52 in that order and face down, so a card's id is also its place in the deal.
std::vector<Card> OrderedDeck() {
    std::vector<Card> deck;
    for (int id = 1; id <= 52; ++id) deck.emplace_back(id, RankOfId(id), SuitOfId(id), false);
    return deck;
}

TEST(Board, BasesCarryTheirFlags) {
    Board board;
    struct Case {
        int id;
        bool tableau, foundation, deck;
    } cases[] = {{kStock, false, false, true},  {kWaste, false, false, true}, {kHearts, false, true, false},
                 {kSpades, false, true, false}, {T1, true, false, false},     {T7, true, false, false}};
    for (const Case& c : cases) {
        const CardNode* base = board.FindCardItem(c.id);
        ASSERT_NE(base, nullptr) << c.id;
        EXPECT_TRUE(base->isRoot);
        EXPECT_EQ(base->isTableu, c.tableau) << c.id;
        EXPECT_EQ(base->isFoundation, c.foundation) << c.id;
        EXPECT_EQ(base->isDeck, c.deck) << c.id;
        EXPECT_EQ(base->Rank, -1);
        EXPECT_EQ(base->Suit, -1);
    }
    // The foundation list does not follow the suit numbers: Diamonds is suit 0 in card ids but
    // index 1 here.
    EXPECT_EQ(board.GetFoundationStacks()[1]->Id, kDiamonds);
    EXPECT_EQ(board.GetTableuStacks()[6]->Id, T7);
    EXPECT_EQ(board.GetStockStack()->Id, kStock);
    EXPECT_EQ(board.GetDeckStack()->Id, kWaste);
}

TEST(Board, StandardDealMatchesTheModel) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    Board board;
    board.DealStandard(solitaire.GetStartingCards());
    // The count runs on across the piles: pile 1 takes 1, pile 2 takes 2 and 3, pile 7 takes 22 to
    // 28.
    int next = 1;
    for (int k = 0; k < 7; ++k) {
        std::vector<int> ids = board.PileIds(COMMUNITY_PIVOTS[k]);
        ASSERT_EQ(ids.size(), static_cast<size_t>(k + 1));
        for (int id : ids) {
            EXPECT_EQ(id, next++);
            EXPECT_EQ(board.FindCardItem(id)->isOppened, id == ids.back());
        }
    }
    std::vector<int> stock = board.PileIds(kStock);
    ASSERT_EQ(stock.size(), 24u);
    EXPECT_EQ(stock.back(), 29); // the next card to draw lies on top
    EXPECT_EQ(stock.front(), 52);
    EXPECT_EQ(board.ShiftDeck(true), 29);
    EXPECT_TRUE(board.FindCardItem(29)->isOppened);
}

TEST(Board, AttachMovesTheRunAndRecordsThePreviousParent) {
    Board board;
    board.Put(T1, H(13));
    board.Put(T1, C(12));
    board.Put(T1, D(11));
    board.Put(T1, S(10));
    CardNode* king = board.FindCardItem(H(13));
    ASSERT_TRUE(board.Attach(king, board.FindCardItem(T2)));
    EXPECT_TRUE(board.PileIds(T1).empty());
    EXPECT_FALSE(board.FindCardItem(T1)->hasChildCard());
    EXPECT_EQ(board.PileIds(T2), (std::vector<int>{H(13), C(12), D(11), S(10)}));
    // rootCard has to change on the whole run, not just on the card passed to Attach.
    for (int id : board.PileIds(T2)) EXPECT_EQ(board.FindCardItem(id)->rootCard->Id, T2);
    EXPECT_EQ(king->previousParentCard->Id, T1);
    EXPECT_EQ(board.FindCardItem(S(10))->getRootCard()->Id, T2);

    // Onto a card inside the pile: it lands on the pile's top, as every move does.
    board.Put(T3, C(9));
    ASSERT_TRUE(board.Attach(C(9), C(12)));
    EXPECT_EQ(board.PileIds(T2).back(), C(9));
    EXPECT_EQ(board.FindCardItem(C(9))->parentCard->Id, S(10));

    // Refused: a base as the card, the card onto its own run, unknown objects.
    EXPECT_FALSE(board.Attach(T2, T3));
    EXPECT_FALSE(board.Attach(C(12), D(11)));
    EXPECT_FALSE(board.Attach(C(12), C(12)));
    EXPECT_FALSE(board.Attach(C(12), T2));    // its own pile's base
    EXPECT_FALSE(board.Attach(D(11), H(13))); // a card below it in its own pile
    EXPECT_FALSE(board.Attach(99, T3));
    EXPECT_EQ(board.PileIds(T2), (std::vector<int>{H(13), C(12), D(11), S(10), C(9)}));
}

TEST(Board, DrawPutBackRecycle) {
    Board board;
    for (int id : {5, 4, 3, 2, 1}) board.Put(kStock, id, false); // 1 on top: drawn first
    EXPECT_EQ(board.ShiftDeck(true), 1);
    EXPECT_EQ(board.ShiftDeck(true), 2);
    // Passing false takes back the last draw: 2 leaves the waste and lies face down on the stock
    // again.
    EXPECT_EQ(board.ShiftDeck(false), 2);
    EXPECT_FALSE(board.FindCardItem(2)->isOppened);
    EXPECT_EQ(board.PileIds(kStock), (std::vector<int>{5, 4, 3, 2}));
    // The waste holds only card 1 here, so four draws empty the stock and a fifth returns -1.
    for (int k = 0; k < 4; ++k) board.ShiftDeck(true);
    EXPECT_EQ(board.ShiftDeck(true), -1);
    EXPECT_EQ(board.PileIds(kWaste), (std::vector<int>{1, 2, 3, 4, 5}));
    board.TurnDeck(true);
    EXPECT_EQ(board.PileIds(kStock), (std::vector<int>{5, 4, 3, 2, 1})); // the first drawn is on top again
    for (int id = 1; id <= 5; ++id) EXPECT_FALSE(board.FindCardItem(id)->isOppened);
    board.TurnDeck(false);
    EXPECT_EQ(board.PileIds(kWaste), (std::vector<int>{1, 2, 3, 4, 5}));
    for (int id = 1; id <= 5; ++id) EXPECT_TRUE(board.FindCardItem(id)->isOppened);
}

TEST(Board, ResetRestacksTheStartingCards) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    Board board;
    board.DealStandard(solitaire.GetStartingCards());
    // Disturb the deal in three ways that Reset has to clear: a drawn card, a stock card on a
    // tableau pile, and card 2, the face-down bottom of pile 2, turned up.
    board.ShiftDeck(true);
    board.Attach(29, T1);
    board.TurnCard(2, true);
    board.Reset(solitaire.GetStartingCardsId());
    std::vector<int> stock = board.PileIds(kStock);
    ASSERT_EQ(stock.size(), 52u);
    EXPECT_EQ(stock.back(), 1);
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(board.PileIds(COMMUNITY_PIVOTS[k]).empty());
    for (int id = 1; id <= 52; ++id) EXPECT_FALSE(board.FindCardItem(id)->isOppened);
    // Reset left card 1 on top of the stock, so a new deal gives the last pile the same ids as the
    // first one did.
    board.Deal(Board::StandardDealContract());
    EXPECT_EQ(board.PileIds(T7), (std::vector<int>{22, 23, 24, 25, 26, 27, 28}));
}

TEST(Board, DealPattern) {
    // The first index is the row and the second the pile: "1" is a face-up card, "0" a face-down
    // one and a blank none. Entry [3][2] is blank because the third pile has only three cards.
    auto contract = Board::StandardDealContract();
    EXPECT_EQ(contract[0][0], "1");
    EXPECT_EQ(contract[0][6], "0");
    EXPECT_EQ(contract[3][2], " ");
    EXPECT_EQ(contract[6][6], "1");
}

} // namespace
} // namespace game
