/*
 * Keeps a solitaire position as linked cards and changes it by re-linking them. The node map owns
 * the objects; the pile arrays and the links are plain pointers into it, and they stay good
 * because nothing here erases a node. Dealing, drawing, turning the stock over and resetting all
 * place cards through Attach, which keeps the links in step, and set the face separately. Init has
 * to fill the stock before Deal can draw from it.
 */
#include "game/rules/Board.h"

namespace game {

CardNode* CardNode::getRootCard() {
    CardNode* node = this;
    while (node->parentCard) node = node->parentCard;
    return node;
}

const CardNode* CardNode::getRootCard() const {
    return const_cast<CardNode*>(this)->getRootCard();
}

CardNode* CardNode::getChildestCard() {
    CardNode* node = this;
    while (node->childCard) node = node->childCard;
    return node;
}

const CardNode* CardNode::getChildestCard() const {
    return const_cast<CardNode*>(this)->getChildestCard();
}

// The foundation array follows base ids, not suits: slot 0 is -101, which takes suit 1, and slot 1
// is -102, which takes suit 0.
Board::Board() {
    _stockStack = MakeBase(DECK_PIVOT);
    _stockStack->isDeck = true;
    _containerStack = MakeBase(WASTE_PIVOT);
    _containerStack->isDeck = true;
    for (size_t k = 0; k < THRON_PIVOTS.size(); ++k) {
        _foundationStacks[k] = MakeBase(THRON_PIVOTS[k]);
        _foundationStacks[k]->isFoundation = true;
    }
    for (size_t k = 0; k < COMMUNITY_PIVOTS.size(); ++k) {
        _tableuStacks[k] = MakeBase(COMMUNITY_PIVOTS[k]);
        _tableuStacks[k]->isTableu = true;
    }
}

CardNode* Board::MakeBase(int id) {
    auto node = std::make_unique<CardNode>();
    node->Id = id;
    node->isRoot = true;
    CardNode* raw = node.get();
    _nodes[id] = std::move(node);
    return raw;
}

// For a known id the rank, suit and isOpen arguments are ignored, which is why Init and Put set
// the face again after the call.
CardNode* Board::AddCard(int id, int rank, int suit, bool isOpen) {
    if (CardNode* existing = FindCardItem(id)) return existing;
    auto node = std::make_unique<CardNode>();
    node->Id = id;
    node->Rank = rank;
    node->Suit = suit;
    node->isOppened = isOpen;
    CardNode* raw = node.get();
    _nodes[id] = std::move(node);
    return raw;
}

CardNode* Board::Put(int baseId, int id, bool isOpen) {
    CardNode* base = FindCardItem(baseId);
    if (!base || !base->isRoot) return nullptr;
    CardNode* card = AddCard(id, isOpen);
    card->isOppened = isOpen;
    Attach(card, base);
    return card;
}

CardNode* Board::FindCardItem(int id) {
    auto it = _nodes.find(id);
    return it == _nodes.end() ? nullptr : it->second.get();
}

const CardNode* Board::FindCardItem(int id) const {
    auto it = _nodes.find(id);
    return it == _nodes.end() ? nullptr : it->second.get();
}

std::vector<CardNode*> Board::Chain(const CardNode* base) const {
    std::vector<CardNode*> chain;
    for (CardNode* node = const_cast<CardNode*>(base); node; node = node->childCard) chain.push_back(node);
    return chain;
}

CardNode* Board::Top(CardNode* base) {
    return base ? base->getChildestCard() : nullptr;
}

// Reads the stored rootCard instead of walking, so an unattached card gives null where getRootCard
// would give the card itself.
CardNode* Board::PileOf(CardNode* node) {
    if (!node) return nullptr;
    return node->isRoot ? node : node->rootCard;
}

const CardNode* Board::PileOf(const CardNode* node) {
    return PileOf(const_cast<CardNode*>(node));
}

// Cuts only the link below card. The run on top stays joined to it, and rootCard is stale until
// Attach rewrites it.
void Board::Detach(CardNode* card) {
    if (card->parentCard) card->parentCard->childCard = nullptr;
    card->parentCard = nullptr;
}

bool Board::Attach(CardNode* card, CardNode* onto) {
    if (!card || !onto || card->isRoot) return false;
    // Cards always go on top of the destination's pile. When onto lies in card's own pile that top is
    // in card's run, and linking there would make the pile a loop.
    onto = onto->getChildestCard();
    for (const CardNode* node = card; node; node = node->childCard) {
        if (node == onto) return false;
    }
    // Has to be read before Detach clears parentCard. The refusals come earlier still, so a false
    // result leaves the links as they were.
    CardNode* previous = card->parentCard;
    Detach(card);
    onto->childCard = card;
    // A base has no rootCard and stands for itself. The loop then covers the whole run, since the
    // cards carried along change pile too.
    CardNode* root = onto->isRoot ? onto : onto->rootCard;
    for (CardNode* node = card; node; node = node->childCard) node->rootCard = root;
    card->previousParentCard = previous;
    card->parentCard = onto;
    return true;
}

void Board::TurnCard(int id, bool isOpen) {
    if (CardNode* card = FindCardItem(id); card && !card->isRoot) card->isOppened = isOpen;
}

int Board::ShiftDeck(bool forward) {
    CardNode* from = forward ? _stockStack : _containerStack;
    CardNode* to = forward ? _containerStack : _stockStack;
    CardNode* top = Top(from);
    // The top of an empty pile is its base, which must be neither moved nor turned.
    if (top == from) return NULL_CARD;
    Attach(top, to);
    top->isOppened = forward;
    return top->Id;
}

// Moving one card at a time reverses the order: a waste of 4, 9, 7 from the bottom becomes a stock
// of 7, 9, 4, so 4 is drawn first again. Each Attach shortens the source until only its base is
// left.
void Board::TurnDeck(bool forward) {
    CardNode* from = forward ? _containerStack : _stockStack;
    CardNode* to = forward ? _stockStack : _containerStack;
    for (CardNode* top = Top(from); top != from; top = Top(from)) {
        Attach(top, to);
        top->isOppened = !forward;
    }
}

void Board::Init(const std::vector<Card>& startingCards) {
    for (auto it = startingCards.rbegin(); it != startingCards.rend(); ++it) {
        CardNode* card = AddCard(it->id, it->rank, it->suit, false);
        card->isOppened = false;
        Attach(card, _stockStack);
    }
}

// The links must all be cleared before the first Attach, which follows childCard to find the top
// and would otherwise walk into old piles. Cards not named in originCards end up on no pile, face
// down.
void Board::Reset(const std::vector<int>& originCards) {
    for (auto& [id, node] : _nodes) {
        if (node->isRoot) continue;
        node->parentCard = node->childCard = node->rootCard = node->previousParentCard = nullptr;
        node->isOppened = false;
    }
    for (auto& [id, node] : _nodes) {
        if (node->isRoot) node->childCard = nullptr;
    }
    for (auto it = originCards.rbegin(); it != originCards.rend(); ++it) {
        if (CardNode* card = FindCardItem(*it); card && !card->isRoot) Attach(card, _stockStack);
    }
}

// Fills one pile completely before the next. With the standard pattern pile 0 takes the first
// card, pile 1 the next two and pile 2 the next three, the last of each face up; 28 cards go out
// and 24 of 52 stay. Blank cells, short rows and an empty stock are passed over.
void Board::Deal(const std::vector<std::vector<std::string>>& contract) {
    for (size_t pile = 0; pile < _tableuStacks.size(); ++pile) {
        for (size_t level = 0; level < contract.size(); ++level) {
            if (pile >= contract[level].size()) continue;
            const std::string& cell = contract[level][pile];
            if (cell != "0" && cell != "1") continue;
            CardNode* top = Top(_stockStack);
            if (top == _stockStack) continue;
            Attach(top, _tableuStacks[pile]);
            top->isOppened = cell == "1";
        }
    }
}

std::vector<std::vector<std::string>> Board::StandardDealContract() {
    std::vector<std::vector<std::string>> contract(7, std::vector<std::string>(7));
    for (int row = 0; row < 7; ++row) {
        for (int pile = 0; pile < 7; ++pile)
            contract[row][pile] = std::string(1, pile < row ? ' ' : pile == row ? '1' : '0');
    }
    return contract;
}

void Board::DealStandard(const std::vector<Card>& startingCards) {
    Init(startingCards);
    Deal(StandardDealContract());
}

std::vector<int> Board::PileIds(int baseId) const {
    std::vector<int> ids;
    const CardNode* base = FindCardItem(baseId);
    if (!base || !base->isRoot) return ids;
    for (const CardNode* node = base->childCard; node; node = node->childCard) ids.push_back(node->Id);
    return ids;
}

} // namespace game
