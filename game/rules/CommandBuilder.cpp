/*
 * Builds the command objects for moves, card turns and deck actions. A step usually pairs a
 * command on the manager, which changes the model, with one on the viewer, which changes the
 * picture, so that both travel as one unit. Player moves can also carry a turn of the card below
 * and a score, while solution steps are converted one by one without either. What a command needs
 * to know about the position is read while it is being built.
 */
#include "game/rules/CommandBuilder.h"

namespace game {

namespace {

CommandPtr Pair(CommandPtr first, CommandPtr second) {
    return std::make_shared<CommandsPair>(std::move(first), std::move(second));
}

} // namespace

// Only the addresses of solitaire, manager and viewer are kept, so all three must outlive the
// builder.
CommandBuilder::CommandBuilder(Solitaire& solitaire, IManagerBaseCommands& manager, IViewBaseCommands& viewer,
                               CommandBuilderContext context)
    : _solitaire(&solitaire), _manager(&manager), _viewer(&viewer), _context(std::move(context)) {}

CommandPtr CommandBuilder::ViewMove(int id, int destId, int viewParentId, bool animation) {
    return std::make_shared<MoveCardCommand>(*_viewer, id, destId, viewParentId, animation, _context.loadSuccess);
}

// Build this before the move is carried out: the current parent, the card to open and the paid
// flags are read here from the position as it stands. The result nests as model and view, with the
// points pair added last when one is due.
CommandPtr CommandBuilder::CreateMoveCardAndTryOpenParentCommand(int id, int destId, int viewParentId,
                                                                 bool viewParentOpen, bool animation) {
    CommandPtr model = std::make_shared<MoveCardSolitCommand>(*_manager, id, destId, _solitaire->GetParentID(id));
    CommandPtr view = ViewMove(id, destId, viewParentId, animation);
    // The model's turn flips the card, so a face-up card below must not get one.
    int down = _solitaire->ShouldOpenDownCard(id);
    const Board* board = _solitaire->logic.GetBoard();
    const CardNode* below = board && down != NULL_CARD ? board->FindCardItem(down) : nullptr;
    // Without a board, a card to open or a node for it, no turn is added. The model's turn uses
    // the id found here but the view's uses the caller's viewParentId and viewParentOpen, so the
    // caller has to describe the same card.
    if (below && !below->isOppened) {
        model = Pair(model, std::make_shared<TurnCardSolitCommand>(*_manager, down));
        view = Pair(view, std::make_shared<TurnCardCommand>(*_viewer, viewParentId, viewParentOpen));
    }
    CommandPtr move = Pair(model, view);

    CommandPtr points;
    // A card's first landing on a foundation pays HI_PAYMENT in the standard mode and LOW_PAYMENT
    // otherwise; a first landing on the tableau pays LOW_PAYMENT, in the standard mode only. Each
    // score is paired with the command that marks the card as paid, since the mark is what stops a
    // second payment.
    if (_solitaire->IsIdInThronOrThronBase(destId) && !_solitaire->GetThronCardMove(id)) {
        int score = IsStandard() ? HI_PAYMENT : LOW_PAYMENT;
        points = Pair(std::make_shared<ScoringCommand>(*_manager, score),
                      std::make_shared<SetThronCradCommand>(*_manager, id));
    } else if (_solitaire->IsIdInCommunityOrCommunityBase(destId) && !_solitaire->GetCommunityCardMove(id) &&
               IsStandard()) {
        points = Pair(std::make_shared<ScoringCommand>(*_manager, LOW_PAYMENT),
                      std::make_shared<SetCommunityCardCommand>(*_manager, id));
    }
    return points ? Pair(move, points) : move;
}

// Adds no turn and no score, unlike the player's move; in a solution, turning a card is a step of
// its own.
CommandPtr CommandBuilder::CreateUnitarMoveCommand(int id, int destId, int viewParentId, bool animation) {
    return Pair(std::make_shared<MoveCardSolitCommand>(*_manager, id, destId, _solitaire->GetParentID(id)),
                ViewMove(id, destId, viewParentId, animation));
}

CommandPtr CommandBuilder::CreateUnitarTurnCardCommand(int id) {
    return Pair(std::make_shared<TurnCardSolitCommand>(*_manager, id),
                std::make_shared<TurnCardCommand>(*_viewer, id, true));
}

CommandPtr CommandBuilder::CreateShiftDeckCommand() {
    return Pair(std::make_shared<ShiftDeckSolitCommand>(*_manager), std::make_shared<ShiftDeckCommand>(*_viewer, true));
}

// Counts 2 and 3 give one nested command for the whole draw. Other counts, 0 included, give a
// single shift.
CommandPtr CommandBuilder::CreateShiftDeckCommand(int count) {
    CommandPtr d1 = CreateShiftDeckCommand();
    CommandPtr d2 = CreateShiftDeckCommand();
    CommandPtr d3 = CreateShiftDeckCommand();
    if (count == 2) return Pair(d2, d3);
    if (count == 3) return Pair(d1, Pair(d2, d3));
    return d1;
}

CommandPtr CommandBuilder::CreateTurnDeckCommand() {
    return Pair(std::make_shared<TurnDeckSolitCommand>(*_manager), std::make_shared<TurnDeckCommand>(*_viewer, true));
}

// With unfold, a triple shift becomes three list entries; without it, one entry that holds all
// three. The list can therefore be longer than the solution, or shorter, as Nothing, unknown codes
// and moves of a card not on the board add no entry.
std::vector<CommandPtr> CommandBuilder::ConvertContractCommandToICommand(const std::vector<ContractCommand>& solution,
                                                                         bool unfold) {
    using State = ContractCommand::State;
    std::vector<CommandPtr> list;
    const Board* board = _solitaire->logic.GetBoard();
    for (const ContractCommand& step : solution) {
        switch (step.action) {
        case State::Move: {
            const CardNode* card = board ? board->FindCardItem(step.idFrom) : nullptr;
            if (!card) {
                if (_context.errorLog) _context.errorLog("cant  find card with id" + std::to_string(step.idFrom));
                break;
            }
            // A card with nothing below it passes NULL_CARD as its view parent.
            int parent = card->parentCard ? card->parentCard->Id : NULL_CARD;
            list.push_back(CreateUnitarMoveCommand(step.idFrom, step.idTo, parent, true));
            break;
        }
        case State::TurnCard:
            list.push_back(CreateUnitarTurnCardCommand(step.idFrom));
            break;
        case State::ShiftDeckOnece:
            list.push_back(CreateShiftDeckCommand());
            break;
        case State::ShiftDeckTwice:
        case State::ShiftDeckThird: {
            int count = step.action == State::ShiftDeckTwice ? 2 : 3;
            if (unfold) {
                for (int k = 0; k < count; ++k) list.push_back(CreateShiftDeckCommand());
            } else {
                list.push_back(CreateShiftDeckCommand(count));
            }
            break;
        }
        case State::ReverseDeck:
            list.push_back(CreateTurnDeckCommand());
            break;
        default:
            break;
        }
    }
    return list;
}

} // namespace game
