#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

// Ids shared by the model, the board graph and the deal strings. A card is rank + 13 x suit; every
// pile has a base id of -100 minus its index; the waste base exists on the board only.
inline constexpr int NULL_CARD = -1;
inline constexpr int DECK_PIVOT = -100;
inline constexpr std::array<int, 4> THRON_PIVOTS = {-101, -102, -103, -104};
inline constexpr std::array<int, 7> COMMUNITY_PIVOTS = {-105, -106, -107, -108, -109, -110, -111};
inline constexpr int WASTE_PIVOT = -300;

inline constexpr int DECK_INDEX = 0;
inline constexpr int THRON_MIN_INDEX = 1;
inline constexpr int THRON_MAX_INDEX = 4;
inline constexpr int THRON_SLOTS_COUNT = 4;
inline constexpr int COMMUNITY_MIN_INDEX = 5;
inline constexpr int COMMUNITY_MAX_INDEX = 11;
inline constexpr int COMMUNITY_SLOTS_COUNT = 7;
inline constexpr int CONTAINER_COUNT = 12;

inline constexpr int RED_SUIT_RANGE = 1;
inline constexpr int ACE = 1;
inline constexpr int KING = 13;

// Suits: 0 Diamonds, 1 Hearts, 2 Clubs, 3 Spades.
inline constexpr int CardId(int rank, int suit) {
    return rank + 13 * suit;
}
inline constexpr bool IsCardId(int id) {
    return id >= 1 && id <= 52;
}
inline constexpr int RankOfId(int id) {
    return id - 13 * ((id - 1) / 13);
}
inline constexpr int SuitOfId(int id) {
    return (id - 1) / 13;
}

inline constexpr bool IsFoundationBase(int id) {
    return id <= -101 && id >= -104;
}
inline constexpr bool IsTableauBase(int id) {
    return id <= -105 && id >= -111;
}

// The suit a foundation base accepts (-101 Hearts, -102 Diamonds, -103 Clubs, -104 Spades), -1 for any
// other id.
int SuitOfFoundationBase(int baseId);
// The foundation base of a suit; -101 for a value that is no suit.
int GetFoundationBaseBySuit(int suit);

class Card {
public:
    int id = -1;
    int rank = -1;
    int suit = -1;
    bool isOpened = false;
    bool isMovedToCommunity = false; // already paid for landing on the tableau
    bool isMovedToThron = false;     // already paid for landing on a foundation

    Card() = default;
    Card(int id, int rank, int suit) : id(id), rank(rank), suit(suit) {}
    Card(int id, int rank, int suit, bool isOpened) : id(id), rank(rank), suit(suit), isOpened(isOpened) {}
    Card(int id, int rank, int suit, bool isOpened, bool isMovedToCommunity, bool isMovedToThron)
        : id(id),
          rank(rank),
          suit(suit),
          isOpened(isOpened),
          isMovedToCommunity(isMovedToCommunity),
          isMovedToThron(isMovedToThron) {}

    bool IsPayedForCommunity() const { return isMovedToCommunity; }
    void IsPayedForCommunity(bool value) { isMovedToCommunity = value; }
    bool IsPayedForThron() const { return isMovedToThron; }
    void IsPayedForThron(bool value) { isMovedToThron = value; }
    bool IsRed() const { return suit <= RED_SUIT_RANGE; }
    bool IsAce() const { return rank == ACE; }
    bool IsKing() const { return rank == KING; }

    Card Copy() const { return *this; }
    // Overwrites identity and face; the points flags stay.
    void SetCard(int newId, int newRank, int newSuit, bool newIsOpened);
    std::string ToString() const;

    bool operator==(const Card&) const = default;
};

// One pile of the model, bottom card first.
class Conteiner {
public:
    int id = 0;
    std::vector<Card> element;

    Conteiner() = default;
    Conteiner(int id, std::vector<Card> element) : id(id), element(std::move(element)) {}
    Conteiner Copy() const { return *this; }
};

// The ids the board is built with.
class ConstantContainer {
public:
    int NULL_CARD() const { return nullCard; }
    int DECK_STACK_HOLDER() const { return deckStackHolder; }
    const std::array<int, 4>& FOUNDATION_STACK_HOLDER() const { return foundationStackHolder; }
    const std::array<int, 7>& TABLEAU_STACK_HOLDER() const { return tableauStackHolder; }

private:
    int nullCard = game::NULL_CARD;
    int deckStackHolder = DECK_PIVOT;
    std::array<int, 4> foundationStackHolder = THRON_PIVOTS;
    std::array<int, 7> tableauStackHolder = COMMUNITY_PIVOTS;
};

// One solution or hint step. The action is kept as written, so codes outside the enum survive a
// parse and are skipped by the replay.
class ContractCommand {
public:
    enum class State : int32_t {
        Nothing = 0,
        Move = 1,
        TurnCard = 2,
        ShiftDeckOnece = 3,
        ShiftDeckTwice = 4,
        ShiftDeckThird = 5,
        ReverseDeck = 6,
    };

    State action = State::Nothing;
    int idFrom = NULL_CARD;
    int idTo = NULL_CARD;

    ContractCommand() = default;
    explicit ContractCommand(State state) : action(state) {}
    ContractCommand(State state, int idFrom) : action(state), idFrom(idFrom) {}
    ContractCommand(State state, int idFrom, int idTo) : action(state), idFrom(idFrom), idTo(idTo) {}
    ContractCommand Copy() const { return *this; }

    bool operator==(const ContractCommand&) const = default;
};

// Where an id lies in the model.
struct IdResult {
    int id = -1;
    bool isFind = false;
    bool isBase = false;
    bool isInThronBase = false;
    bool isInCommunityBase = false;
    bool isCard = false;
    bool isInDeck = false;
    bool isInThron = false;
    bool isInCommunity = false;
    Card* card = nullptr; // the card in the model, none until found
    int conteinerIndex = -1;
    int elementIndex = -1;
    bool isFirst = false;
    bool isLast = false;
    int parentId = -1;
};

} // namespace game
