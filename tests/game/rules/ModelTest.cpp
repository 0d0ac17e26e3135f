/*
 * Checks the card model apart from the drop rules: Data deals a 52-card list into piles and moves
 * cards by id, and Solitaire adds drawing, turning, move flags and restart. Most tests start from
 * OrderedDeck(), so a card's place follows from its id: 1 to 28 lie on the tableau, 29 to 52 in
 * pile 0. Calls within a test build on each other, since the piles keep their state between calls.
 * Negative ids name the pile bases, and -1 means no result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/rules/Solitaire.h"

namespace game {
namespace {

// A deck in a fixed order: card k of the deal order is id k + 1, all face down.
std::vector<Card> OrderedDeck() {
    std::vector<Card> deck;
    for (int id = 1; id <= 52; ++id) deck.emplace_back(id, RankOfId(id), SuitOfId(id), false);
    return deck;
}

std::vector<int> Ids(const Conteiner& pile) {
    std::vector<int> ids;
    for (const Card& card : pile.element) ids.push_back(card.id);
    return ids;
}

TEST(Model, DealsTableauBottomToTopThenStock) {
    std::vector<Card> deck = OrderedDeck();
    deck[40].isOpened = true; // a stock card the deck marks face up keeps its face
    Data data(deck, 1);
    int next = 1;
    for (int k = 0; k < 7; ++k) {
        // The counter runs on from pile to pile: pile 0 expects {1}, pile 1 {2, 3}, pile 2 {4, 5,
        // 6}, and the last one 22 to 28.
        std::vector<int> expected;
        for (int n = 0; n <= k; ++n) expected.push_back(next++);
        const Conteiner& pile = data.holder[COMMUNITY_MIN_INDEX + k];
        EXPECT_EQ(pile.id, COMMUNITY_PIVOTS[k]);
        EXPECT_EQ(Ids(pile), expected);
        // The deck passed in has its tableau cards face down, so an open top must come from the
        // deal itself, by position in the pile.
        for (size_t n = 0; n < pile.element.size(); ++n)
            EXPECT_EQ(pile.element[n].isOpened, n + 1 == pile.element.size());
    }
    EXPECT_EQ(data.holder[DECK_INDEX].id, DECK_PIVOT);
    // The tableau uses 1 + 2 + ... + 7 = 28 cards, which leaves 52 - 28 = 24. A wrong size must
    // stop the test, as front() on an empty container is undefined.
    ASSERT_EQ(data.holder[DECK_INDEX].element.size(), 24u);
    EXPECT_EQ(data.holder[DECK_INDEX].element.front().id, 29);
    int open = 0;
    for (const Card& card : data.holder[DECK_INDEX].element) open += card.isOpened;
    EXPECT_EQ(open, 1);
    for (int k = THRON_MIN_INDEX; k <= THRON_MAX_INDEX; ++k) {
        EXPECT_EQ(data.holder[k].id, THRON_PIVOTS[k - 1]);
        EXPECT_TRUE(data.holder[k].element.empty());
    }
    std::vector<int> starting = data.GetStartingCardsId();
    std::vector<int> order;
    for (const Card& card : deck) order.push_back(card.id);
    EXPECT_EQ(starting, order);
}

TEST(Model, MoveCarriesTheRunAndRefusesNonsense) {
    Data data(OrderedDeck(), 1);
    // Pile 7 holds 22..28; move 25 (with 26, 27, 28) onto pile 1.
    ASSERT_TRUE(data.Move(25, 1));
    // Pile 1 sits at holder index 5 and pile 7 at 11, behind pile 0 and the four foundations. Move
    // checks no ranks or colours: 25 has rank 12 and still lands on card 1.
    EXPECT_EQ(Ids(data.holder[5]), (std::vector<int>{1, 25, 26, 27, 28}));
    EXPECT_EQ(Ids(data.holder[11]), (std::vector<int>{22, 23, 24}));
    EXPECT_TRUE(data.holder[5].element.back().isOpened); // faces travel with the cards
    // Onto a base appends to that pile.
    ASSERT_TRUE(data.Move(24, -101));
    EXPECT_EQ(Ids(data.holder[1]), (std::vector<int>{24}));

    // Each refused call must leave the piles as they were. In the last one the card exists and the
    // target does not, so the target has to be looked up before cards are taken off.
    auto before = data.holder;
    EXPECT_FALSE(data.Move(24, 24));     // onto itself
    EXPECT_FALSE(data.Move(-105, -106)); // from a base
    EXPECT_FALSE(data.Move(99, -105));   // unknown card
    EXPECT_FALSE(data.Move(23, 99));     // unknown destination
    for (int k = 0; k < CONTAINER_COUNT; ++k) EXPECT_EQ(Ids(data.holder[k]), Ids(before[k]));
}

TEST(Model, IdAnalizatorAndParents) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    // The parent is the card directly below, or the base id when there is none. Card 23 is second
    // in pile 7 (22 to 28), hence 22; a base or an unknown id gives -1.
    EXPECT_EQ(solitaire.GetParentID(1), -105); // bottom card of a tableau pile
    EXPECT_EQ(solitaire.GetParentID(23), 22);
    EXPECT_EQ(solitaire.GetParentID(29), -100); // front card of pile 0
    EXPECT_EQ(solitaire.GetParentID(30), 29);
    EXPECT_EQ(solitaire.GetParentID(-105), -1); // a base
    EXPECT_EQ(solitaire.GetParentID(77), -1);

    IdResult base = solitaire.data.IdAnalizator(-103);
    EXPECT_TRUE(base.isFind && base.isBase && base.isInThronBase);
    EXPECT_EQ(base.conteinerIndex, 3);
    IdResult deckBase = solitaire.data.IdAnalizator(-100);
    EXPECT_FALSE(deckBase.isFind); // the stock base is no look-up target
    IdResult last = solitaire.data.IdAnalizator(52);
    EXPECT_TRUE(last.isCard && last.isInDeck && last.isLast && !last.isFirst);
    EXPECT_EQ(last.elementIndex, 23);

    EXPECT_TRUE(solitaire.IsIdInThronOrThronBase(-104));
    EXPECT_FALSE(solitaire.IsIdInThronOrThronBase(1));
    EXPECT_TRUE(solitaire.IsIdInCommunityOrCommunityBase(1));
    EXPECT_TRUE(solitaire.IsIdInCommunityOrCommunityBase(-111));
    EXPECT_FALSE(solitaire.IsIdInCommunityOrCommunityBase(30));
}

TEST(Model, DrawAndPutBack) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    // Stock and waste share pile 0: face-down stock from the front, open waste at the back. A draw
    // moves the front card to the back and opens it, so two draws turn 29..52 into 31..52, 29, 30.
    // Undo takes the last card to the front again and closes it, giving 30..52, 29.
    auto& pile = solitaire.data.holder[DECK_INDEX].element;
    EXPECT_EQ(solitaire.ShiftDeck(), 29);
    EXPECT_EQ(solitaire.ShiftDeck(), 30);
    EXPECT_EQ(pile.back().id, 30);
    EXPECT_TRUE(pile.back().isOpened);
    solitaire.UndoShiftDeck();
    EXPECT_EQ(pile.front().id, 30);
    EXPECT_FALSE(pile.front().isOpened);
    EXPECT_EQ(pile.back().id, 29);
    EXPECT_TRUE(pile.back().isOpened);
    EXPECT_EQ(solitaire.DeckTotalCardsCount(), 24);
}

TEST(Model, LastStockCardTurnsInPlaceAndEmptyPileDrawsNothing) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    auto& pile = solitaire.data.holder[DECK_INDEX].element;
    ASSERT_TRUE(solitaire.Move(30, -105)); // takes 30..52 along
    ASSERT_EQ(pile.size(), 1u);
    // With one card the front is also the back, so the draw cannot change the order and shows in
    // the face alone.
    EXPECT_EQ(solitaire.ShiftDeck(), 29);
    EXPECT_TRUE(pile.front().isOpened);
    ASSERT_TRUE(solitaire.Move(29, -106));
    EXPECT_EQ(solitaire.ShiftDeck(), -1);
    solitaire.UndoShiftDeck(); // an empty pile 0 is left alone
    EXPECT_TRUE(pile.empty());
}

TEST(Model, SoleWasteCardReturnsToPileZeroOnUndo) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    ASSERT_TRUE(solitaire.Move(30, -105));
    solitaire.ShiftDeck();
    // The parent is read before the move and used afterwards as the way back. IdAnalizator does
    // not find -100, yet Move must accept it as a destination, or the last card of pile 0 could
    // not be returned.
    int parent = solitaire.GetParentID(29);
    EXPECT_EQ(parent, -100);
    ASSERT_TRUE(solitaire.Move(29, -106));
    ASSERT_TRUE(solitaire.Move(29, parent));
    ASSERT_EQ(solitaire.data.holder[DECK_INDEX].element.size(), 1u);
    EXPECT_EQ(solitaire.data.holder[DECK_INDEX].element[0].id, 29);
}

TEST(Model, ReverseDeckKeepsOrder) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    // As many draws as cards rotate the pile once round: 29 is in front again and the cards are
    // open. ReverseDeck therefore has to change just the faces; reversing the order would make 52
    // the next draw.
    for (int k = 0; k < 24; ++k) solitaire.ShiftDeck();
    auto& pile = solitaire.data.holder[DECK_INDEX].element;
    EXPECT_EQ(pile.front().id, 29);
    solitaire.ReverseDeck(false);
    for (const Card& card : pile) EXPECT_FALSE(card.isOpened);
    EXPECT_EQ(solitaire.ShiftDeck(), 29); // drawn first again
    solitaire.UndoShiftDeck();
    solitaire.ReverseDeck(true);
    for (const Card& card : pile) EXPECT_TRUE(card.isOpened);
}

TEST(Model, TurnFlagsAndRestart) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    solitaire.TurnCard(2);
    EXPECT_TRUE(solitaire.data.IdAnalizator(2).card->isOpened);
    solitaire.TurnCard(2);
    EXPECT_FALSE(solitaire.data.IdAnalizator(2).card->isOpened);
    solitaire.TurnCard(-105); // a base: nothing
    solitaire.TurnCard(99);

    solitaire.SetThronCardMove(1, true);
    solitaire.SetCommunityCardMove(3, true);
    EXPECT_TRUE(solitaire.GetThronCardMove(1));
    EXPECT_TRUE(solitaire.GetCommunityCardMove(3));
    EXPECT_FALSE(solitaire.GetThronCardMove(-101));
    solitaire.SetThronCardMove(99, true); // unknown id: nothing

    solitaire.Move(28, -101);
    solitaire.ShiftDeck();
    solitaire.TurnCard(22);
    solitaire.Restart();
    EXPECT_EQ(solitaire.GetStartingCardsId(), solitaire.data.GetStartingCardsId());
    Data fresh(OrderedDeck(), 1);
    for (int k = 0; k < CONTAINER_COUNT; ++k) {
        ASSERT_EQ(solitaire.data.holder[k].element, fresh.holder[k].element) << "pile " << k;
    }
}

TEST(Model, DebugRecordsCountRunsInPileZero) {
    Solitaire solitaire(OrderedDeck(), {}, 1);
    solitaire.ShiftDeck();
    solitaire.ShiftDeck();
    std::vector<DebugCardInfo> cards = solitaire.GetAllCards();
    ASSERT_EQ(cards.size(), 52u);
    // Pile 0 comes first: 22 stock cards from the front, then the two waste cards.
    EXPECT_EQ(cards[0].id, 31);
    EXPECT_EQ(cards[0].zone, 0);
    EXPECT_EQ(cards[0].zoneIndex, 0);
    EXPECT_EQ(cards[0].indexInStack, 0);
    EXPECT_EQ(cards[22].id, 29);
    // zoneIndex parts pile 0 into stock (0) and waste (1), and indexInStack starts from 0 in each:
    // card 29 is record 22 overall but the first of the waste.
    EXPECT_EQ(cards[22].zoneIndex, 1);
    EXPECT_EQ(cards[22].indexInStack, 0);
    EXPECT_EQ(cards[23].indexInStack, 1);
    EXPECT_EQ(cards[24].zone, 2); // then the tableau (the foundations are empty)
    EXPECT_EQ(cards[24].zoneIndex, 0);
}

TEST(Model, RandomHelpers) {
    Utils utils(7);
    std::vector<int> list = {1, 2, 3, 4, 5};
    std::vector<int> shuffled = list;
    utils.ShuffleList(shuffled);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, list);
    EXPECT_EQ(utils.GenerateUniqueID(), 1);
    EXPECT_EQ(utils.GenerateUniqueID(), 2);
    std::vector<int> to = {9};
    utils.AddTo(list, to);
    EXPECT_EQ(to.size(), 6u);

    // Every ordering of three elements comes out with about equal odds.
    std::map<std::vector<int>, int> seen;
    // A new ordering starts at 0 in the map. Equal odds give each of the six about 6000 / 6 =
    // 1000; the standard deviation is about 29, so a margin of 150 leaves room for chance but not
    // for a lopsided shuffle.
    for (int k = 0; k < 6000; ++k) {
        std::vector<int> three = {1, 2, 3};
        ++seen[utils.ShuffleList(three)];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);

    Random a(5), b(5);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(a.Next(0, 1000), b.Next(0, 1000));
    EXPECT_EQ(a.Next(4, 4), 4);
}

TEST(Model, CardTextAndCopies) {
    // Id 40 is 3 * 13 + 1, the Ace of suit 3. SetCard below replaces id, rank, suit and face, but
    // isMovedToThron keeps the true given here.
    Card card(40, 1, 3, true, false, true);
    EXPECT_EQ(card.ToString(), "[Card: Id=40, Rank=1, Suit=3, IsOpened=True, IsRed=False, IsAce=True, IsKing=False]");
    card.SetCard(13, 13, 0, false);
    EXPECT_TRUE(card.isMovedToThron); // the points flags stay
    EXPECT_TRUE(card.IsRed());
    EXPECT_TRUE(card.IsKing());
    // Suits and foundations run in different orders: suit 0 belongs to -102, suit 3 to -104. A
    // suit outside 0 to 3 falls back to -101, while SuitOfFoundationBase gives -1 for an id that
    // is no foundation.
    EXPECT_EQ(GetFoundationBaseBySuit(0), -102);
    EXPECT_EQ(GetFoundationBaseBySuit(7), -101);
    EXPECT_EQ(SuitOfFoundationBase(-104), 3);
    EXPECT_EQ(SuitOfFoundationBase(-105), -1);
    ContractCommand step(ContractCommand::State::TurnCard, 5);
    EXPECT_EQ(step.idTo, -1);
}

} // namespace
} // namespace game
