#pragma once

#include <array>
#include <vector>

#include "game/rules/Card.h"
#include "game/rules/Random.h"

namespace game {

// One Klondike position as twelve piles, with the position as dealt. Pile 0 keeps stock and waste
// together: the face-down stock first (front card drawn next), then the waste in draw order.
class Data {
public:
    static constexpr int NULL_CARD = game::NULL_CARD;

    std::array<Conteiner, CONTAINER_COUNT> holder;
    std::array<Conteiner, CONTAINER_COUNT> fixHolder;
    Utils utils;

    Data() = default;
    // Deals the 52 cards in deal order (tableau piles 1 to 7 bottom to top, then the stock).
    explicit Data(std::vector<Card> deck, uint64_t seed = Random::PlatformSeed());

    IdResult IdAnalizator(int id);
    // Moves the card with everything on it onto the pile of idTo; applies no rule. -100 names pile 0,
    // so the undo of a move of the sole card of pile 0 puts it back there.
    bool Move(int idFrom, int idTo);
    bool MoveToEndList(int id);
    bool MoveToHomeList(int id);
    bool SetOpenCard(int id, bool value);
    void TurnCard(int id);
    int GetCountElementsInHolder(int index) const;
    void Restart();
    ConstantContainer GetStackHolderId() const { return {}; }
    std::vector<Card> GetStartingCards() const;
    std::vector<int> GetStartingCardsId() const;
};

} // namespace game
