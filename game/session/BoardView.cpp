/*
 * Shows the card graph as objects on screen and turns touches into calls on the controller. A
 * command changes the graph first, then faces and draw order are matched to it, and Relayout moves
 * the objects to the places PlaceAll computes from the graph and the base places of UpdateLayout.
 * Player input goes the other way: press, tap or drop is checked against AcceptsInput and
 * CanPickUp, then handed to the manager, which may call back into the move commands. Awake must
 * run before Setup, and Setup before any deal, because bases need the container and cards need
 * bases.
 */
#include "game/session/BoardView.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"
#include "game/session/GameSettings.h"
#include "game/session/ScoreSubmitLogic.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/fx/Effects.h"
#include "game/ui/fx/Sound.h"

namespace session {

using engine::Vector2;
using game::CardNode;

namespace {

// Empty text counts as blank, since all_of is true on an empty range. The unsigned char parameter
// matters: isspace is undefined for negative char values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

void BoardView::Awake() {
    engine::GameObject* cards = GetEngine().CreateObject("Cards", &GetGameObject());
    _container = &engine::RectTransform::Ensure(*cards);
    // Anchors at both corners with a zero size delta make the container follow its parent's size,
    // which Update then watches.
    _container->SetAnchors({0, 0}, {1, 1});
    _container->SetSizeDelta({0, 0});
    engine::UiSystem::Of(GetEngine()).GetInput().multiTouchEnabled = false;
}

void BoardView::Setup(ICardActions* manager, const SessionServices& services, std::function<bool()> loadSuccess,
                      const gameui::ArtSet* art) {
    _manager = manager;
    _services = services.WithDefaults();
    _loadSuccess = std::move(loadSuccess);
    _art = art;
    // The bases are built once; a later Setup only swaps the manager, services, load check and
    // art, then lays the board out again.
    if (!Object(game::DECK_PIVOT)) BuildBases();
    UpdateLayout(false);
}

// Without a load callback the game counts as loaded. Restoring, a running deal and the
// controller's block each refuse input on their own.
bool BoardView::AcceptsInput() const {
    return (!_loadSuccess || _loadSuccess()) && !restoring && !_dealing && !_inputBlocked;
}

PileRef BoardView::PileOfCard(int id) const {
    const CardNode* node = _graph.FindCardItem(id);
    const CardNode* base = game::Board::PileOf(node);
    auto pile = base ? PileRef::FromBaseId(base->Id) : std::nullopt;
    return pile.value_or(PileRef{});
}

int BoardView::CardsInFoundation() const {
    int count = 0;
    // The chain includes the pile base, so one is taken off: a foundation holding three cards has
    // a chain of four.
    for (const CardNode* base : _graph.GetFoundationStacks()) count += static_cast<int>(_graph.Chain(base).size()) - 1;
    return count;
}

void BoardView::BuildBases() {
    for (PileRef pile : kAllPiles) {
        engine::GameObject* object = GetEngine().CreateObject("Base", &_container->GetGameObject());
        auto* card = object->AddComponent<CardObject>();
        card->Init(pile.BaseId(), true, this, nullptr, nullptr);
        Register(card);
    }
}

// Set numbers from the settings are clamped, so a number past the last set picks the last one.
// Either sprite stays null when its art is absent, and the callers pass that on to the card.
std::pair<engine::SpritePtr, engine::SpritePtr> BoardView::Pictures(int suit, int rank) const {
    const GameSettings& s = GameSettings::Instance();
    engine::SpritePtr face, back;
    if (_art && !_art->cardFaceGroups.empty()) {
        const auto& faces = _art->cardFaceGroups[std::clamp<int>(s.visualCardFacesSet, 0,
                                                                 static_cast<int>(_art->cardFaceGroups.size()) - 1)];
        // Faces lie suit after suit with thirteen ranks each: suit 2, rank 5 gives 2 * 13 + 5 - 1
        // = 30.
        int index = suit * 13 + rank - 1;
        if (index >= 0 && index < static_cast<int>(faces.faces.size())) face = faces.faces[index];
        if (!_art->cardbackHiResolurion.empty())
            back = _art->cardbackHiResolurion[std::clamp<int>(s.visualCardBacksSet, 0,
                                                              static_cast<int>(_art->cardbackHiResolurion.size()) - 1)];
    }
    return {face, back};
}

void BoardView::BuildCards(const std::vector<game::Card>& startingCards) {
    for (const game::Card& c : startingCards) {
        auto [face, back] = Pictures(c.suit, c.rank);
        engine::GameObject* object = GetEngine().CreateObject("Card", &_container->GetGameObject());
        auto* card = object->AddComponent<CardObject>();
        card->Init(c.id, false, this, face, back);
        // UpdateLayout scales the objects that exist when it runs, so cards created later must
        // take the current scale here.
        card->Rect().SetLocalScale({_scale, _scale});
        Register(card);
    }
}

void BoardView::RefreshPictures() {
    for (const auto& [id, object] : Objects()) {
        if (object->IsBase()) continue;
        const CardNode* node = _graph.FindCardItem(id);
        if (!node) continue;
        auto [face, back] = Pictures(node->Suit, node->Rank);
        object->SetPictures(face, back);
    }
}

void BoardView::UpdateViewSettings() {
    // The stage's layout follows the hand option by itself.
    RefreshPictures();
    UpdateLayout(false);
}

void BoardView::ChangeCardFace() {
    RefreshPictures();
}

void BoardView::RemoveCards() {
    // Ids are gathered first because forgetting an object while walking Objects() would change the
    // collection under the loop. The bases are kept for the next deal.
    std::vector<int> ids;
    for (const auto& [id, object] : Objects())
        if (!object->IsBase()) ids.push_back(id);
    for (int id : ids) {
        engine::Destroy(&Object(id)->GetGameObject());
        Forget(id);
    }
}

// The unnamed parameters are ignored, as pile ids come from kAllPiles. The graph is filled before
// the objects are built and settled, so the deal starts with the faces and places the graph
// prescribes.
void BoardView::Init(int, int, const std::array<int, 4>&, const std::array<int, 7>&,
                     const std::vector<game::Card>& startingCards,
                     const std::vector<std::vector<std::string>>& dealContract) {
    bool hasCards = false;
    for (const auto& [id, object] : Objects()) hasCards = hasCards || !object->IsBase();
    if (hasCards) {
        engine::Log::Error("cardsOnStage is not cleaned! Clean it now.");
        RemoveCards();
    }
    isNewGame = true;
    CancelDrag();
    _graph.Reset({});
    _graph.Init(startingCards);
    BuildCards(startingCards);
    _dealContract = dealContract;
    SettleAll();
    // Two deals running together would both draw from the same stock, so the old one ends before
    // the new one starts.
    if (_dealRoutine) StopRoutine(_dealRoutine);
    _dealRoutine = StartRoutine(DealCards(0, {}));
}

void BoardView::DealInstantly(const std::vector<game::Card>& startingCards,
                              const std::vector<std::vector<std::string>>& dealContract) {
    RemoveCards();
    isNewGame = true;
    CancelDrag();
    if (_dealRoutine) StopRoutine(_dealRoutine);
    // A stopped deal can't reach the line that clears this flag; left set, it would keep
    // AcceptsInput false for good.
    _dealing = false;
    _graph.Reset({});
    _graph.Init(startingCards);
    _graph.Deal(dealContract);
    BuildCards(startingCards);
    _dealContract = dealContract;
    SettleAll();
}

void BoardView::Restart(const std::vector<int>& list, std::function<void()> callback) {
    isNewGame = true;
    CancelDrag();
    // The card objects survive a restart. Only the graph is reset, and the pattern kept from the
    // last Init or DealInstantly is dealt again.
    _graph.Reset(list);
    SettleAll();
    if (_dealRoutine) StopRoutine(_dealRoutine);
    _dealRoutine = StartRoutine(DealCards(0, std::move(callback)));
}

// Deals pile by pile: the outer loop picks a tableau pile and the inner one walks down the rows of
// the pattern. Cell "1" deals an open card and "0" a closed one; other cells are skipped without a
// wait. A pattern with 28 dealing cells waits 28 * 0.03 = 0.84 seconds in all.
engine::Routine BoardView::DealCards(double waitTime, std::function<void()> callback) {
    _dealing = true;
    co_await engine::NextFrame();
    GameSettings::Instance().countDeckTurn = 0;
    movementManager.SetMovingSpeed(SmoothMovementManager::Speed::Deal);
    activeAutoMove = false;
    if (!_loadSuccess || _loadSuccess()) gameui::Sound::Instance().StartNew();
    if (waitTime > 0) co_await engine::WaitSeconds(waitTime);
    const auto& tableau = _graph.GetTableuStacks();
    for (int pile = 0; pile < 7; ++pile) {
        for (size_t level = 0; level < _dealContract.size(); ++level) {
            if (pile >= static_cast<int>(_dealContract[level].size())) continue;
            const std::string& cell = _dealContract[level][pile];
            if (cell != "0" && cell != "1") continue;
            CardNode* top = game::Board::Top(_graph.GetStockStack());
            // Top gives the base itself for an empty pile, so this test keeps the stock's base
            // from being dealt as a card.
            if (top != _graph.GetStockStack()) {
                _graph.Attach(top, tableau[pile]);
                top->isOppened = cell == "1";
                RaiseRun(top->Id);
                Relayout(true);
                if (top->isOppened) Object(top->Id)->FlipTo(true, 0.12);
            }
            co_await engine::WaitSeconds(kDealCellWait);
        }
    }
    // The callback runs while _dealing is still set, so the player's input stays refused until it
    // has returned and the last short wait is over.
    if (callback) callback();
    co_await engine::WaitSeconds(0.1);
    _dealing = false;
    maxRadiusToAttach = 1.5f * Vector2::Distance(_basePlaces[6], _basePlaces[7]);
}

// The comparison uses the face a card is turning towards, so a flip already under way to the right
// face isn't started again. Opening can be animated; closing is immediate.
void BoardView::SyncFaces(bool animate) {
    for (const auto& [id, object] : Objects()) {
        if (object->IsBase()) continue;
        const CardNode* node = _graph.FindCardItem(id);
        if (!node || object->TargetFace() == node->isOppened) continue;
        if (animate && node->isOppened)
            object->FlipTo(true, 0.02);
        else
            object->SetFace(node->isOppened);
    }
}

// Faces come first, then draw order, then places. It reads everything from the graph, so the graph
// must already hold the position to be shown.
void BoardView::SettleAll() {
    for (const auto& [id, object] : Objects()) {
        if (object->IsBase()) continue;
        if (const CardNode* node = _graph.FindCardItem(id)) object->SetFace(node->isOppened);
    }
    // Draw order follows the piles, bottom card first.
    for (PileRef pile : kAllPiles) {
        const CardNode* base = _graph.FindCardItem(pile.BaseId());
        for (const CardNode* node = base->childCard; node; node = node->childCard)
            if (CardObject* object = Object(node->Id)) object->GetGameObject().SetAsLastSibling();
    }
    Relayout(false);
}

// Has two separate uses. With move_back_to_parent it is a hint that leaves the graph alone;
// otherwise the run is attached to the destination pile and flown or set there. Unknown ids are
// logged and change nothing.
void BoardView::MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) {
    CardNode* card = _graph.FindCardItem(id);
    CardNode* dest = _graph.FindCardItem(destination_id);
    if (!card || !dest || !Object(id)) {
        engine::Log::Error("cant find card with id " + std::to_string(card ? destination_id : id));
        return;
    }
    if (move_back_to_parent) {
        // The hint flight: the run flies to the target and back, the position stays.
        movementManager.SetMovingSpeed(SmoothMovementManager::Speed::Hint);
        CardNode* top = game::Board::Top(dest);
        Vector2 over = RestPlace(top->Id);
        // Over a card the hint stops half an open step lower, 45 units at scale 1, so the target
        // stays partly visible. Over an empty pile it goes right to the base.
        if (!top->isRoot) over.y += BoardLayout::rangeBetweenOpenCard * _scale * 0.5f;
        std::vector<CardObject*> run = Run(id);
        if (run.empty()) return;
        RaiseRun(id);
        Vector2 first = RestPlace(id);
        for (CardObject* object : run) {
            // Each card keeps its distance to the first card of the run, so the run flies as one
            // block. On landing, Relayout sends the cards back to where the graph has them.
            Vector2 at = over + (RestPlace(object->Id()) - first);
            object->FlyTo(at, FlightTime(), [this] { Relayout(true); });
        }
        return;
    }
    const CardNode* fromBase = game::Board::PileOf(card);
    // Must be read before Attach, after which PileOf would already answer with the new pile.
    bool fromFoundation = fromBase && fromBase->isFoundation;
    if (card->parentCard != game::Board::Top(dest) || game::Board::PileOf(card) != game::Board::PileOf(dest)) {
        if (!_graph.Attach(card, dest)) {
            // When the graph refuses the move, laying out again returns a dragged run to its old
            // place.
            Relayout(animation && !restoring);
            return;
        }
        RaiseRun(id);
    }
    const CardNode* toBase = game::Board::PileOf(card);
    // The burst is for cards arriving from outside the foundations; a move from one foundation to
    // another gives none.
    bool salute = GameSettings::Instance().isEffectSet && toBase && toBase->isFoundation && !fromFoundation;
    if (!animation || restoring) {
        Relayout(false);
        return;
    }
    Relayout(true);
    if (salute) {
        if (CardObject* object = Object(id)) {
            engine::ObjectRef<BoardView> self(this);
            // Relayout has just set the new target, so this flight goes to the same place and adds
            // the landing callback. The ObjectRef lets the callback do nothing if the board is
            // destroyed in the meantime.
            object->FlyTo(object->Target(), FlightTime(), [self, id] {
                if (BoardView* board = self.Get()) board->ShowSalute(id);
            });
        }
    }
}

void BoardView::ShowSalute(int id) {
    CardObject* object = Object(id);
    if (!object || id < 1 || id > 52) return;
    engine::GameObject& card = object->GetGameObject();
    // The animator is kept as a child of the card and reused when the same card lands on a
    // foundation again.
    engine::GameObject* node = card.FindChild("Salute");
    auto* salute = node ? node->GetComponent<gameui::SaluteAnimator>() : gameui::SaluteAnimator::Make(card);
    if (!salute) return;
    if (_art && !_art->cardFaceGroups.empty()) {
        const auto& faces = _art->cardFaceGroups[std::clamp<int>(GameSettings::Instance().visualCardFacesSet, 0,
                                                                 static_cast<int>(_art->cardFaceGroups.size()) - 1)];
        for (std::size_t suit = 0; suit < 4; ++suit) {
            salute->suitTextures[suit] = faces.suitLarge[suit];
            salute->suitColors[suit] = suit < 2 ? faces.colorRed : faces.colorBlack;
        }
    }
    // Ids run through the suits in blocks of thirteen: 1 to 13 give 0, 14 gives 1 and 52 gives 3.
    // The range check above keeps the index within the four suits.
    salute->Show((id - 1) / 13);
}

void BoardView::TurnCard(int id, bool isOpen) {
    CardNode* card = _graph.FindCardItem(id);
    CardObject* object = Object(id);
    if (!card || !object || card->isRoot) {
        if (!card) engine::Log::Error("cant find card with id " + std::to_string(id));
        return;
    }
    bool wasOpen = card->isOppened;
    _graph.TurnCard(id, isOpen);
    // Only a closed card being opened gets a flip; closing, repeating an open state and restoring
    // set the face at once. wasOpen is taken before the graph changes, or the two states couldn't
    // be told apart.
    if (wasOpen || !isOpen || restoring) {
        object->SetFace(isOpen);
        return;
    }
    object->FlipTo(true, GameSettings::Instance().isSolutionMode ? 0.23 : 0.02);
}

void BoardView::ShakeCard(int id) {
    for (CardObject* object : Run(id)) object->Shake();
}

// Returns the id of the card the graph moved, or 0 if none moved or the game isn't loaded.
// Restoring passes the load check, since a stored game is rebuilt through the same call.
int BoardView::ShiftDeck(bool forward) {
    if (!restoring && _loadSuccess && !_loadSuccess()) return 0;
    int id = _graph.ShiftDeck(forward);
    if (id == game::NULL_CARD) return 0;
    RaiseRun(id);
    SyncFaces(!restoring);
    Relayout(!restoring);
    return id;
}

void BoardView::TurnDeck(bool forward) {
    if (!restoring && _loadSuccess && !_loadSuccess()) return;
    _graph.TurnDeck(forward);
    const CardNode* to = forward ? _graph.GetStockStack() : _graph.GetDeckStack();
    // The cards have changed pile as a group, so their draw order is rebuilt by walking the
    // receiving pile from its base upwards.
    for (const CardNode* node = to->childCard; node; node = node->childCard)
        if (CardObject* object = Object(node->Id)) object->GetGameObject().SetAsLastSibling();
    SyncFaces(!restoring);
    Relayout(!restoring);
}

// A tableau card may be lifted with the cards lying on it, so an open card in mid-pile qualifies.
// On the deck stack and the foundations only the last card does, and the stock gives none.
bool BoardView::CanPickUp(const CardNode& card) const {
    if (card.isRoot || !card.isOppened) return false;
    const CardNode* pile = game::Board::PileOf(&card);
    if (!pile || pile == _graph.GetStockStack()) return false;
    if ((pile == _graph.GetDeckStack() || pile->isFoundation) && card.hasChildCard()) return false;
    return true;
}

std::vector<const CardNode*> BoardView::DropCandidates(const CardNode& card) const {
    std::vector<const CardNode*> tops;
    const CardNode* own = game::Board::PileOf(&card);
    // The card's own pile is left out. An empty pile offers its base, because Top returns the base
    // there, and the stock and deck stack are not offered at all.
    auto add = [&](CardNode* base) {
        if (base != own) tops.push_back(game::Board::Top(base));
    };
    for (CardNode* base : _graph.GetFoundationStacks()) add(base);
    for (CardNode* base : _graph.GetTableuStacks()) add(base);
    return tops;
}

void BoardView::pressByCard(CardObject& card) {
    // Cleared at the start of each press, so a stock press whose click never came can't swallow a
    // later tap.
    _stockPressed = game::NULL_CARD;
    if (!AcceptsInput() || !_manager) return;
    const CardNode* node = _graph.FindCardItem(card.Id());
    if (!node) return;
    const CardNode* pile = game::Board::PileOf(node);
    if (pile == _graph.GetStockStack()) {
        // The press draws; its release is not a tap of the card drawn.
        _stockPressed = card.Id();
        PressStock();
        return;
    }
    if (node->isRoot) {
        _manager->OnClickAnywhere();
        return;
    }
    // A covered card of the deck stack can't be played; it shakes and the controller hears nothing
    // of the press.
    if (pile == _graph.GetDeckStack() && node->hasChildCard()) {
        ShakeCard(node->Id);
        return;
    }
    _manager->OnClickAnywhere();
    gameui::Sound::Instance().TouchCard();
}

void BoardView::clickByCard(CardObject& card) {
    // By now the drawn card may lie open on the deck stack, where CanPickUp would accept it, and
    // one touch would both draw and play it.
    if (card.Id() == _stockPressed) {
        _stockPressed = game::NULL_CARD;
        return;
    }
    if (!AcceptsInput()) return;
    const CardNode* node = _graph.FindCardItem(card.Id());
    if (!node || !CanPickUp(*node)) return;
    TapCard(card.Id());
}

void BoardView::startDragCard(CardObject& card) {
    if (!AcceptsInput()) return;
    const CardNode* node = _graph.FindCardItem(card.Id());
    if (!node || !CanPickUp(*node)) return;
    // Both flags are cleared only after the checks, so a refused drag leaves solution mode and the
    // new-game state as they were.
    GameSettings::Instance().isSolutionMode = false;
    isNewGame = false;
    DragDropBoard::startDragCard(card);
}

void BoardView::endDragCard(CardObject& card) {
    DragDropBoard::endDragCard(card);
}

void BoardView::TapCard(int id) {
    if (!AcceptsInput()) return;
    const CardNode* node = _graph.FindCardItem(id);
    if (!node || !_manager || !CanPickUp(*node)) return;
    GameSettings::Instance().isSolutionMode = false;
    isNewGame = false;
    // The parent is noted before the manager is called, as the call may move the card;
    // AfterPlayerPlacement compares the two to see whether it did.
    int parentBefore = node->parentCard ? node->parentCard->Id : game::NULL_CARD;
    _manager->OnClickCard(id, parentBefore);
    AfterPlayerPlacement(id, parentBefore);
    AskInterstitials();
}

void BoardView::DropCard(int id, const std::vector<int>& nearIds) {
    if (!AcceptsInput()) return;
    const CardNode* node = _graph.FindCardItem(id);
    if (!node || !CanPickUp(*node)) return;
    // Only the tops of the other foundation and tableau piles take a drop, as for a drag.
    std::vector<const CardNode*> candidates = DropCandidates(*node);
    std::vector<int> offered;
    for (int near : nearIds) {
        bool isCandidate =
            std::any_of(candidates.begin(), candidates.end(), [near](const CardNode* top) { return top->Id == near; });
        if (isCandidate) offered.push_back(near);
    }
    isNewGame = false;
    // The manager is told even if no offered id is left. The Relayout that follows puts the run
    // where the graph has it, whether or not the drop was taken.
    OnDropped(id, node->parentCard ? node->parentCard->Id : game::NULL_CARD, offered);
    Relayout(true);
}

void BoardView::OnDropped(int id, int parentId, const std::vector<int>& nearIds) {
    if (!_manager) return;
    _manager->OnDropCard(id, parentId, nearIds);
    AfterPlayerPlacement(id, parentId);
    AskInterstitials();
}

void BoardView::AfterPlayerPlacement(int id, int parentBefore) {
    const CardNode* node = _graph.FindCardItem(id);
    // An unchanged parent means the tap or drop moved nothing, so no score is reported. The
    // foundation count passed below already includes a card that has just arrived there.
    if (!node || !node->parentCard || node->parentCard->Id == parentBefore) return;
    const CardNode* pile = game::Board::PileOf(node);
    ScoreSubmitLogic::CheckScoreMoveCards(id, node->parentCard->Id, pile && pile->isFoundation, CardsInFoundation());
}

// Runs after taps and drops whether or not a card moved. The early ad is requested until the
// service says it has been shown; the midgame one also needs a user id that isn't blank.
void BoardView::AskInterstitials() {
    if (!_services.ads->IsEarlyInterShowedAlready()) _services.ads->ShowEarlyInter();
    if (IsBlank(_services.user->UserId()))
        engine::Log::Info("###ADS: No midgame inter because userId is empty");
    else
        _services.ads->ShowInterstitialMidgame();
}

void BoardView::PressStock() {
    if (!AcceptsInput() || !_manager) return;
    _manager->OnClickAnywhere();
    // Cards left in the stock mean a draw; an empty stock asks the controller to turn the deck
    // stack back.
    if (_graph.GetStockStack()->hasChildCard())
        _manager->OnClickDeck();
    else
        _manager->OnTurnDeck();
}

void BoardView::StartAutoMove() {
    // Ending the earlier routine keeps two of them from tapping the same tops in turn.
    if (_autoRoutine) StopRoutine(_autoRoutine);
    _autoRoutine = StartRoutine(AutoMoveCard());
}

engine::Routine BoardView::AutoMoveCard() {
    activeAutoMove = true;
    // Each round takes a fresh list of tableau tops and offers them one by one; with seven piles
    // it waits 0.02 + 7 * 0.05 = 0.37 seconds. A round that moves nothing is repeated, so the loop
    // ends when the tableau is empty or the flag is cleared, as DealCards does.
    while (activeAutoMove) {
        std::vector<int> tops;
        for (CardNode* base : _graph.GetTableuStacks()) {
            CardNode* top = game::Board::Top(base);
            if (top != base) tops.push_back(top->Id);
        }
        if (tops.empty()) break;
        co_await engine::WaitSeconds(0.02);
        for (int id : tops) {
            co_await engine::WaitSeconds(0.05);
            if (!activeAutoMove) break;
            // The list holds ids, looked up again after the wait, because an earlier move in the
            // round may have covered or closed this card.
            const CardNode* node = _graph.FindCardItem(id);
            if (!node || node->hasChildCard() || !node->isOppened || !_manager) continue;
            gameui::Sound::Instance().TouchCard();
            int parentBefore = node->parentCard ? node->parentCard->Id : game::NULL_CARD;
            _manager->OnAutoCompleteCard(id, parentBefore);
        }
    }
    activeAutoMove = false;
}

void BoardView::PlaceAll(std::vector<std::pair<int, Vector2>>& places) const {
    // The index k serves both arrays, so _basePlaces must keep the order of kAllPiles: stock,
    // waste, four foundations, seven tableau piles.
    for (size_t k = 0; k < kAllPiles.size(); ++k) {
        PileRef pile = kAllPiles[k];
        const CardNode* base = _graph.FindCardItem(pile.BaseId());
        Vector2 at = _basePlaces[k];
        places.emplace_back(base->Id, at);
        std::vector<CardNode*> chain = _graph.Chain(base);
        int n = static_cast<int>(chain.size());
        int cards = n - 1;
        for (int i = 1; i < n; ++i) {
            const CardNode* below = chain[i - 1];
            // The first card lies exactly on its base; offsets begin with the second. Stock and
            // foundation cards all share one place.
            if (i > 1) {
                if (pile.kind == PileKind::Tableau) {
                    at.y += BoardLayout::OffSetChildCard(n, !below->isOppened, _portrait, _ratio) * _scale;
                } else if (pile.kind == PileKind::Waste) {
                    int lyingOnBelow = cards - (i - 1);
                    // Only the last three waste cards spread. With five cards, the first three
                    // share the base place, the fourth moves 75 units and the fifth 150, times the
                    // scale.
                    if (lyingOnBelow < 3) at.x += BoardLayout::kWasteFan * _scale * _fanDirection;
                }
            }
            places.emplace_back(chain[i]->Id, at);
        }
    }
}

void BoardView::UpdateLayout(bool animate) {
    engine::Rect rect = _container->GetRect();
    float w = rect.width, h = rect.height;
    // A container without a size yet is skipped and _size stays as it was, so Update tries again
    // once a real size appears.
    if (w <= 0 || h <= 0) return;
    _size = {w, h};
    _portrait = _orientationSet ? _vertical : h >= w;
    _ratio = BoardLayout::RatioResolution(w, h);
    const float cardH = BoardLayout::kCardHeight;
    if (_portrait) {
        float wanted = w / 7.4f;
        // Columns are w / 7 wide and cards w / 7.4, which leaves a gap. For w = 1080 the card is
        // about 146 wide and the scale about 0.81.
        _scale = BoardLayout::ConvertSizeCard(true, {wanted, wanted * cardH / BoardLayout::kCardWidth}, 0, h);
        // A low container (a locked portrait in a wide window) still holds the top row and a dealt
        // pile of seven.
        _scale = std::min(_scale, h / (cardH * 3.3f));
        float dx = w / 7;
        auto col = [&](int c) { return -w / 2 + dx * (c + 0.5f); };
        float top = h / 2 - std::max(30.0f, h * 0.04f);
        float row = top - cardH * _scale - 30 * _scale;
        _basePlaces[0] = {col(0), top};
        _basePlaces[1] = {col(1), top};
        for (int f = 0; f < 4; ++f) _basePlaces[2 + f] = {col(3 + f), top};
        for (int t = 0; t < 7; ++t) _basePlaces[6 + t] = {col(t), row};
    } else {
        _scale = BoardLayout::ConvertSizeCard(false, {}, w / 10, h);
        // The column of four foundations fits the container's height with gaps between them.
        _scale = std::min(_scale, (h - 20) / (4.24f * cardH));
        float dx = w / 10;
        auto col = [&](int c) { return -w / 2 + dx * (c + 0.5f); };
        float top = h / 2 - 10;
        float step = (h - 20 - cardH * _scale) / 3;
        for (int f = 0; f < 4; ++f) _basePlaces[2 + f] = {col(0), top - f * step};
        for (int t = 0; t < 7; ++t) _basePlaces[6 + t] = {col(1 + t), top};
        _basePlaces[0] = {col(9), top};
        _basePlaces[1] = {col(8), top - cardH * _scale - 30};
    }
    // The stock goes to the side of the player's hand: left with the hand setting, right without.
    bool stockLeft = _basePlaces[0].x < 0;
    // The waste fans away from the stock's side of the board, away from the piles next to it.
    _fanDirection = 1;
    // Until SetOrientation has been called, the comparison is with itself and the board is not
    // mirrored.
    if (stockLeft != (_orientationSet ? _handSet : stockLeft)) {
        _fanDirection = -1;
        for (Vector2& place : _basePlaces) place.x = -place.x;
        // Piles in a row keep their order from left to right.
        std::reverse(_basePlaces.begin() + 6, _basePlaces.end());
        // Portrait foundations form a row and need the same reordering. In landscape they form a
        // column with one shared x, and reversing them would turn the column upside down.
        if (_portrait) std::reverse(_basePlaces.begin() + 2, _basePlaces.begin() + 6);
    }
    for (const auto& [id, object] : Objects()) object->Rect().SetLocalScale({_scale, _scale});
    maxRadiusToAttach = 1.5f * Vector2::Distance(_basePlaces[6], _basePlaces[7]);
    Relayout(animate);
}

void BoardView::SetOrientation(bool vertical, bool handSet) {
    // Compared before the fields are overwritten. The first call lays the board out even if the
    // values equal the defaults, since the container's shape decided until then.
    bool changed = !_orientationSet || vertical != _vertical || handSet != _handSet;
    _orientationSet = true;
    _vertical = vertical;
    _handSet = handSet;
    if (changed) UpdateLayout(true);
}

void BoardView::Update() {
    engine::Rect rect = _container->GetRect();
    // Polling the size catches window resizes and rotations, and the cards fly to their new
    // places.
    if (rect.width != _size.x || rect.height != _size.y) UpdateLayout(true);
}

} // namespace session
