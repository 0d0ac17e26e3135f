#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/Card.h"
#include "game/rules/Commands.h"

namespace game {

// The board's command interface: what the view commands change on screen.
class IViewBaseCommands {
public:
    virtual ~IViewBaseCommands() = default;
    virtual void Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
                      const std::array<int, 7>& tableau_stack_holder, const std::vector<Card>& startingCards,
                      const std::vector<std::vector<std::string>>& dealContract) = 0;
    virtual void Restart(const std::vector<int>& list, std::function<void()> callback) = 0;
    virtual void MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) = 0;
    virtual void TurnCard(int id, bool isOpen) = 0;
    virtual void ShakeCard(int id) = 0;
    virtual void BlinkCard(int id) = 0;
    virtual void UnblinkAll() = 0;
    // The moved card's id; 0 while the game is being dealt or restored.
    virtual int ShiftDeck(bool forward) = 0;
    virtual void TurnDeck(bool forward) = 0;
};

// Whether the game in play has finished loading; an empty query counts as loaded.
using LoadFlag = std::function<bool()>;

class ViewCommand : public ICommand {
public:
    bool executed = false;
    IViewBaseCommands* viewer;

protected:
    explicit ViewCommand(IViewBaseCommands& viewContext) : viewer(&viewContext) {}
};

// A move on screen. While the game is loading the execute only counts as done, so the undo
// history can be rebuilt without moving cards; the undo always moves the card back.
class MoveCardCommand : public ViewCommand {
public:
    int id;
    int dest_id;
    int parent_id;
    bool animation;
    LoadFlag loadSuccess;
    MoveCardCommand(IViewBaseCommands& viewContext, int id, int destination_id, int parent_id, bool animation,
                    LoadFlag loadSuccess = {})
        : ViewCommand(viewContext),
          id(id),
          dest_id(destination_id),
          parent_id(parent_id),
          animation(animation),
          loadSuccess(std::move(loadSuccess)) {}
    void execute() override;
    void unexecute() override;
};

class TurnCardCommand : public ViewCommand {
public:
    int id;
    bool open; // the face before the step
    bool lockOpen = false;
    TurnCardCommand(IViewBaseCommands& viewContext, int id, bool open) : ViewCommand(viewContext), id(id), open(open) {}
    void execute() override;
    void unexecute() override;
};

class ShiftDeckCommand : public ViewCommand {
public:
    bool forward;
    ShiftDeckCommand(IViewBaseCommands& viewContext, bool forward) : ViewCommand(viewContext), forward(forward) {}
    void execute() override;
    void unexecute() override;
};

class TurnDeckCommand : public ViewCommand {
public:
    bool forward;
    TurnDeckCommand(IViewBaseCommands& viewContext, bool forward) : ViewCommand(viewContext), forward(forward) {}
    void execute() override;
    void unexecute() override;
};

// The hint flight to the target and back; never undone.
class MoveHintCommand : public ViewCommand {
public:
    int id;
    int dest_id;
    MoveHintCommand(IViewBaseCommands& viewContext, int id, int destination_id)
        : ViewCommand(viewContext), id(id), dest_id(destination_id) {}
    void execute() override;
    void unexecute() override {}
};

class ShakeCardCommand : public ViewCommand {
public:
    int id;
    ShakeCardCommand(IViewBaseCommands& viewContext, int id) : ViewCommand(viewContext), id(id) {}
    void execute() override;
    void unexecute() override {}
};

} // namespace game
