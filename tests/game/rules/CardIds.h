#pragma once

#include "game/rules/Card.h"

namespace game::testids {

// Card ids by name: rank + 13 x suit (0 Diamonds, 1 Hearts, 2 Clubs, 3 Spades).
constexpr int D(int rank) {
    return CardId(rank, 0);
}
constexpr int H(int rank) {
    return CardId(rank, 1);
}
constexpr int C(int rank) {
    return CardId(rank, 2);
}
constexpr int S(int rank) {
    return CardId(rank, 3);
}

constexpr int kStock = -100, kWaste = -300;
constexpr int kHearts = -101, kDiamonds = -102, kClubs = -103, kSpades = -104;
constexpr int T1 = -105, T2 = -106, T3 = -107, T4 = -108, T5 = -109, T6 = -110, T7 = -111;

} // namespace game::testids
