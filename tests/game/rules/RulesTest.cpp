/*
 * Sets up board positions card by card and asks Logic what is allowed: single drops, the places a
 * tap may choose, the card below another, and whether the board is complete. The Rules fixture
 * hands Logic the board by pointer, so cards put or moved later are seen by the next question
 * without another SetBoard. GetBetterPlace and FindUserPlace involve chance, so where several
 * places fit, the tests compare counts over many calls.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/rules/Logic.h"
#include "tests/game/rules/CardIds.h"

namespace game {
namespace {

using namespace testids;

// A board position built in a few lines; the rules read it through a Logic over an empty model.
class Rules : public ::testing::Test {
protected:
    Rules() : logic(data, 1) { logic.SetBoard(&board); }
    CardNode* Put(int base, int id, bool open = true) { return board.Put(base, id, open); }

    // The order of these members matters: logic is built from data, and it is destroyed first,
    // before the board it was given.
    Data data;
    Board board;
    Logic logic;
};

TEST_F(Rules, DropRules) {
    Put(T1, C(7));
    Put(T2, D(7));
    Put(T3, S(8));
    Put(T4, S(13), false);
    Put(T4, H(6));
    Put(kHearts, H(1));
    Put(kHearts, H(2));
    Put(kSpades, S(1));
    Put(T6, H(3));
    // S(2) would suit S(1) on the foundation, but D(1) lies on it, and a card that carries another
    // may not go up.
    Put(T7, S(2));
    Put(T7, D(1));
    // This Ace is added to the board without naming a pile; its drop is still judged by the card
    // and the target, so its own empty foundation accepts it.
    board.AddCard(C(1), true);

    struct Case {
        const char* what;
        int from, to;
        bool ok;
    } cases[] = {
        {"red 6 on a black 7", H(6), C(7), true},
        {"red 6 on a red 7", H(6), D(7), false},
        {"red 6 on a black 8", H(6), S(8), false},
        {"Ace on its own empty foundation", C(1), kClubs, true},
        {"Ace on another suit's empty foundation", C(1), kDiamonds, false},
        {"other card on an empty foundation", H(6), kDiamonds, false},
        {"other card on an empty-looking tableau base that is not empty", H(6), T1, false},
        {"single card on its foundation", H(3), H(2), true},
        {"card carrying another on its foundation", S(2), S(1), false},
        {"wrong rank on a foundation", H(6), H(2), false},
        {"a base as the card", T1, T2, false},
        {"unknown card", 99, T1, false},
        {"unknown target", H(6), 99, false},
    };
    for (const Case& c : cases) EXPECT_EQ(logic.CanAttach(c.from, c.to), c.ok) << c.what;
}

TEST_F(Rules, OnlyKingsOnEmptyTableauPiles) {
    Put(T1, H(13));
    Put(T1, C(12));
    Put(T1, D(11));
    Put(T2, C(9));
    EXPECT_TRUE(logic.CanAttach(H(13), T3)); // with everything it carries
    EXPECT_TRUE(logic.CanPutCardToCommunityBase(H(13), T3));
    EXPECT_FALSE(logic.CanAttach(C(9), T3));
    EXPECT_FALSE(logic.CanAttach(H(13), T2)); // not empty
    EXPECT_FALSE(logic.CanAttach(H(13), kHearts));
    EXPECT_FALSE(logic.CanAttach(H(13), kStock));
}

TEST_F(Rules, FoundationTopGoesBackToTheTableauByColour) {
    Put(kDiamonds, D(1));
    Put(kDiamonds, D(2));
    Put(kDiamonds, D(3));
    Put(T1, C(4));
    Put(T2, H(4));
    Put(T3, D(4));
    // Rank and colour both decide: D(3) fits the black four but not the red one. The two CanPut
    // checks below take the same pair, D(4) on D(3): right for a foundation, wrong for a tableau
    // pile, which wants the lower rank in the other colour on top.
    EXPECT_TRUE(logic.CanAttach(D(3), C(4)));
    EXPECT_FALSE(logic.CanAttach(D(3), H(4)));
    EXPECT_TRUE(logic.CanPutCardToThronCards(D(4), D(3)));
    EXPECT_FALSE(logic.CanPutCardToCommunityCards(D(4), D(3))); // ranks go up on a foundation
}

TEST_F(Rules, TapDestinations) {
    Put(T1, D(13), false);
    Put(T1, S(9));
    Put(T1, H(8));
    Put(T2, C(13));
    Put(T3, H(4));
    Put(T5, C(3));
    Put(T5, D(2));
    Put(T6, S(1));
    Put(T7, H(3));
    Put(kWaste, H(1));
    Put(kClubs, C(1));
    Put(kClubs, C(2));

    // T4 is left empty for the King. S(1) would also fit D(2) on T5 by rank and colour, yet an Ace
    // is offered its foundation alone. C(3) follows C(2) on the foundation but carries D(2), so
    // H(4) is the one place left.
    struct Case {
        const char* what;
        int id;
        std::vector<int> places;
    } cases[] = {
        {"a King: the leftmost empty pile only", C(13), {T4}},
        {"an Ace on the tableau: its own foundation", S(1), {kSpades}},
        {"an Ace on the waste: its own foundation", H(1), {kHearts}},
        {"an Ace already on a foundation: nothing", C(1), {}},
        {"a foundation top: back to the tableau", C(2), {H(3)}},
        {"a card carrying others skips the foundation", C(3), {H(4)}},
        {"no place", S(9), {}},
        {"a tableau base", T1, {}},
        {"the stock base", kStock, {}},
        {"the waste base", kWaste, {}},
        {"an unknown id", 99, {}},
    };
    // The three queries must agree. No case has more than one place, so the pick of GetBetterPlace
    // has a single possible answer.
    for (const Case& c : cases) {
        EXPECT_EQ(logic.FindAllPlaces(c.id), c.places) << c.what;
        EXPECT_EQ(logic.HasBetterPlace(c.id), !c.places.empty()) << c.what;
        EXPECT_EQ(logic.GetBetterPlace(c.id), c.places.empty() ? -1 : c.places.front()) << c.what;
    }
}

TEST_F(Rules, TapGoesToAFoundationWheneverOneFits) {
    for (int rank = 1; rank <= 6; ++rank) Put(kHearts, H(rank));
    Put(T1, S(8));
    Put(T2, C(8));
    Put(T3, H(7));
    // H(7) could also go on S(8) or C(8). If the pick were even among three places, 200 hits in a
    // row would be practically impossible.
    for (int k = 0; k < 200; ++k) ASSERT_EQ(logic.GetBetterPlace(H(7)), H(6));
}

TEST_F(Rules, TwoTableauPlacesHaveEqualOdds) {
    Put(T1, S(8));
    Put(T2, D(8));
    Put(T3, C(8));
    Put(T4, H(7));
    EXPECT_EQ(logic.FindAllPlaces(H(7)), (std::vector<int>{S(8), C(8)})); // pile order

    // Takes the first pick of 4000 seeds rather than 4000 picks of one seed: a generator that
    // starts alike for neighbouring seeds could pass the second loop but not this one.
    std::map<int, int> bySeed;
    for (uint64_t seed = 0; seed < 4000; ++seed) {
        Logic seeded(data, seed);
        seeded.SetBoard(&board);
        ++bySeed[seeded.GetBetterPlace(H(7))];
    }
    ASSERT_EQ(bySeed.size(), 2u);
    // Two keys share 4000 picks, so checking one count settles the other. The standard deviation
    // is about 32, which puts a deviation of 150 well beyond chance.
    EXPECT_NEAR(bySeed[S(8)], 2000, 150);

    std::map<int, int> byDraw, firstOfShuffle;
    for (int k = 0; k < 4000; ++k) {
        ++byDraw[logic.GetBetterPlace(H(7))];
        ++firstOfShuffle[logic.FindUserPlace(H(7)).front()];
    }
    EXPECT_NEAR(byDraw[S(8)], 2000, 150);
    EXPECT_NEAR(byDraw[C(8)], 2000, 150);
    EXPECT_NEAR(firstOfShuffle[S(8)], 2000, 150);
}

TEST_F(Rules, ShouldOpenDownCardAndIsInHand) {
    Put(T1, S(9), false);
    Put(T1, H(8));
    Put(T1, C(7));
    Put(kStock, D(5), false);
    Put(kWaste, D(6));
    EXPECT_EQ(logic.ShouldOpenDownCard(S(9)), -1);   // bottom card
    EXPECT_EQ(logic.ShouldOpenDownCard(H(8)), S(9)); // face down below
    EXPECT_EQ(logic.ShouldOpenDownCard(C(7)), H(8)); // face up below: still its id
    EXPECT_EQ(logic.ShouldOpenDownCard(T1), -1);
    EXPECT_EQ(logic.ShouldOpenDownCard(99), -1);
    EXPECT_TRUE(logic.IsInHand(board.FindCardItem(D(5))));
    EXPECT_TRUE(logic.IsInHand(board.FindCardItem(D(6))));
    EXPECT_FALSE(logic.IsInHand(board.FindCardItem(C(7))));
}

TEST_F(Rules, BoardQueries) {
    Put(T1, S(9), false);
    Put(T1, H(8));
    Put(T3, C(13));
    Put(kStock, D(5), false);
    Put(kStock, D(6), false);
    // An empty pile contributes its base node instead of being skipped, so tops[k] belongs to pile
    // k + 1.
    std::vector<const CardNode*> tops = logic.GetLastTableauCards();
    ASSERT_EQ(tops.size(), 7u);
    EXPECT_EQ(tops[0]->Id, H(8));
    EXPECT_EQ(tops[1]->Id, T2);
    EXPECT_EQ(tops[2]->Id, C(13));
    EXPECT_EQ(tops[6]->Id, T7);
    EXPECT_FALSE(logic.IsDeckEmpty());
    EXPECT_EQ(logic.DeckRestCardsCount(), 2);
    EXPECT_FALSE(logic.IsCommunityHasAllOpenCard());

    // With S(9) open, the two stock cards are the one reason left for false. Drawing moves them to
    // the waste, where they still count against it until Attach places them. Attach follows no
    // drop rules, so a six may go on an empty pile.
    board.TurnCard(S(9), true);
    EXPECT_FALSE(logic.IsCommunityHasAllOpenCard()); // cards remain in the stock
    board.ShiftDeck(true);
    EXPECT_EQ(logic.DeckRestCardsCount(), 1);
    board.ShiftDeck(true);
    EXPECT_TRUE(logic.IsDeckEmpty());
    EXPECT_FALSE(logic.IsCommunityHasAllOpenCard()); // one card on the waste is enough
    board.Attach(D(6), T2);
    board.Attach(D(5), T4);
    EXPECT_TRUE(logic.IsCommunityHasAllOpenCard());
}

TEST_F(Rules, CompleteExactlyWhenEveryFoundationShowsAKing) {
    // Both arrays run in step: foundation bases[f] takes suit suits[f], so hearts (suit 1) come
    // first and diamonds (suit 0) second.
    const int bases[] = {kHearts, kDiamonds, kClubs, kSpades};
    const int suits[] = {1, 0, 2, 3};
    for (int f = 0; f < 4; ++f) {
        for (int rank = 1; rank <= 13; ++rank) Put(bases[f], CardId(rank, suits[f]));
    }
    EXPECT_TRUE(logic.IsComplete());
    board.Attach(S(13), T1);
    EXPECT_FALSE(logic.IsComplete());
    board.Attach(S(13), S(12));
    EXPECT_TRUE(logic.IsComplete());
}

TEST(RulesWithoutBoard, AnswerAsForAnEmptyBoard) {
    // The fixture is not used here because its constructor would set a board. Each query has to
    // cope with none and answer with its empty value: false, an empty list, -1 or 0.
    Data data;
    Logic logic(data, 1);
    EXPECT_FALSE(logic.CanAttach(1, -105));
    EXPECT_TRUE(logic.FindAllPlaces(1).empty());
    EXPECT_EQ(logic.GetBetterPlace(1), -1);
    EXPECT_TRUE(logic.GetHint().empty());
    EXPECT_FALSE(logic.IsComplete());
    EXPECT_EQ(logic.DeckRestCardsCount(), 0);
}

} // namespace
} // namespace game
