#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/rules/Commands.h"
#include "game/rules/Solitaire.h"
#include "game/rules/ViewCommands.h"

namespace game {

// What the builder reads of the game around it.
struct CommandBuilderContext {
    std::function<bool()> isStandardSet;              // Standard scoring; empty reads as true
    LoadFlag loadSuccess;                             // handed to the view moves
    std::function<void(const std::string&)> errorLog; // the engine's error log
};

// Assembles the model-and-view command pairs of moves, draws, recycles and solution replay, and
// decides the points of a move while building it.
class CommandBuilder {
public:
    static constexpr int LOW_PAYMENT = 5;
    static constexpr int HI_PAYMENT = 10;

    CommandBuilder(Solitaire& solitaire, IManagerBaseCommands& manager, IViewBaseCommands& viewer,
                   CommandBuilderContext context = {});

    // A player's move. viewParentId and viewParentOpen describe the board object under the card
    // before the move; the card uncovered is turned only when it lies face down.
    CommandPtr CreateMoveCardAndTryOpenParentCommand(int id, int destId, int viewParentId, bool viewParentOpen,
                                                     bool animation);
    CommandPtr CreateUnitarMoveCommand(int id, int destId, int viewParentId, bool animation);
    CommandPtr CreateUnitarTurnCardCommand(int id);
    CommandPtr CreateShiftDeckCommand();
    CommandPtr CreateShiftDeckCommand(int count);
    CommandPtr CreateTurnDeckCommand();
    // Solution replay: no points and no automatic turns (a solution lists its own turns). Steps that
    // name a card the board does not hold are skipped with an error line.
    std::vector<CommandPtr> ConvertContractCommandToICommand(const std::vector<ContractCommand>& solution, bool unfold);

    bool IsIdInThronOrThronBase(int id) { return _solitaire->IsIdInThronOrThronBase(id); }
    bool GetThronCardMove(int id) { return _solitaire->GetThronCardMove(id); }
    bool IsIdInCommunityOrCommunityBase(int id) { return _solitaire->IsIdInCommunityOrCommunityBase(id); }
    bool GetCommunityCardMove(int id) { return _solitaire->GetCommunityCardMove(id); }

private:
    bool IsStandard() const { return !_context.isStandardSet || _context.isStandardSet(); }
    CommandPtr ViewMove(int id, int destId, int viewParentId, bool animation);

    Solitaire* _solitaire;
    IManagerBaseCommands* _manager;
    IViewBaseCommands* _viewer;
    CommandBuilderContext _context;
};

} // namespace game
