#pragma once

#include <memory>

namespace game {

// One undoable change: unexecute takes back exactly what execute did; the two alternate.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void execute() = 0;
    virtual void unexecute() = 0;
};

using CommandPtr = std::shared_ptr<ICommand>;

// Two commands as one; the second may be absent. Undo runs the second first.
class CommandsPair : public ICommand {
public:
    bool executed = false;
    CommandPtr command1;
    CommandPtr command2;

    CommandsPair(CommandPtr command1, CommandPtr command2)
        : command1(std::move(command1)), command2(std::move(command2)) {}
    void execute() override;
    void unexecute() override;
};

// What the model commands act through (the game controller). While a game is being dealt or
// restored the implementation ignores the moves and deck turns; scores and flags always act.
class IManagerBaseCommands {
public:
    virtual ~IManagerBaseCommands() = default;
    virtual void Move(int id, int destId) = 0;
    virtual void TurnCard(int id) = 0;
    virtual void ShiftDeck() = 0;
    virtual void UndoShiftDeck() = 0;
    virtual void ReverseDeck(bool back) = 0;
    virtual void Score(int delta) = 0;
    virtual void SetThronCardMove(int id, bool moved) = 0;
    virtual void SetCommunityCardMove(int id, bool moved) = 0;
};

class ModelCommand : public ICommand {
public:
    bool executed = false;
    IManagerBaseCommands* manager;

protected:
    explicit ModelCommand(IManagerBaseCommands& manager) : manager(&manager) {}
};

class MoveCardSolitCommand : public ModelCommand {
public:
    int id;
    int dest_id;
    int parent_id;
    MoveCardSolitCommand(IManagerBaseCommands& manager, int id, int dest_id, int parent_id)
        : ModelCommand(manager), id(id), dest_id(dest_id), parent_id(parent_id) {}
    void execute() override;
    void unexecute() override;
};

class TurnCardSolitCommand : public ModelCommand {
public:
    int id;
    TurnCardSolitCommand(IManagerBaseCommands& manager, int id) : ModelCommand(manager), id(id) {}
    void execute() override;
    void unexecute() override;
};

class ShiftDeckSolitCommand : public ModelCommand {
public:
    explicit ShiftDeckSolitCommand(IManagerBaseCommands& manager) : ModelCommand(manager) {}
    void execute() override;
    void unexecute() override;
};

class TurnDeckSolitCommand : public ModelCommand {
public:
    explicit TurnDeckSolitCommand(IManagerBaseCommands& manager) : ModelCommand(manager) {}
    void execute() override;
    void unexecute() override;
};

class ScoringCommand : public ModelCommand {
public:
    int score;
    ScoringCommand(IManagerBaseCommands& manager, int score) : ModelCommand(manager), score(score) {}
    void execute() override;
    void unexecute() override;
};

class SetThronCradCommand : public ModelCommand {
public:
    int id;
    SetThronCradCommand(IManagerBaseCommands& manager, int id) : ModelCommand(manager), id(id) {}
    void execute() override;
    void unexecute() override;
};

class SetCommunityCardCommand : public ModelCommand {
public:
    int id;
    SetCommunityCardCommand(IManagerBaseCommands& manager, int id) : ModelCommand(manager), id(id) {}
    void execute() override;
    void unexecute() override;
};

} // namespace game
