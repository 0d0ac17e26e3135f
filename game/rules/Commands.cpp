/*
 * Carries out and takes back each undoable change by passing it on to the manager, while a pair
 * runs its two halves so that nested pairs act as one step. The executed flags are set here but
 * not tested, so running execute twice applies the change twice.
 */
#include "game/rules/Commands.h"

namespace game {

void CommandsPair::execute() {
    if (command1) command1->execute();
    if (command2) command2->execute();
    executed = true;
}

void CommandsPair::unexecute() {
    if (command2) command2->unexecute();
    if (command1) command1->unexecute();
    executed = false;
}

void MoveCardSolitCommand::execute() {
    manager->Move(id, dest_id);
    executed = true;
}

// parent_id must be read before the move runs, because afterwards the card's parent is dest_id.
void MoveCardSolitCommand::unexecute() {
    manager->Move(id, parent_id);
    executed = false;
}

void TurnCardSolitCommand::execute() {
    manager->TurnCard(id);
    executed = true;
}

// Undo makes the same call as execute, so it relies on TurnCard being a toggle.
void TurnCardSolitCommand::unexecute() {
    manager->TurnCard(id);
    executed = false;
}

void ShiftDeckSolitCommand::execute() {
    manager->ShiftDeck();
    executed = true;
}

void ShiftDeckSolitCommand::unexecute() {
    manager->UndoShiftDeck();
    executed = false;
}

void TurnDeckSolitCommand::execute() {
    manager->ReverseDeck(false);
    executed = true;
}

void TurnDeckSolitCommand::unexecute() {
    manager->ReverseDeck(true);
    executed = false;
}

void ScoringCommand::execute() {
    manager->Score(score);
    executed = true;
}

// A score of 10 is taken back as Score(-10).
void ScoringCommand::unexecute() {
    manager->Score(-score);
    executed = false;
}

void SetThronCradCommand::execute() {
    manager->SetThronCardMove(id, true);
    executed = true;
}

void SetThronCradCommand::unexecute() {
    manager->SetThronCardMove(id, false);
    executed = false;
}

void SetCommunityCardCommand::execute() {
    manager->SetCommunityCardMove(id, true);
    executed = true;
}

void SetCommunityCardCommand::unexecute() {
    manager->SetCommunityCardMove(id, false);
    executed = false;
}

} // namespace game
