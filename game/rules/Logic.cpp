/*
 * Decides which moves are legal, where a tapped card can go and what to hint, by comparing ranks,
 * suits and links of board nodes. The hint search tries two finders, one for foundations and one
 * for the tableau, in a fixed order of preference and stops at the first step found. Drawing and
 * its undo work differently: they rotate pile 0 of the model and leave the board graph alone.
 */
#include "game/rules/Logic.h"

namespace game {

namespace {

bool DifferentColour(const CardNode* a, const CardNode* b) {
    return a->isRedSuit() != b->isRedSuit();
}

ContractCommand MoveStep(const CardNode* card, const CardNode* target) {
    return ContractCommand(ContractCommand::State::Move, card->Id, target->Id);
}

} // namespace

// The king may carry a run, since only the target is required to be bare.
bool Logic::CanPutCardToCommunityBase(int idFrom, int idTo) const {
    const CardNode* card = Find(idFrom);
    const CardNode* target = Find(idTo);
    if (!card || !target) return false;
    return IsTableauBase(target->Id) && !target->hasChildCard() && card->King();
}

bool Logic::CanPutCardToThronBase(int idFrom, int idTo) const {
    const CardNode* card = Find(idFrom);
    const CardNode* target = Find(idTo);
    if (!card || !target) return false;
    return !target->hasChildCard() && SuitOfFoundationBase(target->Id) == card->Suit && card->Ace();
}

// On a tableau pile the colours must differ and the card be one rank lower: 6 on 7 gives 7 - 6 = 1
// and fits, while 7 on 6 gives -1.
bool Logic::CanPutCardToCommunityCards(int idFrom, int idTo) const {
    const CardNode* card = Find(idFrom);
    const CardNode* target = Find(idTo);
    if (!card || !target) return false;
    const CardNode* base = target->getRootCard();
    bool suitFits = base->isFoundation ? card->Suit == target->Suit : DifferentColour(card, target);
    return suitFits && target->Rank - card->Rank == 1;
}

// The card must be bare because a foundation takes one card at a time; here the rank rises, so 5
// goes on 4.
bool Logic::CanPutCardToThronCards(int idFrom, int idTo) const {
    const CardNode* card = Find(idFrom);
    const CardNode* target = Find(idTo);
    if (!card || !target) return false;
    return target->getRootCard()->isFoundation && !card->hasChildCard() && card->Suit == target->Suit &&
           card->Rank - target->Rank == 1;
}

bool Logic::CanAttach(int idFrom, int idTo) const {
    return CanPutCardToCommunityBase(idFrom, idTo) || CanPutCardToThronBase(idFrom, idTo) ||
           CanPutCardToCommunityCards(idFrom, idTo) || CanPutCardToThronCards(idFrom, idTo);
}

// Destinations are ranked, not pooled: an ace gets only its foundation base, a foundation match
// hides tableau places, a king gets the first empty tableau base, and other cards get every
// fitting tableau top.
std::vector<int> Logic::FindAllPlaces(int id) const {
    std::vector<int> places;
    const CardNode* card = Find(id);
    if (!card || card->isRoot || card->isDeck) return places;
    if (card->Ace()) {
        const CardNode* pile = Board::PileOf(card);
        // An ace already on a foundation has nowhere better to go.
        if (pile && IsFoundationBase(pile->Id)) return places;
        places.push_back(GetFoundationBaseBySuit(card->Suit));
        return places;
    }
    for (CardNode* foundation : _board->GetFoundationStacks()) {
        const CardNode* top = Board::Top(foundation);
        if (card->Rank - top->Rank == 1 && card->Suit == top->Suit && !card->hasChildCard()) places.push_back(top->Id);
    }
    // Returning here keeps the random pick in GetBetterPlace from choosing a tableau pile over a
    // foundation.
    if (!places.empty()) return places;
    if (card->King()) {
        for (CardNode* base : _board->GetTableuStacks()) {
            if (!base->hasChildCard()) {
                places.push_back(base->Id);
                break;
            }
        }
        return places;
    }
    for (CardNode* base : _board->GetTableuStacks()) {
        const CardNode* top = Board::Top(base);
        if (!top->isRoot && top->Rank - card->Rank == 1 && DifferentColour(top, card)) places.push_back(top->Id);
    }
    return places;
}

// With two or more places the shuffle advances the generator, so even a HasBetterPlace call
// affects what GetBetterPlace picks later under a fixed seed.
std::vector<int> Logic::FindUserPlace(int id) {
    std::vector<int> places = FindAllPlaces(id);
    return _utils.ShuffleList(places);
}

bool Logic::HasBetterPlace(int id) {
    return !FindUserPlace(id).empty();
}

int Logic::GetBetterPlace(int id) {
    std::vector<int> places = FindUserPlace(id);
    if (places.empty()) return NULL_CARD;
    return _utils.RandomElement(places);
}

// Gives the card directly beneath, whichever way it faces; a card lying on a pile base gives
// NULL_CARD.
int Logic::ShouldOpenDownCard(int id) const {
    const CardNode* card = Find(id);
    if (card && card->parentCard && !card->parentCard->isRoot) return card->parentCard->Id;
    return NULL_CARD;
}

bool Logic::IsInHand(const CardNode* card) const {
    if (!card || !_board) return false;
    return card->rootCard && (card->rootCard == _board->GetStockStack() || card->rootCard == _board->GetDeckStack());
}

// One entry per pile: an empty pile contributes its base node, so callers test isRoot.
std::vector<const CardNode*> Logic::GetLastTableauCards() const {
    std::vector<const CardNode*> tops;
    if (!_board) return tops;
    for (CardNode* base : _board->GetTableuStacks()) tops.push_back(Board::Top(base));
    return tops;
}

bool Logic::IsComplete() const {
    if (!_board) return false;
    int kings = 0;
    for (CardNode* foundation : _board->GetFoundationStacks()) {
        if (Board::Top(foundation)->Rank == KING) ++kings;
    }
    return kings > 3;
}

// Open tableau cards are not enough; stock and waste must be empty too.
bool Logic::IsCommunityHasAllOpenCard() const {
    if (!_board) return false;
    for (CardNode* base : _board->GetTableuStacks()) {
        for (const CardNode* node = base->childCard; node; node = node->childCard) {
            if (!node->isOppened) return false;
        }
    }
    return !_board->GetDeckStack()->hasChildCard() && !_board->GetStockStack()->hasChildCard();
}

bool Logic::IsDeckEmpty() const {
    return !_board || !_board->GetStockStack()->hasChildCard();
}

int Logic::DeckRestCardsCount() const {
    if (!_board) return 0;
    // The chain includes the base node, so an empty stock gives 1 - 1 = 0.
    return static_cast<int>(_board->Chain(_board->GetStockStack()).size()) - 1;
}

std::vector<ContractCommand> Logic::FindMoveToFoundation(const CardNode* card) const {
    if (!_board || !card || card->isRoot) return {};
    if (card->Ace()) {
        return {ContractCommand(ContractCommand::State::Move, card->Id, GetFoundationBaseBySuit(card->Suit))};
    }
    for (CardNode* foundation : _board->GetFoundationStacks()) {
        const CardNode* top = Board::Top(foundation);
        // Cards in stock or waste pass even with others on them, because GetHint also asks about
        // buried cards to see whether drawing is worthwhile.
        if (card->Rank - top->Rank == 1 && card->Suit == top->Suit && (!card->hasChildCard() || IsInHand(card))) {
            return {MoveStep(card, top)};
        }
    }
    return {};
}

std::vector<ContractCommand> Logic::FindMovesStacksToStack(const CardNode* card, bool isStack) const {
    if (!_board || !card || card->isRoot) return {};
    // A face-down tableau card cannot move, but a face-down stock card is still considered for the
    // draw hint.
    if (!card->isOppened && !IsInHand(card)) return {};
    const CardNode* cardPile = Board::PileOf(card);
    for (const CardNode* top : GetLastTableauCards()) {
        if (Board::PileOf(top) == cardPile) continue;
        if (top->isRoot && card->King()) {
            const CardNode* below = card->parentCard;
            // Moving a king from the bottom of one pile to another empty pile gains nothing. The
            // first waste card also has a base as parent, hence the test for the hand.
            bool bottomOfTableau = below && below->isRoot && !IsInHand(card);
            if (bottomOfTableau) continue;
            return {MoveStep(card, top)};
        }
        if (top->Rank - card->Rank == 1 && DifferentColour(top, card)) {
            const CardNode* below = card->parentCard;
            // Skips a sideways move: a black 7 on an open red 8 gains nothing from the other red
            // 8.
            if (isStack && below && below->isRedSuit() == top->isRedSuit() && below->Rank == top->Rank &&
                below->isOppened) {
                continue;
            }
            if (top == card->previousParentCard) continue;
            return {MoveStep(card, top)};
        }
    }
    return {};
}

// Order of preference: waste top to a foundation, tableau tops that uncover a face-down card,
// other tops to a foundation, runs within the tableau, waste top to the tableau, and last a draw.
std::vector<ContractCommand> Logic::GetHint() const {
    if (!_board) return {};
    const std::vector<CardNode*> waste = _board->Chain(_board->GetDeckStack());
    const std::vector<CardNode*> stock = _board->Chain(_board->GetStockStack());
    // With an empty waste this is the base node, which both finders reject.
    const CardNode* hand = waste.back();
    const std::vector<const CardNode*> tops = GetLastTableauCards();

    if (auto step = FindMoveToFoundation(hand); !step.empty()) return step;

    for (const CardNode* top : tops) {
        const CardNode* below = top->parentCard;
        if (top->isRoot || !below || below->isRoot || below->isOppened) continue;
        if (auto step = FindMoveToFoundation(top); !step.empty()) return step;
        if (auto step = FindMovesStacksToStack(top, false); !step.empty()) return step;
    }

    for (const CardNode* top : tops) {
        if (auto step = FindMoveToFoundation(top); !step.empty()) return step;
    }

    for (CardNode* base : _board->GetTableuStacks()) {
        // The chain runs from the base upward, so the longest open run of a pile is tried first.
        for (const CardNode* node : _board->Chain(base)) {
            if (auto step = FindMovesStacksToStack(node, true); !step.empty()) return step;
        }
    }

    if (auto step = FindMovesStacksToStack(hand, false); !step.empty()) return step;

    // Index 0 is the base, so index 1 is the first card: of the stock, or of the waste when the
    // stock has run out.
    const CardNode* blink = stock.size() > 1 ? stock[1] : waste.size() >= 2 ? waste[1] : nullptr;
    std::vector<const CardNode*> deck(waste.begin(), waste.end());
    deck.insert(deck.end(), stock.begin(), stock.end());
    for (auto it = deck.rbegin(); it != deck.rend(); ++it) {
        // A draw is suggested only if some stock or waste card could be played now; otherwise the
        // result stays empty, meaning no hint.
        bool playable = !FindMoveToFoundation(*it).empty() || !FindMovesStacksToStack(*it, false).empty();
        if (playable && blink) {
            return {ContractCommand(ContractCommand::State::ShiftDeckOnece, blink->Id, blink->Id)};
        }
    }
    return {};
}

// Rotates the front card to the back and opens it: ids [5, 6, 3] with 3 already drawn become [6,
// 3, 5], and 5 is returned. A single card is already at the back and is just opened.
int Logic::GetNextDeckCard() {
    auto& pile = _data->holder[DECK_INDEX].element;
    if (pile.empty()) return NULL_CARD;
    int id = pile.front().id;
    if (pile.size() > 1) _data->MoveToEndList(id);
    pile.back().isOpened = true;
    return id;
}

void Logic::UndoShiftDeck() {
    auto& pile = _data->holder[DECK_INDEX].element;
    if (pile.empty()) return;
    // Closed before it is moved, because afterwards back() is a different card.
    pile.back().isOpened = false;
    _data->MoveToHomeList(pile.back().id);
}

} // namespace game
