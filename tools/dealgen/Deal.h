#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dealgen {

// Card ids follow the game: id = rank + 13 * suit, rank 1 (Ace) to 13 (King), suit 0 Diamonds,
// 1 Hearts, 2 Clubs, 3 Spades; suits 0 and 1 are red.
inline constexpr int CardRank(int id) {
    return (id - 1) % 13 + 1;
}
inline constexpr int CardSuit(int id) {
    return (id - 1) / 13;
}
inline constexpr bool CardIsRed(int id) {
    return CardSuit(id) <= 1;
}
inline constexpr int CardId(int rank, int suit) {
    return rank + 13 * suit;
}

// Base ids of the empty piles.
inline constexpr int kStockBase = -100;
inline constexpr int TableauBase(int pile) {
    return -105 - pile;
} // pile 0..6
// The foundation base that accepts a suit: -102 Diamonds, -101 Hearts, -103 Clubs, -104 Spades.
inline constexpr int FoundationBase(int suit) {
    constexpr int bases[4] = {-102, -101, -103, -104};
    return bases[suit];
}

inline constexpr int kTableauCards = 28;
inline constexpr int kStockCards = 24;

// A deal: the 52 card ids in deal order (28 tableau cards pile by pile, bottom first, then the
// stock in draw order).
struct Deal {
    std::array<int, 52> ids{};
    // Face state as written in a deck string; only used to reproduce decks given from outside.
    std::array<bool, 52> open{};

    bool operator==(const Deal&) const = default;
};

// The deck string: 52 "id:rank:suit:open" entries joined by '*'. Written decks mark exactly the
// seven pile tops open.
std::string WriteDeckString(const Deal& deal);

// Parses a deck string; nullopt unless it holds the 52 distinct cards with ids agreeing with
// rank and suit.
std::optional<Deal> ParseDeckString(std::string_view text);

// The deal with only the pile tops marked open (how written decks mark them).
Deal WithStandardFaces(Deal deal);

} // namespace dealgen
