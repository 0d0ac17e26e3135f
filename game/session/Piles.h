#pragma once

// The typed seam between the board view and the rules' pile ids: which pile a base id names, and
// the suits of the cards, as enumerations instead of bare numbers.

#include <array>
#include <optional>

#include "game/rules/Card.h"

namespace session {

enum class PileKind {
    Stock,
    Waste,
    Foundation,
    Tableau
};

enum class Suit {
    Diamonds = 0,
    Hearts = 1,
    Clubs = 2,
    Spades = 3
};

inline constexpr Suit SuitOfCard(int cardId) {
    return static_cast<Suit>(game::SuitOfId(cardId));
}
inline constexpr bool IsRed(Suit suit) {
    return suit == Suit::Diamonds || suit == Suit::Hearts;
}

// One of the 13 piles: the stock, the waste, foundation 0-3 or tableau pile 0-6.
struct PileRef {
    PileKind kind = PileKind::Stock;
    int index = 0;

    constexpr int BaseId() const {
        switch (kind) {
        case PileKind::Stock:
            return game::DECK_PIVOT;
        case PileKind::Waste:
            return game::WASTE_PIVOT;
        case PileKind::Foundation:
            return game::THRON_PIVOTS[index];
        case PileKind::Tableau:
            return game::COMMUNITY_PIVOTS[index];
        }
        return game::NULL_CARD;
    }
    static constexpr std::optional<PileRef> FromBaseId(int id) {
        if (id == game::DECK_PIVOT) return PileRef{PileKind::Stock, 0};
        if (id == game::WASTE_PIVOT) return PileRef{PileKind::Waste, 0};
        if (game::IsFoundationBase(id)) return PileRef{PileKind::Foundation, -101 - id};
        if (game::IsTableauBase(id)) return PileRef{PileKind::Tableau, -105 - id};
        return std::nullopt;
    }
    constexpr bool IsPlayPile() const { return kind == PileKind::Foundation || kind == PileKind::Tableau; }
    constexpr bool operator==(const PileRef&) const = default;
};

// Every pile, in the fixed search order of drop targets (foundations, then tableau) after stock
// and waste.
inline constexpr std::array<PileRef, 13> kAllPiles = {
    PileRef{PileKind::Stock, 0},      PileRef{PileKind::Waste, 0},      PileRef{PileKind::Foundation, 0},
    PileRef{PileKind::Foundation, 1}, PileRef{PileKind::Foundation, 2}, PileRef{PileKind::Foundation, 3},
    PileRef{PileKind::Tableau, 0},    PileRef{PileKind::Tableau, 1},    PileRef{PileKind::Tableau, 2},
    PileRef{PileKind::Tableau, 3},    PileRef{PileKind::Tableau, 4},    PileRef{PileKind::Tableau, 5},
    PileRef{PileKind::Tableau, 6}};

} // namespace session
