#pragma once

// The drag-and-drop base of a card board: the position as a graph of piles (the rules read it),
// one object per card and pile base, picking a card up with the run lying on it, following the
// pointer, finding the piles it may be dropped on, and the cards in flight to their places. A game
// says which cards may be picked up, which pile tops may take a drop, what a drop does, and where
// every object lies at rest.

#include <map>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/rules/Board.h"
#include "game/session/CardObject.h"

namespace session {

class DragDropBoard : public engine::Component, public ICardItemActions {
public:
    game::Board& Graph() { return _graph; }
    const game::Board& Graph() const { return _graph; }
    CardObject* Object(int id) const;
    const std::map<int, CardObject*>& Objects() const { return _objects; }

    // The drop radius in board units.
    float maxRadiusToAttach = 90;

    // The ids of the drop candidates of the card (the game's) whose place lies within the radius of
    // the card's place, nearest first.
    std::vector<int> FindPilesToDropOn(int id) const;
    // Every object that is not dragged goes to its place: flying when animate, else at once.
    void Relayout(bool animate);
    bool AnyInFlight() const;
    bool IsDragging() const { return _dragged != game::NULL_CARD; }
    int DraggedId() const { return _dragged; }
    // A screen point in the board's space.
    engine::Vector2 ToBoard(engine::Vector2 screen) const;
    // The place an object has at rest.
    engine::Vector2 RestPlace(int id) const;

    // The pick-up, the drag and the drop (the card's touch relays).
    void startDragCard(CardObject& card) override;
    void dragCard(engine::Vector2 position) override;
    void endDragCard(CardObject& card) override;
    // Ends a drag without a drop; the run flies back.
    void CancelDrag();

protected:
    virtual bool CanPickUp(const game::CardNode& card) const = 0;
    // The objects a card may be dropped on (pile tops), in the game's search order.
    virtual std::vector<const game::CardNode*> DropCandidates(const game::CardNode& card) const = 0;
    // A drop: the card, the object it lay on when the drag began and the candidates near it.
    virtual void OnDropped(int id, int parentId, const std::vector<int>& nearIds) = 0;
    virtual void OnPickedUp(int /*id*/) {}
    // The place of every object at rest.
    virtual void PlaceAll(std::vector<std::pair<int, engine::Vector2>>& places) const = 0;
    // The smoothing time of flights now.
    virtual float FlightTime() const = 0;
    // The board's objects live under this node.
    virtual engine::RectTransform* Container() const = 0;

    void Register(CardObject* object) { _objects[object->Id()] = object; }
    void Forget(int id) { _objects.erase(id); }
    // The card and the cards lying on it, bottom first.
    std::vector<CardObject*> Run(int id) const;
    void RaiseRun(int id);

    game::Board _graph;

private:
    std::map<int, CardObject*> _objects;
    int _dragged = game::NULL_CARD;
    int _dragParent = game::NULL_CARD;
    engine::Vector2 _grab; // the card's place minus the pointer at the pick-up
    bool _grabbed = false;
};

} // namespace session
