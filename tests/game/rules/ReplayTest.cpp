/*
 * Feeds deck and solution strings to ReplaySolution and checks its verdict. MakeEasyDeal computes
 * a winnable deal together with its steps, Text writes the steps as a solution string, and the
 * tests replay that as it is or change it first. A fault shows as won being false plus an error
 * text that names the place: a step number, the deck or the solution.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/rules/CalendarParser.h"
#include "game/rules/SolutionReplay.h"

namespace game {
namespace {

using State = ContractCommand::State;

// A deal that wins without any tableau building: the stock holds ranks 1 to 6 and the tableau ranks 7
// to 13, each pile ordered so that its top is always the next card a foundation needs. Its solution
// follows the step convention (turns directly before the move that uncovers the card).
struct EasyDeal {
    std::string deck;
    std::vector<ContractCommand> steps;
};

EasyDeal MakeEasyDeal(bool oneCard) {
    std::vector<int> low, high; // in the order the foundations take them
    // Rank runs in the outer loop, so the four Aces come first, then the twos, and each card finds
    // its predecessor already on the foundation. This puts 24 cards in low and 28 in high, just
    // what the stock and the seven piles take.
    for (int rank = 1; rank <= 13; ++rank) {
        for (int suit = 0; suit < 4; ++suit) (rank <= 6 ? low : high).push_back(CardId(rank, suit));
    }
    std::vector<int> stock = low;
    if (!oneCard) {
        // Three cards are drawn at a time and played from the waste top down.
        for (size_t k = 0; k < stock.size(); k += 3) std::reverse(stock.begin() + k, stock.begin() + k + 3);
    }
    std::vector<std::vector<int>> piles(7); // bottom to top
    size_t next = 0;
    for (int k = 0; k < 7; ++k) {
        // Reversing each chunk puts its first-needed card on top: pile 1 takes high[1] and high[2]
        // and holds high[2] below high[1].
        std::vector<int> chunk(high.begin() + next, high.begin() + next + k + 1);
        next += k + 1;
        piles[k].assign(chunk.rbegin(), chunk.rend());
    }
    std::vector<int> order;
    for (const auto& pile : piles) order.insert(order.end(), pile.begin(), pile.end());
    order.insert(order.end(), stock.begin(), stock.end());

    EasyDeal deal;
    deal.deck = CalendarParser().GetDeckStringOfOrder(order);
    // Holds the id on which the next card of each suit is dropped: the foundation's base at first,
    // then the card last played. Card 1 goes to -102, after which card 2 goes to 1.
    std::array<int, 4> foundationTop = {-102, -101, -103, -104}; // by suit
    auto toFoundation = [&](int id) {
        deal.steps.emplace_back(State::Move, id, foundationTop[SuitOfId(id)]);
        foundationTop[SuitOfId(id)] = id;
    };
    if (oneCard) {
        for (int id : stock) {
            deal.steps.emplace_back(State::ShiftDeckOnece, -1, -1);
            toFoundation(id);
        }
    } else {
        for (size_t k = 0; k < stock.size(); k += 3) {
            deal.steps.emplace_back(State::ShiftDeckThird, -1, -1);
            // The groups were reversed above: low cards a, b, c lie as c, b, a and are drawn in
            // that order, leaving a on top. Counting j down from 2 plays a, b, c.
            for (int j = 2; j >= 0; --j) toFoundation(stock[k + j]);
        }
    }
    for (int id : high) {
        for (auto& pile : piles) {
            if (pile.empty() || pile.back() != id) continue;
            // The turn is written before the pop, while the card to uncover is still second from
            // the end. A pile's last card uncovers nothing and gets no turn.
            if (pile.size() > 1) deal.steps.emplace_back(State::TurnCard, pile[pile.size() - 2], -1);
            pile.pop_back();
            toFoundation(id);
        }
    }
    return deal;
}

std::string Text(const std::vector<ContractCommand>& steps) {
    return CalendarParser().GetSolutionString(steps);
}

TEST(Replay, WinsASoundSolutionInBothDrawModes) {
    for (bool oneCard : {true, false}) {
        EasyDeal deal = MakeEasyDeal(oneCard);
        ReplayResult result = ReplaySolution(deal.deck, Text(deal.steps), oneCard);
        EXPECT_TRUE(result.won) << oneCard << ": " << result.error;
        // The seven pile tops start open, so 28 - 7 = 21 cards need a turn.
        EXPECT_EQ(result.turns, 21);
        EXPECT_EQ(result.moves, 52);
        EXPECT_EQ(result.draws, oneCard ? 24 : 8);
        EXPECT_EQ(result.score, 0); // a replay earns no points
    }
}

TEST(Replay, NothingStepsAreSkipped) {
    EasyDeal deal = MakeEasyDeal(true);
    deal.steps.insert(deal.steps.begin() + 3, ContractCommand(State::Nothing));
    EXPECT_TRUE(ReplaySolution(deal.deck, Text(deal.steps), true).won);
}

TEST(Replay, ReportsTheFirstFaultyStep) {
    struct Case {
        const char* what;
        bool oneCard;
        std::function<void(std::vector<ContractCommand>&)> change;
        int failingStep; // 1-based; 0 for a fault found at the end
    } cases[] = {
        {"draw three code in draw one", true, [](auto& s) { s[0].action = State::ShiftDeckThird; }, 1},
        {"draw one code in draw three", false, [](auto& s) { s[0].action = State::ShiftDeckOnece; }, 1},
        {"move of a stock card", true, [](auto& s) { s.erase(s.begin()); }, 1},
        {"Ace onto the wrong foundation", true, [](auto& s) { s[1].idTo = -101; }, 2},
        {"move onto a card that is not a top", true, [](auto& s) { s[3].idTo = 1; }, 4},
        {"unknown code", true, [](auto& s) { s[0].action = static_cast<State>(9); }, 1},
        {"missing turn", true, [](auto& s) { s.erase(s.begin() + 49); }, 50},
        {"turn not before the uncovering move", true, [](auto& s) { std::swap(s[48], s[49]); }, 49},
        {"stops short", true, [](auto& s) { s.pop_back(); }, 0},
        {"recycle with cards on the stock", true,
         [](auto& s) { s.insert(s.begin(), ContractCommand(State::ReverseDeck)); }, 1},
    };
    // Steps 1 to 48 are the 24 draws, each with its move. s[48] then clears the single-card pile,
    // s[49] turns a card in the next pile and s[50] uncovers it; without s[49] that move becomes
    // step 50 and fails there.
    for (const Case& c : cases) {
        EasyDeal deal = MakeEasyDeal(c.oneCard);
        c.change(deal.steps);
        ReplayResult result = ReplaySolution(deal.deck, Text(deal.steps), c.oneCard);
        EXPECT_FALSE(result.won) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
        // rfind with position 0 tests for a prefix; the blank after the number keeps step 1 from
        // matching step 10.
        if (c.failingStep > 0) {
            EXPECT_EQ(result.error.rfind("step " + std::to_string(c.failingStep) + " ", 0), 0u)
                << c.what << ": " << result.error;
        }
    }
}

TEST(Replay, ParseFaultsAreReported) {
    EasyDeal deal = MakeEasyDeal(true);
    // The deck starts with 7:7:0, so cutting one character leaves the first id empty.
    ReplayResult bad = ReplaySolution(deal.deck.substr(1), Text(deal.steps), true);
    EXPECT_FALSE(bad.won);
    EXPECT_EQ(bad.error.rfind("deck: ", 0), 0u) << bad.error;
    bad = ReplaySolution(deal.deck, "1:2", true);
    EXPECT_EQ(bad.error.rfind("solution: ", 0), 0u) << bad.error;
}

} // namespace
} // namespace game
