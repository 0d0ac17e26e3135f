/*
 * Maps foundation bases to suits and back, and overwrites or prints a single card.
 */
#include "game/rules/Card.h"

namespace game {

int SuitOfFoundationBase(int baseId) {
    switch (baseId) {
    case -101:
        return 1;
    case -102:
        return 0;
    case -103:
        return 2;
    case -104:
        return 3;
    default:
        return -1;
    }
}

// The red pair is crossed, suit 0 to -102 and suit 1 to -101, so the base can't be computed from
// the suit. This table and the one in SuitOfFoundationBase must change together, or a suit would
// no longer map back to itself.
int GetFoundationBaseBySuit(int suit) {
    switch (suit) {
    case 0:
        return -102;
    case 1:
        return -101;
    case 2:
        return -103;
    case 3:
        return -104;
    default:
        return -101;
    }
}

void Card::SetCard(int newId, int newRank, int newSuit, bool newIsOpened) {
    id = newId;
    rank = newRank;
    suit = newSuit;
    isOpened = newIsOpened;
}

std::string Card::ToString() const {
    auto b = [](bool v) { return v ? std::string("True") : std::string("False"); };
    return "[Card: Id=" + std::to_string(id) + ", Rank=" + std::to_string(rank) + ", Suit=" + std::to_string(suit) +
           ", IsOpened=" + b(isOpened) + ", IsRed=" + b(IsRed()) + ", IsAce=" + b(IsAce()) + ", IsKing=" + b(IsKing()) +
           "]";
}

} // namespace game
