#pragma once

#include <vector>

#include "game/rules/Board.h"
#include "game/rules/Data.h"

namespace game {

// The questions of play. The rules, tap destinations, board queries and hints read the board graph
// (the position on screen decides); the deck operations change the model.
class Logic {
public:
    Logic(Data& data, uint64_t seed = Random::PlatformSeed()) : _data(&data), _utils(seed) {}

    // The board the rules read; without one every query answers as for an empty board.
    void SetBoard(const Board* board) { _board = board; }
    const Board* GetBoard() const { return _board; }
    Utils& GetUtils() { return _utils; }

    static int GetFoundationBaseBySuit(int suit) { return game::GetFoundationBaseBySuit(suit); }

    // Drop rules.
    bool CanAttach(int idFrom, int idTo) const;
    bool CanPutCardToCommunityBase(int idFrom, int idTo) const;
    bool CanPutCardToThronBase(int idFrom, int idTo) const;
    bool CanPutCardToCommunityCards(int idFrom, int idTo) const;
    bool CanPutCardToThronCards(int idFrom, int idTo) const;

    // Tap destinations.
    std::vector<int> FindAllPlaces(int id) const;
    std::vector<int> FindUserPlace(int id);
    bool HasBetterPlace(int id);
    int GetBetterPlace(int id);

    int ShouldOpenDownCard(int id) const;
    bool IsInHand(const CardNode* card) const;

    // Board queries.
    std::vector<const CardNode*> GetLastTableauCards() const;
    bool IsComplete() const;
    bool IsCommunityHasAllOpenCard() const;
    bool IsDeckEmpty() const;
    int DeckRestCardsCount() const;

    // Hints: at most one step.
    std::vector<ContractCommand> GetHint() const;
    std::vector<ContractCommand> GetHints() const { return GetHint(); }
    std::vector<ContractCommand> GetFirstAndLastOpenCommunityCardHints() const { return GetHint(); }
    std::vector<ContractCommand> FindMoveToFoundation(const CardNode* card) const;
    std::vector<ContractCommand> FindMovesStacksToStack(const CardNode* card, bool isStack) const;

    // Model: draw one card (its id, -1 on an empty pile 0) and put the last drawn card back.
    int GetNextDeckCard();
    void UndoShiftDeck();

private:
    const CardNode* Find(int id) const { return _board ? _board->FindCardItem(id) : nullptr; }

    Data* _data;
    Utils _utils;
    const Board* _board = nullptr;
};

} // namespace game
