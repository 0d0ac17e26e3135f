/*
 * Joins the model and the play logic of one game and answers questions about cards by id. Each
 * call looks the card up afresh in data, so no card pointer outlives a change to the piles. The
 * flag setters ignore ids that do not name a card.
 */
#include "game/rules/Solitaire.h"

namespace game {

// Logic keeps a pointer to this object's data, so a memberwise copy would still refer to the
// source. The altered seed gives logic a sequence of its own that is still reproducible.
Solitaire::Solitaire(std::vector<Card> deck, std::vector<ContractCommand> solution, uint64_t seed)
    : data(std::move(deck), seed), logic(data, seed ^ 0x9e3779b97f4a7c15ULL), solutionCommands(std::move(solution)) {}

int Solitaire::GetParentID(int id) {
    return data.IdAnalizator(id).parentId;
}

bool Solitaire::IsIdInThronOrThronBase(int id) {
    IdResult found = data.IdAnalizator(id);
    return found.isInThronBase || found.isInThron;
}

bool Solitaire::IsIdInCommunityOrCommunityBase(int id) {
    IdResult found = data.IdAnalizator(id);
    return found.isInCommunityBase || found.isInCommunity;
}

bool Solitaire::GetThronCardMove(int id) {
    IdResult found = data.IdAnalizator(id);
    return found.isCard && found.card->isMovedToThron;
}

bool Solitaire::GetCommunityCardMove(int id) {
    IdResult found = data.IdAnalizator(id);
    return found.isCard && found.card->isMovedToCommunity;
}

// Only the facing changes. The waste is already in draw order, so closing every card makes it a
// stock that draws in the same order again.
void Solitaire::ReverseDeck(bool isOpenCard) {
    for (Card& card : data.holder[DECK_INDEX].element) card.isOpened = isOpenCard;
}

void Solitaire::SetThronCardMove(int id, bool isMoved) {
    IdResult found = data.IdAnalizator(id);
    if (found.isCard) found.card->isMovedToThron = isMoved;
}

void Solitaire::SetCommunityCardMove(int id, bool isMoved) {
    IdResult found = data.IdAnalizator(id);
    if (found.isCard) found.card->isMovedToCommunity = isMoved;
}

std::vector<DebugCardInfo> Solitaire::GetAllCards() const {
    std::vector<DebugCardInfo> cards;
    for (int index = 0; index < CONTAINER_COUNT; ++index) {
        const auto& pile = data.holder[index].element;
        int runStart = 0;
        for (size_t e = 0; e < pile.size(); ++e) {
            const Card& card = pile[e];
            DebugCardInfo info{card.id, card.isOpened, card.rank, card.suit};
            if (index == DECK_INDEX) {
                // Stock and waste share this pile, so the index restarts where the facing changes:
                // closed, closed, open, open gives 0, 1, 0, 1.
                if (e > 0 && pile[e - 1].isOpened != card.isOpened) runStart = static_cast<int>(e);
                info.zone = 0;
                info.zoneIndex = card.isOpened ? 1 : 0;
                info.indexInStack = static_cast<int>(e) - runStart;
            } else if (index <= THRON_MAX_INDEX) {
                info.zone = 1;
                info.zoneIndex = index - 1;
                info.indexInStack = static_cast<int>(e);
            } else {
                info.zone = 2;
                // Piles 5 to 11 become tableau indexes 0 to 6.
                info.zoneIndex = index - 5;
                info.indexInStack = static_cast<int>(e);
            }
            cards.push_back(info);
        }
    }
    return cards;
}

} // namespace game
