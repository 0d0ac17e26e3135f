#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <tuple>

#include "tools/dealgen/Solver.h"

namespace dealgen {
namespace {

constexpr int D = 0, H = 1, C = 2, S = 3; // suits of the card ids

int Card(int rank, int suit) {
    return CardId(rank, suit);
}

// A position from its foundation heights (suit order D, H, C, S), its piles (face-down count and
// cards, bottom first), the turned waste cards (bottom first) and the cards the stock must bring
// home in this order once the rest is done: the stock is laid out so that draws of `drawCount`
// turn them up in that order.
Position MakePosition(std::array<int, 4> foundation, std::initializer_list<std::pair<int, std::vector<int>>> piles,
                      std::vector<int> waste, int drawCount) {
    Position position;
    position.foundation = foundation;
    int p = 0;
    for (const auto& [down, cards] : piles) {
        position.faceDown[p] = down;
        position.piles[p++] = cards;
    }
    // Every card not placed yet goes to the stock in home order: suit by suit, rank by rank.
    std::vector<bool> placed(53, false);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank <= foundation[suit]; ++rank) placed[Card(rank, suit)] = true;
    for (const auto& pile : position.piles)
        for (int id : pile) placed[id] = true;
    for (int id : waste) placed[id] = true;
    std::vector<int> stock;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank <= 13; ++rank)
            if (!placed[Card(rank, suit)]) stock.push_back(Card(rank, suit));
    // A draw of three shows the last of its cards first.
    for (size_t k = 0; k < stock.size(); k += static_cast<size_t>(drawCount))
        std::reverse(stock.begin() + static_cast<long>(k),
                     stock.begin() + static_cast<long>(std::min(stock.size(), k + static_cast<size_t>(drawCount))));
    position.talon = waste;
    position.waste = static_cast<int>(waste.size());
    position.talon.insert(position.talon.end(), stock.begin(), stock.end());
    return position;
}

struct PositionCase {
    const char* name;
    int drawCount;
    int maxRecycles;
    Position position;
    SolveStatus expected;
};

void PrintTo(const PositionCase& c, std::ostream* out) {
    *out << c.name;
}

class SmallPositions : public ::testing::TestWithParam<PositionCase> {};

// Positions in which one kind of move that a solver is tempted to prune is the only road to a
// win, and dead ends that look open. The search must win the first (never call them lost) and
// prove the second lost.
TEST_P(SmallPositions, AreDecidedRight) {
    const PositionCase& c = GetParam();
    ASSERT_TRUE(IsValidPosition(c.position));
    if (c.expected == SolveStatus::Solved) {
        EXPECT_FALSE(IsDeadEnd(c.position));
    }
    // With the fast search first, and with the proof's move set alone; with and without the
    // dead-end check pruning the searches.
    for (bool fastSearch : {true, false}) {
        for (bool deadEnds : {true, false}) {
            SolverOptions options{c.drawCount, c.maxRecycles, 2'000'000, 0};
            options.fastSearch = fastSearch;
            options.deadEnds = deadEnds;
            Solver solver(options);
            SolveResult result = solver.Solve(c.position);
            EXPECT_EQ(result.status, c.expected)
                << (fastSearch ? "fast search first" : "proof's moves alone") << (deadEnds ? ", dead ends pruned" : "");
            if (c.expected == SolveStatus::Solved) {
                EXPECT_FALSE(result.steps.empty());
                EXPECT_LE(result.recycles, c.maxRecycles < 0 ? 99 : c.maxRecycles);
            }
        }
    }
}

std::vector<PositionCase> Cases() {
    std::vector<PositionCase> cases;
    // 7D on the waste covers 6D; both black eights are home: one must come back down onto 9H.
    cases.push_back({"FoundationCardComesBack", 1, 0,
                     MakePosition({5, 8, 8, 8}, {{0, {Card(9, H)}}}, {Card(6, D), Card(7, D)}, 1),
                     SolveStatus::Solved});
    cases.push_back({"FoundationCardComesBackDrawThree", 3, 0,
                     MakePosition({5, 8, 8, 8}, {{0, {Card(9, H)}}}, {Card(6, D), Card(7, D)}, 3),
                     SolveStatus::Solved});
    // 7C on the waste covers 6D and 6C: it must go onto 8H, which must not go home first.
    cases.push_back({"WasteCardToTheTableau", 1, 0,
                     MakePosition({5, 7, 5, 13}, {{0, {Card(8, H)}}}, {Card(6, C), Card(6, D), Card(7, C)}, 1),
                     SolveStatus::Solved});
    // The only empty pile is the last one, and KS on the waste covers the 6D that is needed (QS
    // comes last from the stock).
    cases.push_back({"KingToTheOnlyEmptyPile", 1, 0,
                     MakePosition({5, 13, 13, 11},
                                  {{0, {Card(7, D)}},
                                   {0, {Card(8, D)}},
                                   {0, {Card(9, D)}},
                                   {0, {Card(10, D)}},
                                   {0, {Card(11, D)}},
                                   {0, {Card(12, D)}}},
                                  {Card(6, D), Card(13, S)}, 1),
                     SolveStatus::Solved});
    // 8D must leave 9D, and only 9C can take it: JC, 10H and 10C come down from the foundations
    // first, each of use only once another is down (found by comparing with an exhaustive search).
    cases.push_back(
        {"FoundationCardsComeDownForEachOther", 1, -1,
         MakePosition({6, 9, 10, 11},
                      {{8,
                        {Card(11, D), Card(13, S), Card(13, C), Card(13, H), Card(12, C), Card(10, D), Card(9, D),
                         Card(8, D), Card(10, H)}},
                       {6, {Card(12, H), Card(7, D), Card(12, D), Card(11, C), Card(13, D), Card(11, H), Card(12, S)}}},
                      {}, 1),
         SolveStatus::Solved});
    // Without a recycle 8S stays under 9S on the waste; with one it comes up first.
    cases.push_back({"OnlyARecycleReachesTheCard", 1, 1,
                     MakePosition({13, 13, 13, 7}, {}, {Card(8, S), Card(10, S), Card(9, S)}, 1), SolveStatus::Solved});
    // Without a recycle 9S must go onto a red 10, which only the foundations hold: the Kings come
    // back to the empty piles and the Queens and Jacks onto them until 10H is free.
    cases.push_back({"KingsComeBackToTheEmptyPiles", 1, 0,
                     MakePosition({13, 13, 13, 7}, {}, {Card(8, S), Card(10, S), Card(9, S)}, 1), SolveStatus::Solved});
    // 6D covers 5D and only a black 7 can take it; both are in the talon and cannot go home (6C
    // and 6S lie under 5D), so one goes to the tableau, onto 8D (drawing one with any number of
    // recycles a talon card goes to the tableau only together with a card onto it).
    cases.push_back(
        {"TalonCardTakesARun", 1, -1,
         MakePosition({4, 13, 5, 5}, {{3, {Card(6, S), Card(6, C), Card(5, D), Card(6, D)}}, {0, {Card(8, D)}}},
                      {Card(7, C)}, 1),
         SolveStatus::Solved});
    // The same with 6H, the other card that fits onto a black 7, face down under the rest: a talon
    // card goes down together with a card onto it also while the other one lies face down.
    cases.push_back({"TalonCardTakesARunWhileTheOtherCardIsFaceDown", 1, -1,
                     MakePosition({4, 5, 5, 5},
                                  {{4, {Card(6, H), Card(6, S), Card(6, C), Card(5, D), Card(6, D)}},
                                   {0, {Card(8, D)}},
                                   {0, {Card(13, S), Card(12, H), Card(11, S)}},
                                   {0, {Card(13, C), Card(12, D), Card(11, C)}}},
                                  {Card(7, C)}, 1),
                     SolveStatus::Solved});
    // 7H covers 6H and only 8S, under 9S on its foundation, can take it; 8S can only go onto 9D from
    // the talon (9H lies face down). 9D must go down onto 10C on its own, before 9S comes back onto
    // 10H and 8S onto 9D: a talon card one of whose cards lies on a foundation is not linked.
    cases.push_back(
        {"TalonCardWaitsForACardFromUnderAnother", 1, -1,
         MakePosition({7, 5, 7, 9},
                      {{6, {Card(9, H), Card(8, H), Card(8, D), Card(10, S), Card(8, C), Card(6, H), Card(7, H)}},
                       {0, {Card(13, S), Card(12, H), Card(11, S), Card(10, H)}},
                       {0, {Card(13, D), Card(12, S), Card(11, H), Card(10, C)}},
                       {0, {Card(13, C), Card(12, D), Card(11, C), Card(10, D)}},
                       {0, {Card(13, H), Card(12, C)}}},
                      {}, 1),
         SolveStatus::Solved});
    // 5S covers 4S and only 6D can take it, once 6D lies on a black 7 from the talon: the card that
    // goes onto the talon card comes from the talon itself (none of the three can go home first).
    cases.push_back(
        {"TalonCardsTakeEachOther", 1, -1,
         MakePosition({4, 13, 5, 3}, {{3, {Card(5, D), Card(6, C), Card(4, S), Card(5, S)}}, {0, {Card(8, D)}}},
                      {Card(7, C), Card(6, D)}, 1),
         SolveStatus::Solved});
    // 8D covers JH and only a black 9 can take it, both home under their tens and Jacks: JS comes
    // back onto QH, JD from the talon onto QS, then 10S onto JD, 10H onto JS and 9S onto 10H. JD
    // goes down between two cards coming back (10S cannot come before JS).
    cases.push_back({"TalonCardBetweenCardsComingBack", 1, -1,
                     MakePosition({6, 10, 12, 11},
                                  {{0, {Card(13, C), Card(12, D)}},
                                   {3, {Card(7, D), Card(10, D), Card(11, H), Card(8, D)}},
                                   {0, {Card(13, S), Card(12, H)}},
                                   {0, {Card(13, D), Card(12, S)}},
                                   {0, {Card(13, H)}}},
                                  {Card(9, D)}, 1),
                     SolveStatus::Solved});
    // The same with QD in the talon and QH face down: JS can only come back onto QD, once QD is
    // down on KC; then JD goes down, 10S onto it, and so on.
    cases.push_back({"TalonCardsAndCardsComingBackInTurn", 1, -1,
                     MakePosition({6, 10, 12, 11},
                                  {{0, {Card(13, C)}},
                                   {3, {Card(7, D), Card(10, D), Card(11, H), Card(8, D)}},
                                   {1, {Card(12, H), Card(13, S)}},
                                   {0, {Card(13, D), Card(12, S)}},
                                   {0, {Card(13, H)}}},
                                  {Card(9, D)}, 1),
                     SolveStatus::Solved});
    // JS, the next spade, lies in the talon over 10S on its foundation, which no longer counts as
    // a card no other card can need: 10S must come back (found by comparing with an exhaustive
    // search). Drawing one with any number of recycles, a talon card goes home at once only while
    // the card under it on its foundation is one no card can need.
    cases.push_back({"TalonCardWaitsWhileTheCardUnderItMayComeBack", 1, -1,
                     MakePosition({11, 8, 6, 10},
                                  {{3, {Card(13, S), Card(7, C), Card(13, H), Card(8, C)}},
                                   {5, {Card(12, D), Card(11, H), Card(13, D), Card(10, C), Card(9, H), Card(12, C)}},
                                   {0, {Card(13, C), Card(12, H), Card(11, C)}}},
                                  {Card(9, C), Card(10, H)}, 1),
                     SolveStatus::Solved});
    // 6D and 6H cover 5D and 5H, and only 7C, from the talon onto 8H, can take them: one after
    // the other, so 7C lies bare on 8H in between (the talon card stands for one put back in the
    // talon only where that position was searched to the end).
    cases.push_back(
        {"TalonCardTakesTwoCardsInTurn", 1, -1,
         MakePosition({4, 4, 5, 13},
                      {{1, {Card(5, D), Card(6, D)}}, {2, {Card(6, C), Card(5, H), Card(6, H)}}, {0, {Card(8, H)}}},
                      {Card(7, C)}, 1),
         SolveStatus::Solved});
    // JD lies on QC, which must go home to free KS and the 10D under it (no red King can take the
    // two): JD must move onto QS, the other black Queen, and stay there (a search that keeps a run
    // on the lower of its two parents never frees QC).
    for (const auto& [name, draw] :
         {std::pair{"RunLeavesTheParentThatGoesHome", 1}, std::pair{"RunLeavesTheParentThatGoesHomeDrawThree", 3}})
        cases.push_back(
            {name, draw, 0,
             MakePosition({9, 12, 11, 11},
                          {{4, {Card(13, D), Card(13, H), Card(10, D), Card(13, S), Card(12, C), Card(11, D)}},
                           {0, {Card(12, S)}}},
                          {}, draw),
             SolveStatus::Solved});
    // 4C covers 3C and 3D, and 5D, its other parent, lies under them: 4C must go onto 5H, which
    // can go home from the waste (5H onto 6S, or home and back onto 6S). The proof's search puts
    // no card that can go home onto the tableau on its own: it goes home and comes back.
    const std::vector<int> kingsRuns[2] = {
        {Card(13, C), Card(12, H), Card(11, C), Card(10, H), Card(9, C), Card(8, H)},
        {Card(13, H), Card(12, C), Card(11, H), Card(10, C), Card(9, H), Card(8, C)}};
    for (const auto& [name, draw, recycles] :
         {std::tuple{"CardThatCanGoHomeTakesACard", 1, 0}, std::tuple{"CardThatCanGoHomeTakesACardDrawThree", 3, 0},
          std::tuple{"CardThatCanGoHomeTakesACardDrawThreeAnyRecycles", 3, -1}})
        cases.push_back({name, draw, recycles,
                         MakePosition({2, 4, 2, 5},
                                      {{3, {Card(5, D), Card(3, D), Card(3, C), Card(4, C)}},
                                       {1, {Card(7, H), Card(6, S)}},
                                       {0, kingsRuns[0]},
                                       {0, kingsRuns[1]}},
                                      {Card(5, H)}, draw),
                         SolveStatus::Solved});
    // The same with 5H a pile's top on a face-down card: it moves onto 6S (or goes home and comes
    // back there) before 4C can leave.
    cases.push_back({"PileTopThatCanGoHomeTakesACard", 3, -1,
                     MakePosition({2, 4, 2, 5},
                                  {{3, {Card(5, D), Card(3, D), Card(3, C), Card(4, C)}},
                                   {1, {Card(7, H), Card(6, S)}},
                                   {0, kingsRuns[0]},
                                   {0, kingsRuns[1]},
                                   {1, {Card(13, S), Card(5, H)}}},
                                  {}, 3),
                     SolveStatus::Solved});
    // 5H could go home but lies under 4C, and the two cover 3C, 5D and 7D: the run must move onto
    // 6S, which can neither go home (5S lies under it) nor move (7H too). Only a card that can go
    // home as a pile's top is put onto the tableau by going home first.
    cases.push_back({"RunOnACardThatCouldGoHome", 3, -1,
                     MakePosition({3, 4, 2, 4},
                                  {{3, {Card(7, D), Card(5, D), Card(3, C), Card(5, H), Card(4, C)}},
                                   {2, {Card(5, S), Card(7, H), Card(6, S)}},
                                   {0, kingsRuns[0]},
                                   {0, kingsRuns[1]}},
                                  {}, 3),
                     SolveStatus::Solved});
    // 8C covers 4C and 3C and must go onto 9D or 9H, both pile tops on face-down Kings; 9D goes
    // home once 8D comes up, and 8S, on the waste, onto a red nine. The proof's search moves a
    // card onto the lower of two such parents only (the run can move across later).
    for (const auto& [name, draw] :
         {std::pair{"RunOntoEitherOfTwoParents", 1}, std::pair{"RunOntoEitherOfTwoParentsDrawThree", 3}})
        cases.push_back({name, draw, -1,
                         MakePosition({7, 8, 2, 6},
                                      {{2, {Card(4, C), Card(3, C), Card(8, C)}},
                                       {1, {Card(13, D), Card(9, D)}},
                                       {1, {Card(13, H), Card(9, H)}}},
                                      {Card(8, S)}, draw),
                         SolveStatus::Solved});
    // JC, on 10C and both black Kings (face down), is the only card that can free one: QD and QH,
    // pile tops on the jacks of their suits, can leave only onto a black King. So JC must go onto
    // one of the two queens while both are pile tops (the proof's search takes the lower, QD).
    for (const auto& [name, draw] : {std::pair{"CardOntoEitherOfTwoParentsThatCannotLeave", 1},
                                     std::pair{"CardOntoEitherOfTwoParentsThatCannotLeaveDrawThree", 3}})
        cases.push_back({name, draw, -1,
                         MakePosition({10, 10, 9, 12},
                                      {{1, {Card(11, D), Card(12, D)}},
                                       {1, {Card(11, H), Card(12, H)}},
                                       {3, {Card(13, C), Card(13, S), Card(10, C), Card(11, C)}}},
                                      {}, draw),
                         SolveStatus::Solved});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Positions, SmallPositions, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeadEndCase {
    const char* name;
    std::function<Position(int drawCount)> position; // the stock laid out for the draw count
    bool dead;                                       // whether the dead-end check must prove it lost
    bool deadDrawingThree = dead;                    // the same, drawing three
};

void PrintTo(const DeadEndCase& c, std::ostream* out) {
    *out << c.name;
}

class DeadEndPositions : public ::testing::TestWithParam<DeadEndCase> {};

// Won positions in which some card looks stuck for good but is not (the check must not call them
// lost), and lost ones where a card can never leave the card it lies on or the talon (the check
// must see it, with no search). The search agrees in both draw modes.
TEST_P(DeadEndPositions, AreToldApart) {
    const DeadEndCase& c = GetParam();
    for (int drawCount : {1, 3}) {
        const Position position = c.position(drawCount);
        const bool dead = drawCount == 1 ? c.dead : c.deadDrawingThree;
        ASSERT_TRUE(IsValidPosition(position));
        EXPECT_EQ(IsDeadEnd(position, drawCount), dead) << "draw " << drawCount;
        // Without the check the search wins the won ones; it may not finish the lost ones.
        SolverOptions options{drawCount, -1, 200'000, 0};
        options.deadEnds = false;
        SolveResult result = Solver(options).Solve(position);
        if (dead) {
            EXPECT_NE(result.status, SolveStatus::Solved) << "draw " << drawCount;
        } else {
            EXPECT_EQ(result.status, SolveStatus::Solved) << "draw " << drawCount;
        }
        options.deadEnds = true;
        result = Solver(options).Solve(position);
        EXPECT_EQ(result.status, dead ? SolveStatus::Unsolvable : SolveStatus::Solved) << "draw " << drawCount;
        EXPECT_EQ(result.deadAtStart, dead);
    }
}

// The spades' low cards in the talon in this draw order, the rest locked away under spades that
// wait for them: drawing three shows 4S first, and 2S and 3S come up only after it leaves.
Position SpadesInTheTalon(int drawCount, bool redFiveFree) {
    Position position =
        MakePosition({4, 4, 13, 1},
                     {{redFiveFree ? 1 : 2, redFiveFree ? std::vector<int>{Card(5, D), Card(5, S)}
                                                        : std::vector<int>{Card(5, D), Card(5, H), Card(5, S)}},
                      {2, redFiveFree ? std::vector<int>{Card(6, D), Card(6, H), Card(6, S), Card(5, H)}
                                      : std::vector<int>{Card(6, D), Card(6, H), Card(6, S)}},
                      {2, {Card(7, D), Card(7, H), Card(7, S)}},
                      {2, {Card(8, D), Card(8, H), Card(8, S)}},
                      {4, {Card(10, H), Card(10, D), Card(9, H), Card(9, D), Card(9, S)}},
                      {4, {Card(12, H), Card(12, D), Card(11, H), Card(11, D), Card(10, S)}},
                      {4, {Card(13, H), Card(13, D), Card(12, S), Card(11, S), Card(13, S)}}},
                     {}, drawCount);
    position.talon = {Card(2, S), Card(3, S), Card(4, S)};
    return position;
}

std::vector<DeadEndCase> DeadEndCases() {
    std::vector<DeadEndCase> cases;
    // 9H must leave to uncover 8H; its parents are 10C, under it, and 10S, which is home: 10S
    // comes back onto JH and takes 9H.
    cases.push_back({"OnlyParentComesBackFromTheFoundation",
                     [](int draw) {
                         return MakePosition({13, 7, 9, 10},
                                             {{2, {Card(10, C), Card(8, H), Card(9, H)}}, {0, {Card(11, H)}}}, {},
                                             draw);
                     },
                     false});
    // KH lies on QH and no pile is empty; 5C goes home and leaves a pile for it.
    cases.push_back({"KingIntoAPileThatEmpties",
                     [](int draw) {
                         return MakePosition({8, 11, 4, 13},
                                             {{1, {Card(12, H), Card(13, H)}},
                                              {0, {Card(5, C)}},
                                              {0, {Card(9, D)}},
                                              {0, {Card(10, D)}},
                                              {0, {Card(11, D)}},
                                              {0, {Card(12, D)}},
                                              {0, {Card(13, D)}}},
                                             {}, draw);
                     },
                     false});
    // 8H on 9S can go nowhere by itself (9C and 7H lie under it): 9S carries it onto 10D.
    cases.push_back({"RunCarriesTheStuckCardAway",
                     [](int draw) {
                         return MakePosition(
                             {9, 6, 8, 8}, {{2, {Card(9, C), Card(7, H), Card(9, S), Card(8, H)}}, {0, {Card(10, D)}}},
                             {}, draw);
                     },
                     false});
    // 5H lies on 4H, 6C and 6S: both its parents and the card it needs at home are under it.
    cases.push_back(
        {"CardOnItsParentsAndItsLowerCard",
         [](int draw) {
             return MakePosition({13, 3, 5, 5}, {{3, {Card(6, S), Card(6, C), Card(4, H), Card(5, H)}}}, {}, draw);
         },
         true});
    // Each red five lies on its lower card and on one black six; the other six lies under the
    // other five. The Kings' runs can move about but uncover nothing.
    cases.push_back({"TwoPilesHoldEachOthersParents",
                     [](int draw) {
                         return MakePosition({3, 3, 5, 5},
                                             {{2, {Card(6, S), Card(4, H), Card(5, H)}},
                                              {2, {Card(6, C), Card(4, D), Card(5, D)}},
                                              {0, {Card(13, D), Card(12, S), Card(11, D)}},
                                              {0, {Card(13, H), Card(12, C), Card(11, H)}}},
                                             {}, draw);
                     },
                     true});
    // Every pile holds a card that waits for another pile to empty first: four Kings on their
    // Queens, and three Jacks whose parents and lower cards lie under the Kings.
    cases.push_back({"KingsWithNoPileThatCanEmpty",
                     [](int draw) {
                         return MakePosition({9, 9, 11, 9},
                                             {{2, {Card(10, H), Card(12, H), Card(13, H)}},
                                              {2, {Card(10, D), Card(12, D), Card(13, D)}},
                                              {2, {Card(10, S), Card(12, S), Card(13, S)}},
                                              {1, {Card(12, C), Card(13, C)}},
                                              {0, {Card(11, H)}},
                                              {0, {Card(11, D)}},
                                              {0, {Card(11, S)}}},
                                             {}, draw);
                     },
                     true});
    // Drawing one brings 2S up; drawing three never does: 4S, on top, can go nowhere (its parents
    // lie under 5S and 3S is under it), so 3S and 2S never come up.
    cases.push_back(
        {"TalonCardsUnderOneThatCannotLeave", [](int draw) { return SpadesInTheTalon(draw, false); }, false, true});
    // The same with 5H free: 4S goes onto it, 3S onto 4H back from its foundation, and 2S comes up.
    cases.push_back({"TalonCardsUnderOneThatLeaves", [](int draw) { return SpadesInTheTalon(draw, true); }, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Positions, DeadEndPositions, ::testing::ValuesIn(DeadEndCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PositionTest, RefusesPositionsThatAreNotALegalLayout) {
    Position good = MakePosition({13, 13, 13, 10}, {{1, {Card(11, S), Card(13, S)}}}, {Card(12, S)}, 1);
    ASSERT_TRUE(IsValidPosition(good));
    struct Bad {
        const char* what;
        Position position;
    };
    std::vector<Bad> bad;
    Position twice = good;
    twice.talon.push_back(Card(12, S));
    bad.push_back({"a card twice", twice});
    Position missing = good;
    missing.talon.clear();
    missing.waste = 0;
    bad.push_back({"a card missing", missing});
    Position faceDownTop = good;
    faceDownTop.faceDown[0] = 2;
    bad.push_back({"a face-down pile top", faceDownTop});
    Position notARun = good;
    notARun.faceDown[0] = 0;
    bad.push_back({"face-up cards that are no run", notARun});
    Position wasteTooLong = good;
    wasteTooLong.waste = 2;
    bad.push_back({"a waste longer than the talon", wasteTooLong});
    Position foundationTooHigh = good;
    foundationTooHigh.foundation[0] = 14;
    bad.push_back({"a foundation above the King", foundationTooHigh});
    Solver solver(SolverOptions{1, -1, 1000, 0});
    for (const Bad& b : bad) {
        EXPECT_FALSE(IsValidPosition(b.position)) << b.what;
        EXPECT_EQ(solver.Solve(b.position).status, SolveStatus::InvalidPosition) << b.what;
    }
    EXPECT_EQ(solver.Solve(good).status, SolveStatus::Solved);
}

// A position from outside may hold more face-down cards in a pile than a deal: a run then moved
// onto them must fit (the searches try the run 8S to 4S onto 9D, on nineteen face-down cards).
TEST(PositionTest, DeepPilesTakeRuns) {
    std::vector<int> down;
    for (int rank : {1, 2, 3, 4, 6, 8, 10, 11, 12, 13}) down.push_back(Card(rank, D));
    for (int rank : {1, 2, 3, 5, 7, 9, 10, 11, 12}) down.push_back(Card(rank, S));
    std::vector<int> deep = down;
    deep.push_back(Card(9, D));
    const Position position = MakePosition(
        {0, 13, 13, 0}, {{19, deep}, {1, {Card(13, S), Card(8, S), Card(7, D), Card(6, S), Card(5, D), Card(4, S)}}},
        {}, 1);
    ASSERT_TRUE(IsValidPosition(position));
    for (bool fastSearch : {true, false}) {
        SolverOptions options{1, -1, 200'000, 0};
        options.fastSearch = fastSearch;
        options.deadEnds = false; // searched, not seen lost at the start
        const SolveResult result = Solver(options).Solve(position);
        EXPECT_NE(result.status, SolveStatus::OutOfBudget);
        EXPECT_NE(result.status, SolveStatus::InvalidPosition);
    }
    Position tooDeep = position;
    tooDeep.piles[0].insert(tooDeep.piles[0].begin(), tooDeep.piles[1].front());
    tooDeep.piles[1].erase(tooDeep.piles[1].begin());
    tooDeep.faceDown[0] = 20;
    tooDeep.faceDown[1] = 0;
    EXPECT_FALSE(IsValidPosition(tooDeep)); // twenty: a run of thirteen on them would not fit
}

} // namespace
} // namespace dealgen
