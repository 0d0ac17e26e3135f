#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/CommandBuilder.h"
#include "game/rules/SolutionAsset.h"
#include "game/rules/Solitaire.h"

namespace game {

// A controller stand-in that applies the model commands to a rules model at once and keeps the score.
class ReplayManager : public IManagerBaseCommands {
public:
    explicit ReplayManager(Solitaire& solitaire) : _solitaire(&solitaire) {}
    void Move(int id, int destId) override { _solitaire->Move(id, destId); }
    void TurnCard(int id) override { _solitaire->TurnCard(id); }
    void ShiftDeck() override { _solitaire->ShiftDeck(); }
    void UndoShiftDeck() override { _solitaire->UndoShiftDeck(); }
    void ReverseDeck(bool back) override { _solitaire->ReverseDeck(back); }
    void Score(int delta) override { score += delta; }
    void SetThronCardMove(int id, bool moved) override { _solitaire->SetThronCardMove(id, moved); }
    void SetCommunityCardMove(int id, bool moved) override { _solitaire->SetCommunityCardMove(id, moved); }

    int score = 0;

private:
    Solitaire* _solitaire;
};

// A board stand-in that applies the view commands to a board graph at once (no flights).
class ReplayViewer : public IViewBaseCommands {
public:
    explicit ReplayViewer(Board& board) : _board(&board) {}
    void Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
              const std::array<int, 7>& tableau_stack_holder, const std::vector<Card>& startingCards,
              const std::vector<std::vector<std::string>>& dealContract) override;
    void Restart(const std::vector<int>& list, std::function<void()> callback) override;
    void MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) override;
    void TurnCard(int id, bool isOpen) override { _board->TurnCard(id, isOpen); }
    void ShakeCard(int) override {}
    void BlinkCard(int) override {}
    void UnblinkAll() override {}
    int ShiftDeck(bool forward) override { return _board->ShiftDeck(forward); }
    void TurnDeck(bool forward) override { _board->TurnDeck(forward); }

private:
    Board* _board;
    std::vector<std::vector<std::string>> _contract;
};

struct ReplayResult {
    bool won = false;
    std::string error; // the first fault: a parse error, an illegal step, or no win at the end
    int steps = 0;     // steps run before the fault (all of them when sound)
    int moves = 0;
    int turns = 0;
    int draws = 0; // draw steps (codes 3, 4, 5)
    int recycles = 0;
    int score = 0; // points the replay earned (none expected)
};

// Deals the deck on a rules model and a board graph and replays the solution through the model and
// view commands of the command builder, checking every step against the game's rules and the step
// convention of the solution strings: moves only of face-up cards onto pile tops the drop rules
// accept (waste and foundation cards from the top only), each turn directly before the move of the
// card lying on the turned card, draw-one codes 3 only, draw-three codes 5/4/3 by the cards left, a
// recycle only on an empty stock. Model and board must agree after every step, no pile may show a
// face-down top, the solution must hold exactly 21 turns and end with every card on the foundations.
ReplayResult ReplaySolution(std::string_view deck, std::string_view solution, bool isOneCard);
inline ReplayResult ReplaySolution(const DealPair& pair, bool isOneCard) {
    return ReplaySolution(pair[0], pair[1], isOneCard);
}

} // namespace game
