/*
 * Forwards each command to the viewer; where undo exists, it calls the same viewer method with the
 * old parent, the old face or the opposite direction.
 */
#include "game/rules/ViewCommands.h"

namespace game {

void MoveCardCommand::execute() {
    if (!loadSuccess || loadSuccess()) viewer->MoveCard(id, dest_id, animation, false);
    executed = true;
}

void MoveCardCommand::unexecute() {
    viewer->MoveCard(id, parent_id, animation, false);
    executed = false;
}

void TurnCardCommand::execute() {
    viewer->TurnCard(id, true);
    executed = true;
}

void TurnCardCommand::unexecute() {
    // Restores the recorded face, so a card that was already open stays open.
    viewer->TurnCard(id, open);
    executed = false;
}

void ShiftDeckCommand::execute() {
    viewer->ShiftDeck(forward);
    executed = true;
}

void ShiftDeckCommand::unexecute() {
    viewer->ShiftDeck(!forward);
    executed = false;
}

void TurnDeckCommand::execute() {
    viewer->TurnDeck(forward);
    executed = true;
}

void TurnDeckCommand::unexecute() {
    viewer->TurnDeck(!forward);
    executed = false;
}

void MoveHintCommand::execute() {
    // The last argument asks the viewer to bring the card back.
    viewer->MoveCard(id, dest_id, true, true);
}

void ShakeCardCommand::execute() {
    viewer->ShakeCard(id);
}

} // namespace game
