/*
 * Plays a solution string to its end on a rules model and a board graph together and reports the
 * first fault. ReplaySolution deals both from the same deck. For each step CheckStep judges the
 * position before it, the command builder's commands then change model and board through
 * ReplayManager and ReplayViewer, and ComparePosition confirms that the two still agree. The end
 * checks run only when no step failed.
 */
#include "game/rules/SolutionReplay.h"

#include <algorithm>

#include "game/rules/CalendarParser.h"

namespace game {

// The holder ids are not needed here. The contract is kept because Restart deals with it again, so
// Init must come first.
void ReplayViewer::Init(int, int, const std::array<int, 4>&, const std::array<int, 7>&,
                        const std::vector<Card>& startingCards,
                        const std::vector<std::vector<std::string>>& dealContract) {
    _contract = dealContract;
    _board->Init(startingCards);
    _board->Deal(_contract);
}

void ReplayViewer::Restart(const std::vector<int>& list, std::function<void()> callback) {
    _board->Reset(list);
    _board->Deal(_contract);
    // Runs before Restart returns, since nothing is animated here.
    if (callback) callback();
}

void ReplayViewer::MoveCard(int id, int destination_id, bool, bool move_back_to_parent) {
    if (move_back_to_parent) return; // a hint flight leaves the position as it is
    _board->Attach(id, destination_id);
}

namespace {

using State = ContractCommand::State;

// Seven piles of one to seven cards hide 0 + 1 + 2 + 3 + 4 + 5 + 6 = 21 cards, and each must be
// turned once.
constexpr int kTurnSteps = 21;

std::string StepText(const ContractCommand& step) {
    return CalendarParser().GetCommandString(step);
}

bool IsTableau(const CardNode* pile) {
    return pile && pile->isTableu;
}

// Why a step may not be played now; empty when it may.
std::string CheckStep(const Solitaire& solitaire, const Board& board, const std::vector<ContractCommand>& steps,
                      size_t index, bool isOneCard) {
    // Changes nothing. The order of the tests matters: null pointers are ruled out before later
    // tests read through them.
    const ContractCommand& step = steps[index];
    const CardNode* stock = board.GetStockStack();
    const CardNode* waste = board.GetDeckStack();
    switch (step.action) {
    case State::Nothing:
        return {};
    case State::Move: {
        // The source must be a card id. The destination is not held to that, since a move to an
        // empty pile has only the pile's base to name.
        const CardNode* card = IsCardId(step.idFrom) ? board.FindCardItem(step.idFrom) : nullptr;
        const CardNode* target = board.FindCardItem(step.idTo);
        if (!card) return "the moved card is not on the board";
        if (!target) return "the destination is not on the board";
        if (!card->isOppened) return "the moved card is face down";
        const CardNode* from = Board::PileOf(card);
        const CardNode* to = Board::PileOf(target);
        if (from == stock) return "a stock card cannot be moved";
        // childCard is the card lying on this one. A tableau card may take the cards on it along;
        // a waste or foundation card may not.
        if ((from == waste || (from && from->isFoundation)) && card->hasChildCard()) {
            return "only the top card of the waste or a foundation can be moved";
        }
        if (target->hasChildCard()) return "the destination is not the top of its pile";
        // A face-up card with others on it could otherwise be attached to the top of its own run,
        // closing the chain into a loop.
        if (from == to) return "the destination lies in the card's own pile";
        // Rules out stock and waste as destinations.
        if (!to || !(to->isTableu || to->isFoundation)) return "the destination is not a tableau or foundation pile";
        if (!solitaire.CanAttach(step.idFrom, step.idTo)) return "the drop rules refuse this move";
        return {};
    }
    case State::TurnCard: {
        const CardNode* card = IsCardId(step.idFrom) ? board.FindCardItem(step.idFrom) : nullptr;
        if (!card) return "the turned card is not on the board";
        if (!IsTableau(Board::PileOf(card))) return "only a tableau card is turned";
        if (card->isOppened) return "the turned card is already face up";
        // The turn is written before the move that uncovers the card, so a card must still lie on
        // it here.
        if (!card->childCard) return "a turn comes while the card is still covered";
        // The next step must take away exactly the card lying on the turned one, so a turn can
        // never be the last step. Turning first means that the pile shows no face-down top after
        // either step.
        if (index + 1 >= steps.size() || steps[index + 1].action != State::Move ||
            steps[index + 1].idFrom != card->childCard->Id) {
            return "a turn must come directly before the move of the card lying on it";
        }
        return {};
    }
    case State::ShiftDeckOnece:
    case State::ShiftDeckTwice:
    case State::ShiftDeckThird: {
        // The chain counts the pile's base too, hence the minus one.
        int left = static_cast<int>(board.Chain(stock).size()) - 1;
        if (left == 0) return "a draw from an empty stock";
        if (isOneCard) return step.action == State::ShiftDeckOnece ? std::string() : "draw one draws with code 3 only";
        // With 7 cards left the draws must be three, three and one: ShiftDeckThird,
        // ShiftDeckThird, ShiftDeckOnece.
        State wanted = left >= 3 ? State::ShiftDeckThird : left == 2 ? State::ShiftDeckTwice : State::ShiftDeckOnece;
        if (step.action != wanted) return "draw three draws three cards, or the two or one left";
        return {};
    }
    case State::ReverseDeck:
        if (stock->hasChildCard()) return "a recycle while the stock holds cards";
        if (!waste->hasChildCard()) return "a recycle of an empty waste";
        return {};
    default:
        return "unknown step code";
    }
}

// Model and board must hold every card in the corresponding pile with the same face.
std::string ComparePosition(const Solitaire& solitaire, const Board& board) {
    // Order counts: position k must hold the same card with the same face on both sides.
    auto same = [&](const std::vector<Card>& model, const std::vector<const CardNode*>& shown) {
        if (model.size() != shown.size()) return false;
        for (size_t k = 0; k < model.size(); ++k) {
            if (model[k].id != shown[k]->Id || model[k].isOpened != shown[k]->isOppened) return false;
        }
        return true;
    };
    auto cardsOf = [&](const CardNode* base) {
        std::vector<const CardNode*> cards;
        // Walks from the base upwards, so an empty pile gives an empty list.
        for (const CardNode* node = base->childCard; node; node = node->childCard) cards.push_back(node);
        return cards;
    };
    for (int k = 0; k < THRON_SLOTS_COUNT; ++k) {
        if (!same(solitaire.data.holder[THRON_MIN_INDEX + k].element, cardsOf(board.GetFoundationStacks()[k]))) {
            return "model and board differ on foundation " + std::to_string(k + 1);
        }
    }
    for (int k = 0; k < COMMUNITY_SLOTS_COUNT; ++k) {
        if (!same(solitaire.data.holder[COMMUNITY_MIN_INDEX + k].element, cardsOf(board.GetTableuStacks()[k]))) {
            return "model and board differ on tableau pile " + std::to_string(k + 1);
        }
    }
    // Pile 0 lists the stock front (next drawn) first, then the waste bottom to top.
    std::vector<const CardNode*> deck = cardsOf(board.GetStockStack());
    // The chain runs from the stock's bottom to its top, and the top is drawn next. A chain A, B,
    // C becomes C, B, A before the waste is added.
    std::reverse(deck.begin(), deck.end());
    std::vector<const CardNode*> waste = cardsOf(board.GetDeckStack());
    deck.insert(deck.end(), waste.begin(), waste.end());
    if (!same(solitaire.data.holder[DECK_INDEX].element, deck)) return "model and board differ on stock and waste";
    // The comparisons above find only differences, so a face-down top shared by model and board
    // needs its own test. A root is the bare base of an empty pile.
    for (const CardNode* base : board.GetTableuStacks()) {
        const CardNode* top = Board::Top(const_cast<CardNode*>(base));
        if (!top->isRoot && !top->isOppened) return "a tableau pile shows a face-down top card";
    }
    return {};
}

} // namespace

ReplayResult ReplaySolution(std::string_view deckText, std::string_view solutionText, bool isOneCard) {
    ReplayResult result;
    CalendarParser parser;
    DeckParseResult deck = parser.DeckParse(deckText);
    if (!deck) {
        result.error = "deck: " + deck.error;
        return result;
    }
    SolutionParseResult solution = parser.SolutionCommandsParse(solutionText);
    if (!solution) {
        result.error = "solution: " + solution.error;
        return result;
    }

    // The fixed seed replaces the platform seed used by default.
    Solitaire solitaire(deck.cards, solution.commands, 0);
    Board board;
    // The rules queries read this graph, so it must be set before CheckStep asks CanAttach.
    solitaire.SetBoard(&board);
    ReplayManager manager(solitaire);
    ReplayViewer viewer(board);
    ConstantContainer ids = solitaire.GetStackHolderId();
    // Deals the board from the model's own starting cards; the first comparison below needs this.
    viewer.Init(ids.NULL_CARD(), ids.DECK_STACK_HOLDER(), ids.FOUNDATION_STACK_HOLDER(), ids.TABLEAU_STACK_HOLDER(),
                solitaire.GetStartingCards(), Board::StandardDealContract());
    std::string builderError;
    // The callback writes to builderError by reference, so that string must outlive the builder.
    CommandBuilder builder(solitaire, manager, viewer, {{}, {}, [&](const std::string& line) { builderError = line; }});

    // Finds a fault in the deal itself before any step can be blamed for it.
    if (std::string fault = ComparePosition(solitaire, board); !fault.empty()) {
        result.error = "dealt position: " + fault;
        return result;
    }
    const std::vector<ContractCommand>& steps = solution.commands;
    for (size_t k = 0; k < steps.size(); ++k) {
        const ContractCommand& step = steps[k];
        // Returns the counts of the steps completed so far; the failing step is named from 1 but
        // not counted.
        auto fail = [&](const std::string& why) {
            result.error = "step " + std::to_string(k + 1) + " (" + StepText(step) + "): " + why;
            result.score = manager.score;
            return result;
        };
        if (std::string why = CheckStep(solitaire, board, steps, k, isOneCard); !why.empty()) return fail(why);
        // One step is converted at a time, so each conversion happens on the position left by the
        // step before.
        for (const CommandPtr& command : builder.ConvertContractCommandToICommand({step}, isOneCard))
            command->execute();
        if (!builderError.empty()) return fail(builderError);
        if (std::string fault = ComparePosition(solitaire, board); !fault.empty()) return fail(fault);
        switch (step.action) {
        case State::Move:
            ++result.moves;
            break;
        case State::TurnCard:
            ++result.turns;
            break;
        case State::ReverseDeck:
            ++result.recycles;
            break;
        case State::Nothing:
            break;
        // Only the three draw codes get here, because CheckStep has already refused unknown ones.
        default:
            ++result.draws;
            break;
        }
        result.steps = static_cast<int>(k + 1);
    }
    result.score = manager.score;
    // Checked only at the end, so a wrong count is reported with the full step counts and score.
    if (result.turns != kTurnSteps) {
        result.error = "the solution holds " + std::to_string(result.turns) + " turn steps, not 21";
        return result;
    }
    for (int k = THRON_MIN_INDEX; k <= THRON_MAX_INDEX; ++k) {
        // Tests the model: four piles of 13 make 52 cards. IsComplete below asks the same of the
        // board graph.
        if (solitaire.data.holder[k].element.size() != 13) {
            result.error = "the solution ends before every card is on the foundations";
            return result;
        }
    }
    if (!solitaire.IsComplete()) {
        result.error = "the board does not show a won game";
        return result;
    }
    result.won = true;
    return result;
}

} // namespace game
