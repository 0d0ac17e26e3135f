/*
 * Replays a solution step by step on a model of the cards and reports the first step that breaks a
 * rule, together with the numbers of turns and recycles and whether the game was won. Stock and
 * waste share one list, divided by the cards' faces. A turn step comes before the move that
 * uncovers the card, so the board remembers which card must move next and refuses other steps
 * until it has.
 */
#include "tools/dealgen/Replay.h"

#include <algorithm>

namespace dealgen {

namespace {

struct Card {
    int id;
    bool open;
};

class Board {
public:
    Board(const Deal& deal, int drawCount) : _drawCount(drawCount) {
        int index = 0;
        for (int pile = 0; pile < 7; ++pile) {
            for (int k = 0; k <= pile; ++k, ++index) {
                // Pile 0 gets 1 card and pile 6 gets 7, 28 in all. The last card of a pile is face
                // up whatever the deal says.
                _tableau[pile].push_back(Card{deal.ids[index], deal.open[index] || k == pile});
            }
        }
        for (; index < 52; ++index) _deck.push_back(Card{deal.ids[index], deal.open[index]});
    }

    // Returns an empty string when the step was legal.
    std::string Play(const Step& step) {
        // 0 can stand for nothing pending because card ids start at 1. Even a Nothing step is
        // refused between a turn and its move.
        if (_pendingTurnFor != 0 && step.action != StepCode::Move) {
            return "turn step not followed by the uncovering move";
        }
        switch (step.action) {
        case StepCode::Nothing:
            return {};
        case StepCode::Move:
            return PlayMove(step.idFrom, step.idTo);
        case StepCode::TurnCard:
            return PlayTurn(step.idFrom);
        case StepCode::ShiftDeckOnece:
            return PlayDraw(1);
        case StepCode::ShiftDeckTwice:
            return PlayDraw(2);
        case StepCode::ShiftDeckThird:
            return PlayDraw(3);
        case StepCode::ReverseDeck:
            return PlayRecycle();
        }
        return "unknown step code";
    }

    bool Won() const {
        for (const auto& f : _foundation)
            if (f.size() != 13) return false;
        return true;
    }
    bool TurnPending() const { return _pendingTurnFor != 0; }
    int turns = 0;
    int recycles = 0;

private:
    int StockCount() const {
        return static_cast<int>(std::count_if(_deck.begin(), _deck.end(), [](const Card& c) { return !c.open; }));
    }

    // Drawing moves the front card to the back and opens it, so the waste grows at the end of the
    // list and its top is the last element. With draw three and 2 cards left in the stock, the
    // step must draw exactly 2.
    std::string PlayDraw(int count) {
        int stock = StockCount();
        if (stock == 0) return "draw from an empty stock";
        if (_drawCount == 1 && count != 1) return "draw one solution draws more than one card";
        if (_drawCount == 3 && count != std::min(3, stock)) return "draw three step does not turn min(3, stock) cards";
        for (int i = 0; i < count; ++i) {
            Card front = _deck.front();
            if (front.open) return "stock out of order";
            // A lone card is both front and back, so it only needs opening.
            if (_deck.size() > 1) {
                _deck.erase(_deck.begin());
                _deck.push_back(front);
            }
            _deck.back().open = true;
        }
        return {};
    }

    std::string PlayRecycle() {
        if (StockCount() != 0) return "recycle with cards in the stock";
        if (_deck.empty()) return "recycle of an empty waste";
        // The waste already lies in the order it was drawn, bottom card first, so closing the
        // cards is enough to make it the stock again; nothing has to be reordered.
        for (Card& c : _deck) c.open = false;
        ++recycles;
        return {};
    }

    std::string PlayTurn(int id) {
        for (auto& pile : _tableau) {
            for (size_t k = 0; k < pile.size(); ++k) {
                if (pile[k].id != id) continue;
                if (pile[k].open) return "turn of a face-up card";
                if (k + 1 >= pile.size()) return "turned card is not covered";
                pile[k].open = true;
                // The card directly above must move next. It takes whatever lies on it along, so
                // remembering that one id is enough.
                _pendingTurnFor = pile[k + 1].id;
                ++turns;
                return {};
            }
        }
        return "turned card is not on the tableau";
    }

    std::string PlayMove(int from, int to) {
        if (_pendingTurnFor != 0 && _pendingTurnFor != from)
            return "move after a turn does not uncover the turned card";
        _pendingTurnFor = 0;
        if (from < 1 || from > 52) return "move of a non-card";
        // Find the source.
        std::vector<Card>* source = nullptr;
        size_t index = 0;
        bool fromFoundation = false;
        // Before the first draw the last element is a face-down stock card, so being last is not
        // enough: it must be open as well.
        if (!_deck.empty() && _deck.back().id == from && _deck.back().open) {
            source = &_deck;
            index = _deck.size() - 1;
        }
        for (auto& pile : _tableau)
            for (size_t k = 0; k < pile.size(); ++k)
                if (pile[k].id == from) source = &pile, index = k;
        for (auto& pile : _foundation)
            if (!pile.empty() && pile.back().id == from) source = &pile, index = pile.size() - 1, fromFoundation = true;
        if (source == nullptr) return "moved card is not the waste top, a tableau card or a foundation top";
        if (!fromFoundation && !(*source)[index].open) return "moved card is face down";
        // True when other cards lie on the moved one. They go along to a tableau pile, but a
        // foundation takes single cards only.
        bool carries = index + 1 < source->size();

        // Find the destination and check the drop rules.
        std::vector<Card>* target = nullptr;
        bool toFoundation = false;
        int rank = CardRank(from);
        int suit = CardSuit(from);
        if (to <= -105 && to >= -111) {
            target = &_tableau[-105 - to];
            if (!target->empty()) return "tableau base is not empty";
            if (rank != 13) return "only a King goes to an empty tableau pile";
        } else if (to <= -101 && to >= -104) {
            target = &_foundation[-101 - to];
            toFoundation = true;
            if (!target->empty()) return "foundation base is not empty";
            // The foundations are stored by base id, not by suit: the Ace of suit 0 belongs to
            // -102, which is _foundation[1].
            if (rank != 1 || FoundationBase(suit) != to) return "only the Ace of its suit goes to a foundation base";
            if (carries) return "a card carrying others goes to a foundation";
        } else if (to >= 1 && to <= 52) {
            for (auto& pile : _tableau)
                if (!pile.empty() && pile.back().id == to) target = &pile;
            for (auto& pile : _foundation)
                if (!pile.empty() && pile.back().id == to) target = &pile, toFoundation = true;
            if (target == nullptr) return "destination card is not a pile top";
            if (toFoundation) {
                if (carries || CardSuit(to) != suit || rank - CardRank(to) != 1) return "foundation drop rule broken";
            } else {
                // The colours must differ and the target must be one rank higher, such as a red 6
                // going onto a black 7.
                if (CardIsRed(to) == CardIsRed(from) || CardRank(to) - rank != 1) return "tableau drop rule broken";
            }
        } else {
            return "bad destination id";
        }
        // The insert below also depends on this, since a vector cannot insert a range of its own
        // elements.
        if (target == source) return "move onto its own pile";
        target->insert(target->end(), source->begin() + static_cast<long>(index), source->end());
        source->erase(source->begin() + static_cast<long>(index), source->end());
        // Catches a move made without its turn step: the card beneath is then still face down at
        // the top of its pile.
        for (const auto& pile : _tableau)
            if (!pile.empty() && !pile.back().open) return "move leaves a face-down card uncovered";
        return {};
    }

    int _drawCount;
    std::vector<Card> _deck; // stock (face down, front first), then waste (bottom to top)
    std::vector<Card> _tableau[7];
    std::vector<Card> _foundation[4]; // by base -101, -102, -103, -104
    int _pendingTurnFor = 0;
};

} // namespace

ReplayReport ReplaySolution(const Deal& deal, const std::vector<Step>& steps, int drawCount) {
    ReplayReport report;
    Board board(deal, drawCount);
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string error = board.Play(steps[i]);
        if (!error.empty()) {
            report.failedStep = static_cast<int>(i);
            report.error = error;
            break;
        }
    }
    // A negative failedStep means that no step was refused. A turn left without its move is
    // reported at the index one past the last step.
    if (report.failedStep < 0 && board.TurnPending()) {
        report.failedStep = static_cast<int>(steps.size());
        report.error = "solution ends after a turn step";
    }
    report.turns = board.turns;
    report.recycles = board.recycles;
    report.won = report.failedStep < 0 && board.Won();
    return report;
}

} // namespace dealgen
