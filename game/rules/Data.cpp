/*
 * Holds the piles of one game and changes them by card id. Nearly every operation first asks
 * IdAnalizator where a card lies, then edits that pile's vector directly. A card's parent is not
 * stored but derived from its place in the vector, so the order of elements is the position
 * itself. The dealt layout is kept apart in fixHolder for restarts and for listing the starting
 * cards.
 */
#include "game/rules/Data.h"

namespace game {

// Pile k of the tableau takes k + 1 cards, so seven piles use 1 + 2 + ... + 7 = 28 and a 52-card
// deck leaves 24 for pile 0. A shorter deck leaves later piles short or empty.
Data::Data(std::vector<Card> deck, uint64_t seed) : utils(seed) {
    size_t next = 0;
    for (int k = 0; k < COMMUNITY_SLOTS_COUNT; ++k) {
        Conteiner& pile = holder[COMMUNITY_MIN_INDEX + k];
        pile.id = COMMUNITY_PIVOTS[k];
        for (int n = 0; n <= k && next < deck.size(); ++n) pile.element.push_back(deck[next++].Copy());
    }
    for (int k = 0; k < THRON_SLOTS_COUNT; ++k) holder[THRON_MIN_INDEX + k].id = THRON_PIVOTS[k];
    holder[DECK_INDEX].id = DECK_PIVOT;
    holder[DECK_INDEX].element.assign(deck.begin() + static_cast<long>(next), deck.end());
    for (int k = COMMUNITY_MIN_INDEX; k <= COMMUNITY_MAX_INDEX; ++k) {
        if (!holder[k].element.empty()) holder[k].element.back().isOpened = true;
    }
    // The snapshot comes last so that it includes the pile ids and the opened top cards.
    fixHolder = holder;
}

// Base ids are matched before cards. The id of pile 0 is not matched, so asking for it finds
// nothing. The card pointer in the result points into the pile's vector and is good only until
// that pile gains or loses cards.
IdResult Data::IdAnalizator(int id) {
    IdResult result;
    for (int index = THRON_MIN_INDEX; index <= THRON_MAX_INDEX; ++index) {
        if (holder[index].id == id) {
            result.id = id;
            result.isFind = result.isBase = result.isInThronBase = true;
            result.conteinerIndex = index;
            return result;
        }
    }
    for (int index = COMMUNITY_MIN_INDEX; index <= COMMUNITY_MAX_INDEX; ++index) {
        if (holder[index].id == id) {
            result.id = id;
            result.isFind = result.isBase = result.isInCommunityBase = true;
            result.conteinerIndex = index;
            return result;
        }
    }
    for (int index = 0; index < CONTAINER_COUNT; ++index) {
        auto& cards = holder[index].element;
        for (size_t e = 0; e < cards.size(); ++e) {
            if (cards[e].id != id) continue;
            result.id = id;
            result.isFind = result.isCard = true;
            result.card = &cards[e];
            result.conteinerIndex = index;
            result.elementIndex = static_cast<int>(e);
            result.isInDeck = index == DECK_INDEX;
            result.isInThron = index >= THRON_MIN_INDEX && index <= THRON_MAX_INDEX;
            result.isInCommunity = index >= COMMUNITY_MIN_INDEX;
            result.isFirst = e == 0;
            result.isLast = e + 1 == cards.size();
            // The bottom card has its pile's id as parent, which lets an undo put it back on an
            // emptied pile.
            result.parentId = e == 0 ? holder[index].id : cards[e - 1].id;
            return result;
        }
    }
    return result;
}

// idTo only selects the pile: the run always lands at its end, even when idTo lies further down.
bool Data::Move(int idFrom, int idTo) {
    if (idFrom == idTo) return false;
    IdResult from = IdAnalizator(idFrom);
    if (!from.isFind || !from.isCard) return false;
    int toIndex = -1;
    if (idTo == DECK_PIVOT) {
        toIndex = DECK_INDEX;
    } else {
        IdResult to = IdAnalizator(idTo);
        if (!to.isFind) return false;
        toIndex = to.conteinerIndex;
    }
    auto& source = holder[from.conteinerIndex].element;
    // The run is copied out first because the erase destroys the originals.
    std::vector<Card> run(source.begin() + from.elementIndex, source.end());
    source.erase(source.begin() + from.elementIndex, source.end());
    auto& target = holder[toIndex].element;
    target.insert(target.end(), run.begin(), run.end());
    return true;
}

// Takes the one card without those on it: front card 5 of [5, 6, 7] gives [6, 7, 5].
bool Data::MoveToEndList(int id) {
    IdResult found = IdAnalizator(id);
    if (!found.isCard) return false;
    auto& cards = holder[found.conteinerIndex].element;
    Card card = cards[found.elementIndex];
    cards.erase(cards.begin() + found.elementIndex);
    cards.push_back(card);
    return true;
}

bool Data::MoveToHomeList(int id) {
    IdResult found = IdAnalizator(id);
    if (!found.isCard) return false;
    auto& cards = holder[found.conteinerIndex].element;
    Card card = cards[found.elementIndex];
    cards.erase(cards.begin() + found.elementIndex);
    cards.insert(cards.begin(), card);
    return true;
}

bool Data::SetOpenCard(int id, bool value) {
    IdResult found = IdAnalizator(id);
    if (!found.isCard) return false;
    found.card->isOpened = value;
    return true;
}

void Data::TurnCard(int id) {
    IdResult found = IdAnalizator(id);
    if (found.isCard) found.card->isOpened = !found.card->isOpened;
}

int Data::GetCountElementsInHolder(int index) const {
    if (index < 0 || index >= CONTAINER_COUNT) return 0;
    return static_cast<int>(holder[index].element.size());
}

// Only the piles go back; utils keeps its generator state, so later random draws do not repeat.
void Data::Restart() {
    holder = fixHolder;
}

// Lists cards in the order the constructor deals them, so a full deck passed back to it fills the
// same piles.
std::vector<Card> Data::GetStartingCards() const {
    std::vector<Card> cards;
    for (int index = COMMUNITY_MIN_INDEX; index <= COMMUNITY_MAX_INDEX; ++index) {
        for (const Card& card : fixHolder[index].element) cards.push_back(card.Copy());
    }
    for (const Card& card : fixHolder[DECK_INDEX].element) cards.push_back(card.Copy());
    return cards;
}

std::vector<int> Data::GetStartingCardsId() const {
    std::vector<int> ids;
    for (const Card& card : GetStartingCards()) ids.push_back(card.id);
    return ids;
}

} // namespace game
