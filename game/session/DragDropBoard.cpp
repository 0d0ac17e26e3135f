/*
 * Carries out picking up, dragging and dropping runs of cards, and sends objects to their places
 * at rest. A drag begins by marking the run as dragged, moves it with the pointer, and on release
 * hands the nearby piles to the game's drop handler before a relayout flies everything home. The
 * graph decides which cards form a run, so each step reads the run before the handler may change
 * the graph.
 */
#include "game/session/DragDropBoard.h"

#include <algorithm>

namespace session {

using engine::Vector2;

CardObject* DragDropBoard::Object(int id) const {
    auto it = _objects.find(id);
    return it == _objects.end() ? nullptr : it->second;
}

std::vector<CardObject*> DragDropBoard::Run(int id) const {
    std::vector<CardObject*> run;
    const game::CardNode* node = _graph.FindCardItem(id);
    // Cards without a registered object are skipped, and an unknown id gives an empty run.
    for (; node; node = node->childCard)
        if (CardObject* object = Object(node->Id)) run.push_back(object);
    return run;
}

void DragDropBoard::RaiseRun(int id) {
    // Raising from the bottom card up leaves each card drawn over the one it lies on.
    for (CardObject* object : Run(id)) object->GetGameObject().SetAsLastSibling();
}

Vector2 DragDropBoard::ToBoard(Vector2 screen) const {
    engine::RectTransform* container = Container();
    return container ? container->InverseTransformPoint(screen) : screen;
}

Vector2 DragDropBoard::RestPlace(int id) const {
    std::vector<std::pair<int, Vector2>> places;
    PlaceAll(places);
    for (const auto& [object, place] : places)
        if (object == id) return place;
    // An id the game does not place gives the zero vector.
    return {};
}

std::vector<int> DragDropBoard::FindPilesToDropOn(int id) const {
    const game::CardNode* card = _graph.FindCardItem(id);
    CardObject* object = Object(id);
    if (!card || !object) return {};
    std::vector<std::pair<float, int>> near;
    for (const game::CardNode* candidate : DropCandidates(*card)) {
        // Two piles at the same distance are both offered (in the game's order), not one dropped.
        near.emplace_back(Vector2::Distance(RestPlace(candidate->Id), object->Place()), candidate->Id);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> ids;
    for (const auto& [distance, candidate] : near)
        if (distance < maxRadiusToAttach) ids.push_back(candidate);
    return ids;
}

void DragDropBoard::Relayout(bool animate) {
    std::vector<std::pair<int, Vector2>> places;
    PlaceAll(places);
    float time = FlightTime();
    for (const auto& [id, place] : places) {
        CardObject* object = Object(id);
        if (!object || object->IsDragged()) continue;
        if (!animate) {
            object->PlaceAt(place);
        } else if (object->Place() != place && (!object->IsFlying() || object->Target() != place)) {
            object->FlyTo(place, time);
        }
    }
}

bool DragDropBoard::AnyInFlight() const {
    for (const auto& [id, object] : _objects)
        if (object->IsFlying()) return true;
    return false;
}

void DragDropBoard::startDragCard(CardObject& card) {
    if (IsDragging()) return;
    const game::CardNode* node = _graph.FindCardItem(card.Id());
    if (!node || !CanPickUp(*node)) return;
    _dragged = card.Id();
    // The parent is remembered now, for the drop handler to receive later.
    _dragParent = node->parentCard ? node->parentCard->Id : game::NULL_CARD;
    _grabbed = false;
    RaiseRun(card.Id());
    for (CardObject* object : Run(card.Id())) {
        object->SetDragged(true);
        object->SetTakesTouches(false);
    }
    OnPickedUp(card.Id());
}

void DragDropBoard::dragCard(Vector2 position) {
    if (!IsDragging()) return;
    Vector2 pointer = ToBoard(position);
    std::vector<CardObject*> run = Run(_dragged);
    if (run.empty()) return;
    if (!_grabbed) {
        // With the card at (100, 200) and the pointer at (110, 180) the grab is (-10, 20); a
        // pointer at (150, 180) then puts the card at (140, 200).
        _grab = run.front()->Place() - pointer;
        _grabbed = true;
    }
    Vector2 base = pointer + _grab;
    // Read before the loop, which moves the front card first; its new place would spoil the
    // offsets of the others.
    Vector2 first = run.front()->Place();
    for (CardObject* object : run) object->Rect().SetAnchoredPosition(base + (object->Place() - first));
}

void DragDropBoard::endDragCard(CardObject& card) {
    if (!IsDragging() || card.Id() != _dragged) return;
    int id = _dragged;
    int parent = _dragParent;
    std::vector<int> near = FindPilesToDropOn(id);
    for (CardObject* object : Run(id)) {
        object->SetDragged(false);
        object->SetTakesTouches(true);
    }
    // The drag ends before the handler runs, so the game no longer sees a card as dragged.
    _dragged = game::NULL_CARD;
    OnDropped(id, parent, near);
    Relayout(true);
}

void DragDropBoard::CancelDrag() {
    if (!IsDragging()) return;
    for (CardObject* object : Run(_dragged)) {
        object->SetDragged(false);
        object->SetTakesTouches(true);
    }
    _dragged = game::NULL_CARD;
    Relayout(true);
}

} // namespace session
