#pragma once

#include <string>
#include <vector>

#include "game/rules/Data.h"
#include "game/rules/Logic.h"

namespace game {

// A debug record of one card of the model.
struct DebugCardInfo {
    int id = -1;
    bool isOpened = false;
    int rank = -1;
    int suit = -1;
    int zone = -1;      // 0 stock or waste, 1 foundation, 2 tableau
    int zoneIndex = -1; // pile 0: 1 waste, 0 stock; foundations 0-3; tableau 0-6
    int indexInStack = -1;
};

// The rules model of one deal and the facade the game uses. The rules queries read the board graph
// given with SetBoard; the changes act on the model.
class Solitaire {
public:
    Data data;
    Logic logic;
    std::vector<ContractCommand> solutionCommands;

    Solitaire(std::vector<Card> deck, std::vector<ContractCommand> solutionCommands,
              uint64_t seed = Random::PlatformSeed());
    Solitaire(const Solitaire&) = delete;
    Solitaire& operator=(const Solitaire&) = delete;

    void SetBoard(const Board* board) { logic.SetBoard(board); }

    // Queries of the model.
    ConstantContainer GetStackHolderId() const { return data.GetStackHolderId(); }
    std::vector<Card> GetStartingCards() const { return data.GetStartingCards(); }
    std::vector<int> GetStartingCardsId() const { return data.GetStartingCardsId(); }
    const std::vector<ContractCommand>& GetSolution() const { return solutionCommands; }
    int GetParentID(int id);
    bool IsIdInThronOrThronBase(int id);
    bool IsIdInCommunityOrCommunityBase(int id);
    bool GetThronCardMove(int id);
    bool GetCommunityCardMove(int id);
    int DeckTotalCardsCount() const { return data.GetCountElementsInHolder(DECK_INDEX); }
    std::vector<DebugCardInfo> GetAllCards() const;

    // Changes of the model.
    bool Move(int idFrom, int idTo) { return data.Move(idFrom, idTo); }
    void TurnCard(int id) { data.TurnCard(id); }
    int ShiftDeck() { return logic.GetNextDeckCard(); }
    void UndoShiftDeck() { logic.UndoShiftDeck(); }
    void ReverseDeck(bool isOpenCard);
    void SetThronCardMove(int id, bool isMoved);
    void SetCommunityCardMove(int id, bool isMoved);
    void Restart() { data.Restart(); }

    // Rules over the board graph.
    bool CanAttach(int idFrom, int idTo) const { return logic.CanAttach(idFrom, idTo); }
    int ShouldOpenDownCard(int id) const { return logic.ShouldOpenDownCard(id); }
    bool HasBetterPlace(int id) { return logic.HasBetterPlace(id); }
    int GetBetterPlace(int id) { return logic.GetBetterPlace(id); }
    bool IsComplete() const { return logic.IsComplete(); }
    bool IsCommunityHasAllOpenCard() const { return logic.IsCommunityHasAllOpenCard(); }
    bool IsDeckEmpty() const { return logic.IsDeckEmpty(); }
    int DeckRestCardsCount() const { return logic.DeckRestCardsCount(); }
    std::vector<ContractCommand> GetHints() const { return logic.GetHints(); }
};

} // namespace game
