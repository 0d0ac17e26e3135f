#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/Card.h"

namespace game {

// One object of the position on screen: a card or a pile base. A pile is its base followed by its
// cards bottom to top, linked by childCard (upward) and parentCard (downward). The board view owns a
// graph of these and draws it; the rules and hints read it.
struct CardNode {
    int Id = NULL_CARD;
    int Suit = -1;
    int Rank = -1;
    bool isOppened = false;
    bool isRoot = false;                    // a pile base
    bool isTableu = false;                  // a tableau base
    bool isFoundation = false;              // a foundation base
    bool isDeck = false;                    // the stock or the waste base
    CardNode* parentCard = nullptr;         // the object below
    CardNode* childCard = nullptr;          // the object on top
    CardNode* rootCard = nullptr;           // the pile's base (none on a base)
    CardNode* previousParentCard = nullptr; // the object below before the last move

    bool hasChildCard() const { return childCard != nullptr; }
    bool King() const { return Rank == KING; }
    bool Ace() const { return Rank == ACE; }
    bool isRedSuit() const { return Suit == 0 || Suit == 1; }
    bool isBlackSuit() const { return Suit == 2 || Suit == 3; }
    // The base found by walking down the links; the object itself when nothing lies below it.
    CardNode* getRootCard();
    const CardNode* getRootCard() const;
    // The last object of the chain from this one up.
    CardNode* getChildestCard();
    const CardNode* getChildestCard() const;
};

// The 13 pile bases (stock -100, waste -300, foundations -101..-104, tableau -105..-111) and the card
// objects. Every change re-links at once, so the next query sees the new position.
class Board {
public:
    Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Makes a card object (unattached, not on any pile); an existing object of that id is returned as is.
    CardNode* AddCard(int id, int rank, int suit, bool isOpen);
    CardNode* AddCard(int id, bool isOpen) { return AddCard(id, RankOfId(id), SuitOfId(id), isOpen); }
    // Test and tool helper: puts the card (made when missing) on top of the pile of baseId.
    CardNode* Put(int baseId, int id, bool isOpen = true);

    CardNode* FindCardItem(int id);
    const CardNode* FindCardItem(int id) const;
    bool hasCardById(int id) const { return FindCardItem(id) != nullptr; }

    const std::array<CardNode*, 4>& GetFoundationStacks() const { return _foundationStacks; }
    const std::array<CardNode*, 7>& GetTableuStacks() const { return _tableuStacks; }
    CardNode* GetStockStack() const { return _stockStack; }
    CardNode* GetDeckStack() const { return _containerStack; } // the waste base

    // The pile from its base up; empty for a missing base.
    std::vector<CardNode*> Chain(const CardNode* base) const;
    static CardNode* Top(CardNode* base);
    // The pile base an object lies on (itself for a base).
    static CardNode* PileOf(CardNode* node);
    static const CardNode* PileOf(const CardNode* node);

    // The link change of a move: card leaves the object below it and lies, with everything on it, on
    // top of the pile of onto. False (and nothing changes) for a base as card, or onto anywhere in card's
    // own pile (card would land on its own run).
    bool Attach(CardNode* card, CardNode* onto);
    bool Attach(int id, int ontoId) { return Attach(FindCardItem(id), FindCardItem(ontoId)); }
    void TurnCard(int id, bool isOpen);
    // forward: the stock's top to the top of the waste, face up; backward: the waste's top back onto
    // the stock face down. The moved id, or -1 when the source pile is empty.
    int ShiftDeck(bool forward);
    // forward: the waste back onto the stock face down (its bottom card ends on top of the stock);
    // backward: the reverse.
    void TurnDeck(bool forward);

    // Builds the card objects of the starting cards and stacks them face down on the stock, the first
    // starting card on top.
    void Init(const std::vector<Card>& startingCards);
    // Takes every card off its pile and stacks the ids again as Init does.
    void Reset(const std::vector<int>& originCards);
    // Deals from the stock's top by the 7 x 7 pattern: contract[level][pile] "0" face down, "1" face up.
    void Deal(const std::vector<std::vector<std::string>>& contract);
    static std::vector<std::vector<std::string>> StandardDealContract();
    // Init and the standard deal in one go.
    void DealStandard(const std::vector<Card>& startingCards);

    // Ids of a pile from bottom to top, base excluded.
    std::vector<int> PileIds(int baseId) const;

private:
    CardNode* MakeBase(int id);
    void Detach(CardNode* card);

    std::map<int, std::unique_ptr<CardNode>> _nodes;
    std::array<CardNode*, 4> _foundationStacks{};
    std::array<CardNode*, 7> _tableuStacks{};
    CardNode* _stockStack = nullptr;
    CardNode* _containerStack = nullptr;
};

} // namespace game
