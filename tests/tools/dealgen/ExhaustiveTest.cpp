#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tools/dealgen/Library.h"
#include "tools/dealgen/Solver.h"

namespace dealgen {
namespace {

// An exhaustive search under the full rules, written apart from the solver and without any of its
// reductions: every draw and recycle one at a time, every run from any face-up card, every
// foundation card back to the tableau, Kings to any empty pile. Small positions only.
class FullRules {
public:
    FullRules(int drawCount, int maxRecycles) : _draw(drawCount), _maxRecycles(maxRecycles) {}

    // Whether any position reachable from this one is won (a reachability search over an
    // explicit stack: the paths are far too deep for recursion).
    // Nullopt when more than `limit` positions are reachable (the foundations alone can be
    // unpacked onto the tableau in very many ways).
    std::optional<bool> Wins(const Position& position, size_t limit) {
        _seen.clear();
        _open.clear();
        Push(position, 0);
        while (!_open.empty()) {
            auto [p, recycles] = std::move(_open.back());
            _open.pop_back();
            if (Won(p)) return true;
            if (_seen.size() > limit) return std::nullopt;
            Expand(p, recycles);
        }
        return false;
    }

    // Positions reachable from this one, each with whether some play from it wins: the search
    // takes positions from a stack as Wins does and stops after `limit` of them; a position is
    // won when a move seen leads from it to a won one, and lost only when the search ended by
    // itself; the others stay unknown (nullopt).
    struct Classified {
        Position position;
        int recycles; // spent to reach it
        std::optional<bool> wins;
    };
    std::vector<Classified> Classify(const Position& position, size_t limit) {
        _index.clear();
        _states.clear();
        _edges.clear();
        _open.clear();
        _graph = true;
        _from = -1;
        Push(position, 0);
        std::vector<int> stack{0};
        size_t expanded = 0;
        while (!stack.empty() && expanded < limit) {
            const int at = stack.back();
            stack.pop_back();
            const auto [p, recycles] = _states[static_cast<size_t>(at)]; // a copy: expanding adds states
            if (Won(p)) continue;
            ++expanded;
            const size_t before = _states.size();
            _from = at;
            Expand(p, recycles);
            for (size_t k = before; k < _states.size(); ++k) stack.push_back(static_cast<int>(k));
        }
        _graph = false;
        const bool complete = stack.empty();
        // Winning spreads back along the moves seen from the won positions.
        std::vector<std::vector<int>> into(_states.size());
        for (size_t i = 0; i < _edges.size(); ++i)
            for (int next : _edges[i]) into[static_cast<size_t>(next)].push_back(static_cast<int>(i));
        std::vector<bool> wins(_states.size(), false);
        std::vector<int> queue;
        for (size_t i = 0; i < _states.size(); ++i)
            if (Won(_states[i].first)) {
                wins[i] = true;
                queue.push_back(static_cast<int>(i));
            }
        while (!queue.empty()) {
            const int at = queue.back();
            queue.pop_back();
            for (int from : into[static_cast<size_t>(at)])
                if (!wins[static_cast<size_t>(from)]) {
                    wins[static_cast<size_t>(from)] = true;
                    queue.push_back(from);
                }
        }
        std::vector<Classified> classified;
        for (size_t i = 0; i < _states.size(); ++i)
            classified.push_back({_states[i].first, _states[i].second,
                                  wins[i]    ? std::optional<bool>(true)
                                  : complete ? std::optional<bool>(false)
                                             : std::nullopt});
        return classified;
    }

    // The fewest steps of a win (each move, draw and recycle is one, and each face-down card takes a
    // turn), by a breadth-first search; nullopt when the position is lost or more than `limit`
    // positions are reached first.
    std::optional<int> FewestSteps(const Position& position, size_t limit) {
        _seen.clear();
        _open.clear();
        Push(position, 0);
        int turns = 0;
        for (int down : position.faceDown) turns += down;
        for (int depth = 0; !_open.empty(); ++depth) {
            std::vector<std::pair<Position, int>> layer;
            layer.swap(_open);
            for (const auto& entry : layer)
                if (Won(entry.first)) return depth + turns;
            if (_seen.size() > limit) return std::nullopt;
            for (const auto& [p, recycles] : layer) Expand(p, recycles);
        }
        return std::nullopt;
    }

private:
    static bool Won(const Position& p) {
        return p.foundation[0] + p.foundation[1] + p.foundation[2] + p.foundation[3] == 52;
    }

    static bool Fits(int id, const std::vector<int>& pile) {
        if (pile.empty()) return CardRank(id) == 13;
        int top = pile.back();
        return CardRank(top) == CardRank(id) + 1 && CardIsRed(top) != CardIsRed(id);
    }
    static bool Home(int id, const Position& p) { return p.foundation[CardSuit(id)] + 1 == CardRank(id); }

    static std::string Key(const Position& p, int recycles) {
        std::string key;
        for (int s = 0; s < 4; ++s) key += static_cast<char>(p.foundation[s]);
        for (int k = 0; k < 7; ++k) {
            key += static_cast<char>(100 + p.faceDown[k]);
            for (int id : p.piles[k]) key += static_cast<char>(id);
            key += '|';
        }
        for (int id : p.talon) key += static_cast<char>(id);
        key += static_cast<char>(p.waste);
        key += static_cast<char>(recycles);
        return key;
    }

    // Turns a face-down pile top face up, as the game does right after the move.
    static void Uncover(Position& p, int pile) {
        if (!p.piles[pile].empty() && p.faceDown[pile] == static_cast<int>(p.piles[pile].size())) --p.faceDown[pile];
    }

    // With no recycle limit the recycles spent do not tell positions apart.
    void Push(const Position& p, int recycles) {
        const int counted = _maxRecycles < 0 ? 0 : recycles;
        if (_graph) {
            auto [it, added] = _index.emplace(Key(p, counted), static_cast<int>(_states.size()));
            if (added) {
                _states.emplace_back(p, recycles);
                _edges.emplace_back();
            }
            if (_from >= 0) _edges[static_cast<size_t>(_from)].push_back(it->second);
            return;
        }
        if (_seen.insert(Key(p, counted)).second) _open.emplace_back(p, recycles);
    }

    // Pushed so that plays home come off the stack first, then the tableau's own moves, then
    // draws, and cards back from the foundations last: wins are found early, losses searched
    // to the end either way.
    void Expand(const Position& p, int recycles) {
        for (int s = 0; s < 4; ++s) {
            if (p.foundation[s] == 0) continue;
            int id = CardId(p.foundation[s], s);
            for (int q = 0; q < 7; ++q)
                if (Fits(id, p.piles[q])) {
                    Position next = p;
                    --next.foundation[s];
                    next.piles[q].push_back(id);
                    Push(next, recycles);
                }
        }
        const int tlen = static_cast<int>(p.talon.size());
        if (p.waste < tlen) {
            Position next = p;
            next.waste = std::min(tlen, p.waste + _draw);
            Push(next, recycles);
        } else if (tlen > 0 && (_maxRecycles < 0 || recycles < _maxRecycles)) {
            Position next = p;
            next.waste = 0;
            Push(next, recycles + 1);
        }
        for (int k = 0; k < 7; ++k) {
            const std::vector<int>& pile = p.piles[k];
            for (size_t from = static_cast<size_t>(p.faceDown[k]); from < pile.size(); ++from)
                for (int q = 0; q < 7; ++q) {
                    if (q == k || !Fits(pile[from], p.piles[q])) continue;
                    Position next = p;
                    next.piles[q].insert(next.piles[q].end(), pile.begin() + static_cast<long>(from), pile.end());
                    next.piles[k].resize(from);
                    Uncover(next, k);
                    Push(next, recycles);
                }
        }
        if (p.waste > 0) {
            const int id = p.talon[p.waste - 1];
            Position taken = p;
            taken.talon.erase(taken.talon.begin() + (p.waste - 1));
            --taken.waste;
            for (int q = 0; q < 7; ++q)
                if (Fits(id, p.piles[q])) {
                    Position next = taken;
                    next.piles[q].push_back(id);
                    Push(next, recycles);
                }
            if (Home(id, p)) {
                ++taken.foundation[CardSuit(id)];
                Push(taken, recycles);
            }
        }
        for (int k = 0; k < 7; ++k) {
            const std::vector<int>& pile = p.piles[k];
            if (pile.empty() || !Home(pile.back(), p)) continue;
            Position next = p;
            next.piles[k].pop_back();
            ++next.foundation[CardSuit(pile.back())];
            Uncover(next, k);
            Push(next, recycles);
        }
    }

    int _draw;
    int _maxRecycles;
    std::unordered_set<std::string> _seen;
    std::vector<std::pair<Position, int>> _open;
    // Classify's graph: the positions found, an index by key and the moves out of each.
    bool _graph = false;
    int _from = -1;
    std::unordered_map<std::string, int> _index;
    std::vector<std::pair<Position, int>> _states;
    std::vector<std::vector<int>> _edges;
};

// A random position with `out` cards off the foundations: the rest of each suit is home, the
// cards out lie in piles (only the top face up) and in the talon (at least `minTalon` of them).
Position RandomPosition(std::mt19937& random, int out, int minTalon = 0) {
    Position p;
    std::vector<int> cards;
    std::array<int, 4> cut{};
    for (int s = 0; s < 4; ++s) cut[s] = 13;
    for (int k = 0; k < out; ++k) {
        int s = static_cast<int>(random() % 4);
        while (cut[s] == 0) s = (s + 1) % 4;
        cards.push_back(CardId(cut[s]--, s));
    }
    p.foundation = cut;
    std::shuffle(cards.begin(), cards.end(), random);
    const int talon = std::max(minTalon, static_cast<int>(random() % static_cast<unsigned>(out / 2 + 1)));
    p.talon.assign(cards.begin(), cards.begin() + talon);
    p.waste = p.talon.empty() ? 0 : static_cast<int>(random() % (p.talon.size() + 1));
    const int piles = 1 + static_cast<int>(random() % 7);
    for (size_t k = static_cast<size_t>(talon); k < cards.size(); ++k)
        p.piles[static_cast<size_t>(random() % static_cast<unsigned>(piles))].push_back(cards[k]);
    for (int k = 0; k < 7; ++k) p.faceDown[k] = std::max(0, static_cast<int>(p.piles[k].size()) - 1);
    return p;
}

std::string Describe(const Position& p) {
    auto name = [](int id) {
        static const char* ranks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
        return std::string(ranks[CardRank(id)]) + "DHCS"[CardSuit(id)];
    };
    std::string text = "foundations";
    for (int s = 0; s < 4; ++s) text += " " + std::to_string(p.foundation[s]);
    for (int k = 0; k < 7; ++k) {
        text += "; pile " + std::to_string(k) + ":";
        for (size_t j = 0; j < p.piles[k].size(); ++j)
            text += (static_cast<int>(j) < p.faceDown[k] ? " [" : " ") + name(p.piles[k][j]) +
                    (static_cast<int>(j) < p.faceDown[k] ? "]" : "");
    }
    text += "; talon:";
    for (size_t j = 0; j < p.talon.size(); ++j)
        text += (static_cast<int>(j) == p.waste ? " | " : " ") + name(p.talon[j]);
    return text;
}

struct EndgameCase {
    const char* name;
    int drawCount;
    int maxRecycles;
    bool fastSearch;
    // A time budget (never reached here): drawing three, a search drawing one then tries to prove
    // the position lost before the proof's own search.
    double seconds = 0;
    int minTalon = 0; // talon cards at least
};

class RandomEndgames : public ::testing::TestWithParam<EndgameCase> {};

// The solver's reductions (safe cards home, moves left out of the proof's move set, the talon's
// macro moves, the visited table kept across restarts) must never change the verdict: on random
// small positions it wins exactly those an exhaustive search under the full rules wins, and every
// other one it proves lost.
TEST_P(RandomEndgames, AgreeWithAnExhaustiveSearchUnderTheFullRules) {
    const EndgameCase& c = GetParam();
    std::mt19937 random(static_cast<unsigned>(c.drawCount * 100 + c.maxRecycles + 10 + (c.fastSearch ? 7 : 0)));
    FullRules full(c.drawCount, c.maxRecycles);
    SolverOptions options{c.drawCount, c.maxRecycles, 0, c.seconds};
    options.fastSearch = c.fastSearch;
    options.deadEnds = c.seconds == 0; // timed: the lost ones not seen at the start
    Solver solver(options);
    int won = 0, lost = 0, lostDrawingOne = 0;
    for (int k = 0; k < 200; ++k) {
        Position position = RandomPosition(random, 9 + k % 8, c.minTalon);
        ASSERT_TRUE(IsValidPosition(position));
        const std::optional<bool> wins = full.Wins(position, 5000);
        if (!wins) continue;
        if (*wins) {
            ASSERT_FALSE(IsDeadEnd(position)) << "position " << k << ": " << Describe(position);
        }
        SolveResult result = solver.Solve(position);
        ASSERT_EQ(result.status, *wins ? SolveStatus::Solved : SolveStatus::Unsolvable)
            << "position " << k << ": " << Describe(position);
        (*wins ? won : lost)++;
        lostDrawingOne += result.lostDrawingOne ? 1 : 0;
    }
    // Both verdicts occur often enough for the comparison to mean something.
    EXPECT_GE(won, 60);
    EXPECT_GE(lost, 5);
    if (c.seconds > 0) {
        EXPECT_GE(lostDrawingOne, 3);
    }
}

// Drawing three with a time budget, the proof's search leaves a position as lost when a search
// drawing one proves it lost. Asked about every position of the proof (the search drawing one does
// not try the whole position first, nor does the dead-end check decide any), on random small
// positions and with one solver for all of them (so that what it knows from one must not carry
// over to the next), the verdicts must be the full rules' ones. With the tool's first budget per
// question, and with first questions of one node, each cut at once: the positions below a cut one
// ask again with more, which must still prove positions lost drawing one (with the first budget
// alone none would be).
struct AskBudget {
    const char* name;
    uint64_t firstNodes;
    int answeredShare; // at least 1 in this many lost positions has a position proven lost drawing one
    int positions;     // random positions drawn (fewer for the second: the first checks the same kind)
};

class DrawingOneAnswers : public ::testing::TestWithParam<AskBudget> {};

TEST_P(DrawingOneAnswers, AgreeWithAnExhaustiveSearchUnderTheFullRules) {
    const AskBudget& budget = GetParam();
    for (const int maxRecycles : {-1, 1}) {
        std::mt19937 random(static_cast<unsigned>(4242 + maxRecycles));
        FullRules full(3, maxRecycles);
        SolverOptions options{3, maxRecycles, 0, 600};
        options.fastSearch = false;
        options.deadEnds = false;
        options.drawingOneFirst = false;
        options.askDrawingOneNodes = budget.firstNodes;
        Solver solver(options);
        int won = 0, lost = 0, answered = 0;
        for (int k = 0; k < budget.positions; ++k) {
            const Position position = RandomPosition(random, 9 + k % 8, k % 2 == 0 ? 0 : 5 + k % 4);
            const std::optional<bool> wins = full.Wins(position, 5000);
            if (!wins) continue;
            SolveResult result = solver.Solve(position);
            ASSERT_EQ(result.status, *wins ? SolveStatus::Solved : SolveStatus::Unsolvable)
                << "recycles " << maxRecycles << ", position " << k << ": " << Describe(position);
            (*wins ? won : lost)++;
            answered += result.lostDrawingOnePositions > 0 ? 1 : 0;
        }
        EXPECT_GE(won, budget.positions * 3 / 10);
        EXPECT_GE(lost, 5);
        EXPECT_GE(answered, lost / budget.answeredShare) << "recycles " << maxRecycles;
    }
}

INSTANTIATE_TEST_SUITE_P(Budgets, DrawingOneAnswers,
                         ::testing::Values(AskBudget{"ToolsFirstBudget", SolverOptions{}.askDrawingOneNodes, 2, 200},
                                           AskBudget{"CutAtOnce", 1, 3, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeadEndMode {
    const char* name;
    int drawCount;
    int maxRecycles;
};

class DeadEndCheck : public ::testing::TestWithParam<DeadEndMode> {};

// The dead-end check on random small positions and every position play reaches from them (runs
// built and moved, Kings in emptied piles, cards back from the foundations, the talon drawn and
// recycled), against an exhaustive search under the full rules: it may call a position lost only
// when no play wins it, and it must catch many of those.
TEST_P(DeadEndCheck, NeverCallsAWinnablePositionLost) {
    const DeadEndMode& mode = GetParam();
    std::mt19937 random(static_cast<unsigned>(2026 + mode.drawCount * 10 + mode.maxRecycles));
    FullRules full(mode.drawCount, mode.maxRecycles);
    int won = 0, lost = 0, caught = 0, byTalon = 0;
    for (int k = 0; k < 120; ++k) {
        // Every other one with most cards in the talon, where draws of three leave some out.
        const Position start = RandomPosition(random, 8 + k % 8, k % 2 == 0 ? 0 : 6 + k % 4);
        for (const auto& [position, recycles, wins] : full.Classify(start, 400)) {
            if (!wins) continue;
            const bool dead = IsDeadEnd(position, mode.drawCount, mode.maxRecycles < 0 || recycles < mode.maxRecycles);
            if (*wins) {
                ++won;
                ASSERT_FALSE(dead) << "from position " << k << ", " << recycles << " recycles: " << Describe(position);
            } else {
                ++lost;
                caught += dead ? 1 : 0;
                byTalon += dead && !IsDeadEnd(position) ? 1 : 0; // not with the whole talon reachable
            }
        }
    }
    EXPECT_GE(won, 20000);
    EXPECT_GE(lost, 50);
    EXPECT_GE(caught * 2, lost) << caught << " of " << lost << " lost positions caught";
    // With no recycle left, talon cards the draws pass over are seen too.
    if (mode.maxRecycles == 0) {
        EXPECT_GT(byTalon, 0);
    }
}

// The talon positions draws of `draw` cards bring to the waste top from a waste of `waste` cards,
// with any number of recycles: played out draw by draw.
uint32_t PositionsReached(int draw, int length, int waste) {
    uint32_t reached = 0;
    for (int w = waste, passes = 0; passes < 2;) {
        if (w > 0) reached |= uint32_t{1} << (w - 1);
        if (w == length) {
            w = 0;
            ++passes;
        } else {
            w = std::min(length, w + draw);
        }
    }
    return reached;
}

// The positions of one talon with two waste lengths, where the draws reach more from one (the
// solver lets the proof stand it for the other): against the draws played out, and under the full
// rules, where it must win whenever the other does.
TEST(WasteLengths, OneThatReachesMoreWinsWheneverTheOtherDoes) {
    constexpr int kDraw = 3;
    for (int length = 1; length <= kStockCards; ++length)
        for (int other = 0; other <= length; ++other)
            for (int waste = 0; waste <= length; ++waste) {
                const uint32_t more = PositionsReached(kDraw, length, other);
                const uint32_t fewer = PositionsReached(kDraw, length, waste);
                EXPECT_EQ(WasteReachesMore(kDraw, length, other, waste), (more & fewer) == fewer && more != fewer)
                    << length << " cards, wastes " << other << " and " << waste;
            }
    std::mt19937 random(77);
    FullRules full(kDraw, -1);
    int pairs = 0, onlyMore = 0;
    for (int k = 0; k < 200; ++k) {
        Position position = RandomPosition(random, 10 + k % 4, 8 + k % 3);
        const int length = static_cast<int>(position.talon.size());
        std::vector<std::optional<bool>> wins(static_cast<size_t>(length) + 1);
        for (int waste = 0; waste <= length; ++waste) {
            position.waste = waste;
            wins[static_cast<size_t>(waste)] = full.Wins(position, 5000);
        }
        for (int other = 0; other <= length; ++other)
            for (int waste = 0; waste <= length; ++waste) {
                const auto& more = wins[static_cast<size_t>(other)];
                const auto& fewer = wins[static_cast<size_t>(waste)];
                if (!more || !fewer || !WasteReachesMore(kDraw, length, other, waste)) continue;
                ++pairs;
                position.waste = waste;
                if (*fewer) {
                    EXPECT_TRUE(*more) << "waste " << other << " for " << waste << ": " << Describe(position);
                }
                onlyMore += *more && !*fewer ? 1 : 0;
            }
    }
    EXPECT_GE(pairs, 3000);
    EXPECT_GE(onlyMore, 15); // the waste decides some of them
}

class StepBound : public ::testing::TestWithParam<DeadEndMode> {};

// The bound the shortening prunes by, on random small positions and positions play reaches from
// them, against the fewest steps of a win under the full rules: it is never above them (a bound
// that is would cut the shortest wins off).
TEST_P(StepBound, NeverExceedsTheFewestStepsOfAWin) {
    const DeadEndMode& mode = GetParam();
    std::mt19937 random(static_cast<unsigned>(77 + mode.drawCount * 10 + mode.maxRecycles));
    FullRules full(mode.drawCount, mode.maxRecycles);
    int compared = 0, tight = 0;
    for (int k = 0; k < 12; ++k) {
        const Position start = RandomPosition(random, 7 + k % 5, k % 2 == 0 ? 0 : 4 + k % 4);
        const auto reached = full.Classify(start, 40);
        for (size_t j = 0; j < reached.size(); j += 3) {
            const auto& [position, recycles, wins] = reached[j];
            if (wins != true) continue;
            const std::optional<int> fewest = full.FewestSteps(position, 1500);
            if (!fewest) continue;
            const int bound =
                StepsLeftAtLeast(position, mode.drawCount, mode.maxRecycles < 0 || recycles < mode.maxRecycles);
            ASSERT_LE(bound, *fewest) << "from position " << k << ", " << recycles
                                      << " recycles: " << Describe(position);
            ++compared;
            tight += bound == *fewest ? 1 : 0;
        }
    }
    EXPECT_GE(compared, 60);
    EXPECT_GE(tight, compared / 10);
}

class ShortestWins : public ::testing::TestWithParam<DeadEndMode> {};

// The shortening's A* search by the sure bound alone, on positions play reaches from random small
// ones: when it ends within its budget it reports the win as the shortest, and that win then takes
// exactly the fewest steps of a win under the full rules with at most the first win's recycles
// (every draw, run and card back from the foundations a move of its own); no win is ever shorter.
// With the passes before it left next to no budget, it finds those wins itself.
TEST_P(ShortestWins, ProvenOnesTakeTheFewestStepsUnderTheFullRules) {
    const DeadEndMode& mode = GetParam();
    std::mt19937 random(static_cast<unsigned>(313 + mode.drawCount * 10 + mode.maxRecycles));
    FullRules reach(mode.drawCount, mode.maxRecycles);
    SolverOptions firstOnly{mode.drawCount, mode.maxRecycles, 200'000, 0};
    SolverOptions passes = firstOnly;
    passes.shortenNodes = 1; // the passes do next to nothing: the A* search finds the shortest itself
    passes.windowNodes = 0;
    passes.rolloutNodes = 0;
    SolverOptions exact = passes;
    exact.exactNodes = 200'000;
    Solver first(firstOnly);
    Solver passesOnly(passes);
    Solver solver(exact);
    int compared = 0, provenCompared = 0, shorter = 0;
    for (int k = 0; k < 18; ++k) {
        const bool large = k % 3 == 2; // too many positions for the exhaustive search to count
        const Position start = RandomPosition(random, large ? 18 + k % 5 : 8 + k % 5, k % 2 == 0 ? 0 : 3 + k % 4);
        const auto reached = reach.Classify(start, large ? 3 : 30);
        for (size_t j = 0; j < reached.size(); j += 4) {
            const Position& position = reached[j].position;
            if (!large && reached[j].wins != true) continue;
            const SolveResult firstWin = first.Solve(position);
            if (firstWin.status != SolveStatus::Solved) continue;
            FullRules full(mode.drawCount, firstWin.recycles);
            const std::optional<int> fewest = large ? std::nullopt : full.FewestSteps(position, 3000);
            if (!large && !fewest) continue;
            const SolveResult result = solver.Solve(position);
            const SolveResult passed = passesOnly.Solve(position);
            ASSERT_EQ(result.status, SolveStatus::Solved) << Describe(position);
            ASSERT_EQ(result.firstSteps, static_cast<int>(firstWin.steps.size())) << Describe(position);
            const int steps = static_cast<int>(result.steps.size());
            ASSERT_LE(steps, static_cast<int>(passed.steps.size())) << Describe(position);
            EXPECT_LE(result.recycles, firstWin.recycles) << Describe(position);
            if (fewest) {
                ASSERT_GE(steps, *fewest) << Describe(position);
                if (result.shortest) {
                    ASSERT_EQ(steps, *fewest) << "from position " << k << ": " << Describe(position);
                    ++provenCompared;
                }
                ++compared;
            }
            shorter += steps < static_cast<int>(passed.steps.size()) ? 1 : 0;
        }
    }
    EXPECT_GE(compared, 25);
    EXPECT_GE(provenCompared, compared * 3 / 4);
    EXPECT_GE(shorter, 10); // larger positions, whose first wins the edits alone leave long
}

class ProofOnReachedPositions : public ::testing::TestWithParam<DeadEndMode> {};

// The proof's search alone on positions play reaches from random small ones, where the roads to
// a win are few (the talon taken in many orders, wastes of every length, cards back from the
// foundations, cards just short of a win): its verdict is the exhaustive search's.
TEST_P(ProofOnReachedPositions, AgreeWithAnExhaustiveSearch) {
    const DeadEndMode& mode = GetParam();
    std::mt19937 random(static_cast<unsigned>(4051 + mode.drawCount * 10 + mode.maxRecycles));
    FullRules full(mode.drawCount, mode.maxRecycles);
    SolverOptions options{mode.drawCount, mode.maxRecycles, 0, 0};
    options.fastSearch = false;
    Solver solver(options);
    int won = 0, lost = 0;
    for (int k = 0; k < 160; ++k) {
        const Position start = RandomPosition(random, 10 + k % 6, k % 2 == 0 ? 0 : 6 + k % 4);
        int seen = 0;
        for (const auto& [position, recycles, wins] : full.Classify(start, 400)) {
            if (!wins || (*wins && ++seen % 4 != 0)) continue;   // every lost one, a quarter of the won
            if (mode.maxRecycles >= 0 && recycles > 0) continue; // the solver counts recycles from the start
            const SolveResult result = solver.Solve(position);
            ASSERT_EQ(result.status, *wins ? SolveStatus::Solved : SolveStatus::Unsolvable)
                << "from position " << k << ": " << Describe(position);
            (*wins ? won : lost)++;
        }
    }
    EXPECT_GE(won, 5000);
    EXPECT_GE(lost, 30);
}

// Plays a solution step on a position (a turn step changes nothing here: the uncovered card turns
// with the move after it). False for a step that does not fit the position.
bool PlayStep(Position& p, const Step& step, int drawCount) {
    const int tlen = static_cast<int>(p.talon.size());
    switch (step.action) {
    case StepCode::ShiftDeckOnece:
    case StepCode::ShiftDeckTwice:
    case StepCode::ShiftDeckThird:
        p.waste = std::min(tlen, p.waste + drawCount);
        return true;
    case StepCode::ReverseDeck:
        p.waste = 0;
        return true;
    case StepCode::TurnCard:
    case StepCode::Nothing:
        return true;
    case StepCode::Move:
        break;
    }
    std::vector<int> moving;
    if (p.waste > 0 && p.talon[static_cast<size_t>(p.waste - 1)] == step.idFrom) {
        p.talon.erase(p.talon.begin() + (p.waste - 1));
        --p.waste;
        moving.push_back(step.idFrom);
    } else if (p.foundation[CardSuit(step.idFrom)] == CardRank(step.idFrom)) {
        --p.foundation[CardSuit(step.idFrom)];
        moving.push_back(step.idFrom);
    } else {
        for (int k = 0; k < 7 && moving.empty(); ++k) {
            auto& pile = p.piles[k];
            const auto at = std::find(pile.begin(), pile.end(), step.idFrom);
            if (at == pile.end()) continue;
            moving.assign(at, pile.end());
            pile.erase(at, pile.end());
            if (!pile.empty() && p.faceDown[k] == static_cast<int>(pile.size())) --p.faceDown[k];
        }
    }
    if (moving.empty()) return false;
    for (int suit = 0; suit < 4; ++suit)
        if (step.idTo == FoundationBase(suit) ||
            (step.idTo > 0 && CardSuit(step.idTo) == suit && p.foundation[suit] == CardRank(step.idTo))) {
            p.foundation[suit] += static_cast<int>(moving.size());
            return moving.size() == 1;
        }
    for (int k = 0; k < 7; ++k) {
        auto& pile = p.piles[k];
        if (step.idTo == TableauBase(k) ? pile.empty() : !pile.empty() && pile.back() == step.idTo) {
            pile.insert(pile.end(), moving.begin(), moving.end());
            return true;
        }
    }
    return false;
}

// Real deals: no position along a win the searches find without the check is a dead end.
TEST(WinsFoundWithoutTheCheck, NeverMeetADeadEnd) {
    int positions = 0;
    for (int drawCount : {1, 3}) {
        SolverOptions options{drawCount, -1, 300'000, 0};
        options.deadEnds = false;
        Solver solver(options);
        for (uint64_t i = 0; i < 24; ++i) {
            const Deal deal = ShuffledDeal(11, i);
            const SolveResult result = solver.Solve(deal);
            if (result.status != SolveStatus::Solved) continue;
            Position position = DealtPosition(deal);
            for (size_t k = 0; k < result.steps.size(); ++k) {
                ASSERT_FALSE(IsDeadEnd(position, drawCount))
                    << "deal " << i << ", draw " << drawCount << ", step " << k;
                ++positions;
                ASSERT_TRUE(PlayStep(position, result.steps[k], drawCount)) << "deal " << i << ", step " << k;
            }
            EXPECT_EQ(position.foundation, (std::array<int, 4>{13, 13, 13, 13})) << "deal " << i;
        }
    }
    EXPECT_GE(positions, 5000);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeadEndCheck,
                         ::testing::Values(DeadEndMode{"DrawOneAnyRecycles", 1, -1},
                                           DeadEndMode{"DrawOneNoRecycle", 1, 0},
                                           DeadEndMode{"DrawThreeAnyRecycles", 3, -1},
                                           DeadEndMode{"DrawThreeOneRecycle", 3, 1},
                                           DeadEndMode{"DrawThreeNoRecycle", 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Modes, StepBound,
                         ::testing::Values(DeadEndMode{"DrawOneAnyRecycles", 1, -1},
                                           DeadEndMode{"DrawOneNoRecycle", 1, 0},
                                           DeadEndMode{"DrawThreeAnyRecycles", 3, -1},
                                           DeadEndMode{"DrawThreeNoRecycle", 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Modes, ShortestWins,
                         ::testing::Values(DeadEndMode{"DrawOneAnyRecycles", 1, -1},
                                           DeadEndMode{"DrawOneNoRecycle", 1, 0},
                                           DeadEndMode{"DrawThreeAnyRecycles", 3, -1},
                                           DeadEndMode{"DrawThreeOneRecycle", 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Modes, ProofOnReachedPositions,
                         ::testing::Values(DeadEndMode{"DrawOneAnyRecycles", 1, -1},
                                           DeadEndMode{"DrawOneNoRecycle", 1, 0},
                                           DeadEndMode{"DrawThreeAnyRecycles", 3, -1},
                                           DeadEndMode{"DrawThreeOneRecycle", 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Modes, RandomEndgames,
                         ::testing::Values(EndgameCase{"DrawOneAnyRecycles", 1, -1, true},
                                           EndgameCase{"DrawThreeAnyRecycles", 3, -1, true},
                                           EndgameCase{"DrawThreeOneRecycle", 3, 1, true},
                                           EndgameCase{"ProofMovesDrawOne", 1, -1, false},
                                           EndgameCase{"ProofMovesDrawOneNoRecycle", 1, 0, false},
                                           EndgameCase{"ProofMovesDrawThreeTwoRecycles", 3, 2, false},
                                           EndgameCase{"ProofMovesDrawThreeAnyRecycles", 3, -1, false},
                                           EndgameCase{"ProofMovesDrawThreeTimed", 3, -1, false, 600, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dealgen
