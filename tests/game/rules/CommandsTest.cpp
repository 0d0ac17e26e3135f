/*
 * Checks the undoable commands of the game, which come in two kinds: model commands act on a
 * Solitaire through a manager, view commands act on a Board through a viewer. Recording subclasses
 * of both write to one shared log, so a test can compare the exact calls and their order across
 * the two sides. The first tests run single commands and pairs by hand. The later ones use a
 * fixture with a dealt game, where CommandBuilder combines moves, turns, points and marks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/rules/CalendarParser.h"
#include "game/rules/CommandBuilder.h"
#include "game/rules/SolutionReplay.h"
#include "tests/game/rules/CardIds.h"

namespace game {
namespace {

using namespace testids;
using State = ContractCommand::State;
using Log = std::vector<std::string>;

// Records every call of the model commands, then applies it to the model.
class RecordingManager : public ReplayManager {
public:
    RecordingManager(Solitaire& solitaire, Log& log) : ReplayManager(solitaire), _log(&log) {}
    // The comma operator logs the call before the base class acts on it, so the log keeps the
    // order in which calls reached the manager.
    void Move(int id, int destId) override { Record("Move", id, destId), ReplayManager::Move(id, destId); }
    void TurnCard(int id) override { Record("TurnCard", id), ReplayManager::TurnCard(id); }
    void ShiftDeck() override { Record("ShiftDeck"), ReplayManager::ShiftDeck(); }
    void UndoShiftDeck() override { Record("UndoShiftDeck"), ReplayManager::UndoShiftDeck(); }
    void ReverseDeck(bool back) override { Record("ReverseDeck", back), ReplayManager::ReverseDeck(back); }
    void Score(int delta) override { Record("Score", delta), ReplayManager::Score(delta); }
    void SetThronCardMove(int id, bool moved) override {
        Record("SetThron", id, moved), ReplayManager::SetThronCardMove(id, moved);
    }
    void SetCommunityCardMove(int id, bool moved) override {
        Record("SetCommunity", id, moved), ReplayManager::SetCommunityCardMove(id, moved);
    }

private:
    template <class... A>
    void Record(const char* name, A... args) {
        // std::to_string turns a bool into 0 or 1, which is why expected lines read "ReverseDeck
        // 0" or "SetThron 9 1".
        std::string line = name;
        ((line += " " + std::to_string(args)), ...);
        _log->push_back(line);
    }
    Log* _log;
};

// Records every call of the view commands, then applies it to the board graph.
class RecordingViewer : public ReplayViewer {
public:
    RecordingViewer(Board& board, Log& log) : ReplayViewer(board), _log(&log) {}
    void MoveCard(int id, int dest, bool animation, bool back) override {
        Record("view MoveCard", id, dest, animation, back), ReplayViewer::MoveCard(id, dest, animation, back);
    }
    void TurnCard(int id, bool isOpen) override {
        Record("view TurnCard", id, isOpen), ReplayViewer::TurnCard(id, isOpen);
    }
    // Only logged: unlike the other overrides here, it does not pass the call on to the base
    // class.
    void ShakeCard(int id) override { Record("view ShakeCard", id); }
    int ShiftDeck(bool forward) override { return Record("view ShiftDeck", forward), ReplayViewer::ShiftDeck(forward); }
    void TurnDeck(bool forward) override { Record("view TurnDeck", forward), ReplayViewer::TurnDeck(forward); }

private:
    template <class... A>
    void Record(const char* name, A... args) {
        std::string line = name;
        ((line += " " + std::to_string(args)), ...);
        _log->push_back(line);
    }
    Log* _log;
};

// A dealt game: the deal order puts C8 on pile 1, D7 over a face-down D13 on pile 2, S8 on pile 3,
// S1 on pile 4, H2 on pile 5 and H7 as the first stock card.
std::vector<Card> GameDeck() {
    // 0 marks a free place. Piles of 1 to 7 cards are dealt in turn, so their top cards fall on
    // indices 0, 2, 5, 9, 14, 20 and 27, and the stock starts at 28.
    std::vector<int> order(52, 0);
    order[0] = C(8);
    order[1] = D(13);
    order[2] = D(7);
    order[5] = S(8);
    order[9] = S(1);
    order[14] = H(2);
    order[28] = H(7);
    // One slot per id plus slot 0, which the free places mark as used; the ids to hand out start
    // at 1.
    std::vector<bool> used(53, false);
    for (int id : order) used[id] = true;
    int next = 1;
    // Fill the free places with the lowest unused ids. There are 45 of each, so next never runs
    // past 52.
    for (int& id : order) {
        if (id != 0) continue;
        while (used[next]) ++next;
        id = next;
        used[next] = true;
    }
    return CalendarParser().DeckParse(CalendarParser().GetDeckStringOfOrder(order)).cards;
}

// A dealt game whose board is built from the model's starting cards, with a builder wired to both.
// The builder reads standard and loaded through lambdas, so a test can change them after
// construction.
class Commands : public ::testing::Test {
protected:
    Commands()
        : solitaire(GameDeck(), {}, 1),
          manager(solitaire, log),
          viewer(board, log),
          builder(solitaire, manager, viewer,
                  {[this] { return standard; }, [this] { return loaded; },
                   [this](const std::string& line) { errors.push_back(line); }}) {
        solitaire.SetBoard(&board);
        ConstantContainer ids = solitaire.GetStackHolderId();
        viewer.Init(ids.NULL_CARD(), ids.DECK_STACK_HOLDER(), ids.FOUNDATION_STACK_HOLDER(), ids.TABLEAU_STACK_HOLDER(),
                    solitaire.GetStartingCards(), Board::StandardDealContract());
    }

    // A player's move as the controller builds it: the board object below and its face.
    CommandPtr PlayerMove(int id, int dest) {
        // The parent and its face are read now, so build the command just before executing it: if
        // the board changes in between, the undo would return the card to an old parent.
        const CardNode* below = board.FindCardItem(id)->parentCard;
        return builder.CreateMoveCardAndTryOpenParentCommand(id, dest, below->Id, below->isOppened, true);
    }
    // The model's own face of a card, kept apart from isOppened on the board, so tests check both.
    bool ModelOpen(int id) { return solitaire.data.IdAnalizator(id).card->isOpened; }

    bool standard = true;
    bool loaded = true;
    // The order of declaration matters: members are constructed from the top down, and the
    // manager, viewer and builder refer to the ones above them.
    Log log, errors;
    Solitaire solitaire;
    Board board;
    RecordingManager manager;
    RecordingViewer viewer;
    CommandBuilder builder;
};

TEST(ModelCommands, ExecuteAndUndoEveryKind) {
    Solitaire solitaire(GameDeck(), {}, 1);
    Log log;
    RecordingManager manager(solitaire, log);
    // The move takes the card, its destination and its former parent, so its undo goes to 4.
    // TurnCard toggles the face, which makes it its own undo.
    struct Case {
        CommandPtr command;
        const char* execute;
        const char* undo;
    } cases[] = {
        {std::make_shared<MoveCardSolitCommand>(manager, 5, -104, 4), "Move 5 -104", "Move 5 4"},
        {std::make_shared<TurnCardSolitCommand>(manager, 7), "TurnCard 7", "TurnCard 7"},
        {std::make_shared<ShiftDeckSolitCommand>(manager), "ShiftDeck", "UndoShiftDeck"},
        {std::make_shared<TurnDeckSolitCommand>(manager), "ReverseDeck 0", "ReverseDeck 1"},
        {std::make_shared<ScoringCommand>(manager, 10), "Score 10", "Score -10"},
        {std::make_shared<SetThronCradCommand>(manager, 9), "SetThron 9 1", "SetThron 9 0"},
        {std::make_shared<SetCommunityCardCommand>(manager, 9), "SetCommunity 9 1", "SetCommunity 9 0"},
    };
    for (const Case& c : cases) {
        auto* model = dynamic_cast<ModelCommand*>(c.command.get());
        log.clear();
        c.command->execute();
        EXPECT_TRUE(model->executed);
        c.command->unexecute();
        EXPECT_FALSE(model->executed);
        EXPECT_EQ(log, (Log{c.execute, c.undo}));
    }
}

TEST(ViewCommands, ExecuteAndUndoEveryKind) {
    Board board;
    Log log;
    RecordingViewer viewer(board, log);
    bool loaded = true;
    // A logged MoveCard shows id, destination, animation and back. The last argument of
    // TurnCardCommand is the face to restore: with false the undo closes the card, with true it
    // stays open. The hint and the shake change nothing lasting, so their undo makes no call.
    struct Case {
        CommandPtr command;
        Log execute;
        Log undo;
    } cases[] = {
        {std::make_shared<MoveCardCommand>(viewer, 5, -104, 4, true, [&] { return loaded; }),
         {"view MoveCard 5 -104 1 0"},
         {"view MoveCard 5 4 1 0"}},
        {std::make_shared<TurnCardCommand>(viewer, 7, false), {"view TurnCard 7 1"}, {"view TurnCard 7 0"}},
        {std::make_shared<TurnCardCommand>(viewer, 7, true), {"view TurnCard 7 1"}, {"view TurnCard 7 1"}},
        {std::make_shared<ShiftDeckCommand>(viewer, true), {"view ShiftDeck 1"}, {"view ShiftDeck 0"}},
        {std::make_shared<TurnDeckCommand>(viewer, true), {"view TurnDeck 1"}, {"view TurnDeck 0"}},
        {std::make_shared<MoveHintCommand>(viewer, 5, 18), {"view MoveCard 5 18 1 1"}, {}},
        {std::make_shared<ShakeCardCommand>(viewer, 5), {"view ShakeCard 5"}, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.command->execute();
        EXPECT_EQ(log, c.execute);
        log.clear();
        c.command->unexecute();
        EXPECT_EQ(log, c.undo);
    }
}

TEST(ViewCommands, MoveWhileLoadingOnlyCountsAsDone) {
    Board board;
    Log log;
    RecordingViewer viewer(board, log);
    bool loaded = false;
    // The lambda captures loaded by reference, so this same command sees the value change below.
    MoveCardCommand move(viewer, 5, -104, 4, false, [&] { return loaded; });
    move.execute();
    EXPECT_TRUE(move.executed);
    EXPECT_TRUE(log.empty());
    loaded = true;
    move.unexecute(); // the undo moves the card back in any case
    EXPECT_EQ(log, Log{"view MoveCard 5 4 0 0"});
}

TEST(Pairs, UndoRunsTheSecondMemberFirst) {
    Log log;
    Solitaire solitaire(GameDeck(), {}, 1);
    RecordingManager manager(solitaire, log);
    // inner is the second member of the outer pair, so the undo has to reverse at both levels: 3,
    // 2, then 1.
    auto inner = std::make_shared<CommandsPair>(std::make_shared<ScoringCommand>(manager, 2),
                                                std::make_shared<ScoringCommand>(manager, 3));
    CommandsPair pair(std::make_shared<ScoringCommand>(manager, 1), inner);
    pair.execute();
    EXPECT_TRUE(pair.executed && inner->executed);
    pair.unexecute();
    EXPECT_FALSE(pair.executed || inner->executed);
    EXPECT_EQ(log, (Log{"Score 1", "Score 2", "Score 3", "Score -3", "Score -2", "Score -1"}));
    // A null second member is allowed; the pair then runs the first one alone.
    CommandsPair alone(std::make_shared<ScoringCommand>(manager, 4), nullptr);
    log.clear();
    alone.execute();
    alone.unexecute();
    EXPECT_EQ(log, (Log{"Score 4", "Score -4"}));
}

TEST_F(Commands, StandardTableauPointsOncePerCardUntilUndone) {
    CommandPtr draw = builder.CreateShiftDeckCommand();
    draw->execute();
    ASSERT_EQ(board.PileIds(kWaste), std::vector<int>{H(7)});
    CommandPtr move = PlayerMove(H(7), C(8));
    move->execute();
    EXPECT_EQ(manager.score, 5);
    EXPECT_TRUE(solitaire.GetCommunityCardMove(H(7)));
    EXPECT_EQ(board.PileIds(T1), (std::vector<int>{C(8), H(7)}));
    // The undo clears the card's mark along with its 5 points; if the mark stayed set, repeating
    // the move below would earn nothing.
    move->unexecute();
    EXPECT_EQ(manager.score, 0);
    EXPECT_FALSE(solitaire.GetCommunityCardMove(H(7)));
    EXPECT_EQ(board.PileIds(kWaste), std::vector<int>{H(7)});
    // The model keeps stock and waste in one list: the next card to draw is at the front, the last
    // drawn at the back.
    EXPECT_EQ(solitaire.data.holder[DECK_INDEX].element.back().id, H(7));
    PlayerMove(H(7), C(8))->execute();
    EXPECT_EQ(manager.score, 5);
}

TEST_F(Commands, VegasPaysOnlyTheFirstFoundationMove) {
    standard = false;
    PlayerMove(D(7), S(8))->execute(); // tableau: nothing in Vegas
    EXPECT_EQ(manager.score, 0);
    EXPECT_FALSE(solitaire.GetCommunityCardMove(D(7)));
    PlayerMove(S(1), kSpades)->execute();
    EXPECT_EQ(manager.score, 5);
    // The Ace leaves the foundation for H2 and returns; the total must still be 5 after its second
    // arrival.
    PlayerMove(S(1), H(2))->execute();
    PlayerMove(S(1), kSpades)->execute();
    EXPECT_EQ(manager.score, 5);
}

TEST_F(Commands, StandardFoundationMovePaysTen) {
    PlayerMove(S(1), kSpades)->execute();
    EXPECT_EQ(manager.score, 10);
    EXPECT_TRUE(solitaire.GetThronCardMove(S(1)));
}

TEST_F(Commands, UncoveringMoveTurnsBothHalvesAndUndoesInPairOrder) {
    ASSERT_FALSE(board.FindCardItem(D(13))->isOppened);
    CommandPtr move = PlayerMove(D(7), S(8));
    log.clear();
    move->execute();
    // D7 is id 7, S8 is 8 + 13 x 3 = 47 and D13 is 13. The model move and turn run first, then the
    // same two on the view, then the points and the mark.
    EXPECT_EQ(log, (Log{"Move 7 47", "TurnCard 13", "view MoveCard 7 47 1 0", "view TurnCard 13 1", "Score 5",
                        "SetCommunity 7 1"}));
    EXPECT_TRUE(ModelOpen(D(13)));
    EXPECT_TRUE(board.FindCardItem(D(13))->isOppened);
    log.clear();
    move->unexecute();
    // The exact reverse on both sides: D13 is turned face down before D7 comes back to lie on it.
    EXPECT_EQ(log, (Log{"SetCommunity 7 0", "Score -5", "view TurnCard 13 0", "view MoveCard 7 13 1 0", "TurnCard 13",
                        "Move 7 13"}));
    EXPECT_FALSE(ModelOpen(D(13)));
    EXPECT_FALSE(board.FindCardItem(D(13))->isOppened);
    EXPECT_EQ(board.PileIds(T2), (std::vector<int>{D(13), D(7)}));
}

TEST_F(Commands, MoveOffAFaceUpCardTurnsNothing) {
    PlayerMove(D(7), S(8))->execute();
    CommandPtr move = PlayerMove(D(7), C(8)); // off the face-up S8; D7 has earned its tableau points
    log.clear();
    move->execute();
    // C8 is 8 + 13 x 2 = 34. A TurnCard here would toggle the open S8 and close it in the model.
    EXPECT_EQ(log, (Log{"Move 7 34", "view MoveCard 7 34 1 0"}));
    EXPECT_TRUE(ModelOpen(S(8)));
    EXPECT_TRUE(board.FindCardItem(S(8))->isOppened);
    move->unexecute();
    EXPECT_TRUE(ModelOpen(S(8)));
    EXPECT_EQ(board.PileIds(T3).back(), D(7));
}

TEST_F(Commands, DrawCounts) {
    // Counts 1 to 3 draw that many cards; 0 and 4 lie outside that range and draw one.
    struct Case {
        int count;
        int drawn;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1}};
    for (const Case& c : cases) {
        CommandPtr draw = builder.CreateShiftDeckCommand(c.count);
        draw->execute();
        EXPECT_EQ(board.PileIds(kWaste).size(), static_cast<size_t>(c.drawn)) << c.count;
        EXPECT_EQ(solitaire.DeckRestCardsCount(), 24 - c.drawn) << c.count;
        // The undo leaves the full stock of 24 for the next case, with H7 first to be drawn again.
        draw->unexecute();
        EXPECT_TRUE(board.PileIds(kWaste).empty());
        EXPECT_EQ(solitaire.data.holder[DECK_INDEX].element.front().id, H(7));
        for (const Card& card : solitaire.data.holder[DECK_INDEX].element) EXPECT_FALSE(card.isOpened);
    }
}

TEST_F(Commands, RecycleAndItsUndo) {
    for (int k = 0; k < 24; ++k) builder.CreateShiftDeckCommand()->execute();
    CommandPtr recycle = builder.CreateTurnDeckCommand();
    recycle->execute();
    EXPECT_EQ(solitaire.DeckRestCardsCount(), 24);
    EXPECT_EQ(board.Chain(board.GetStockStack()).back()->Id, H(7)); // drawn first again
    for (const Card& card : solitaire.data.holder[DECK_INDEX].element) EXPECT_FALSE(card.isOpened);
    // The undo puts the cards back on the waste face up, with H7 at the bottom as the first one
    // drawn.
    recycle->unexecute();
    EXPECT_TRUE(solitaire.IsDeckEmpty());
    EXPECT_EQ(board.PileIds(kWaste).front(), H(7));
    for (const Card& card : solitaire.data.holder[DECK_INDEX].element) EXPECT_TRUE(card.isOpened);
}

TEST_F(Commands, ReplayListUnfoldsDrawsAndSkipsWhatItCannotPlay) {
    std::vector<ContractCommand> solution = {{State::ShiftDeckThird, -1, -1},
                                             {State::ShiftDeckTwice, -1, -1},
                                             {State::Nothing, -1, -1},
                                             {static_cast<State>(8), -1, -1},
                                             {State::Move, 99, -105},
                                             {State::TurnCard, 13, -1},
                                             {State::Move, 7, 47},
                                             {State::ReverseDeck, -1, -1},
                                             {State::ShiftDeckOnece, -1, -1}};
    // Unfolded, a draw of three gives three commands and a draw of two gives two. The turn, the
    // move, the recycle and the last draw add one each, which makes 9. The Nothing entry, state 8
    // and the move of unknown card 99 give none.
    EXPECT_EQ(builder.ConvertContractCommandToICommand(solution, true).size(), 3u + 2u + 1u + 1u + 1u + 1u);
    // Of the three skipped entries only the unknown card is reported.
    EXPECT_EQ(errors, Log{"cant  find card with id99"});
    std::vector<CommandPtr> folded = builder.ConvertContractCommandToICommand(solution, false);
    ASSERT_EQ(folded.size(), 6u);
    log.clear();
    folded[0]->execute();
    EXPECT_EQ(board.PileIds(kWaste).size(), 3u);
    folded[1]->execute();
    EXPECT_EQ(board.PileIds(kWaste).size(), 5u);
    folded[2]->execute();        // the turn
    folded[3]->execute();        // the move, parent read when the list was built
    EXPECT_EQ(manager.score, 0); // no points on replay
    // The turn was an entry of its own. Had the move turned its parent as well, the toggle would
    // have closed D13 again.
    EXPECT_TRUE(ModelOpen(D(13)));
    auto* pair = dynamic_cast<CommandsPair*>(folded[3].get());
    ASSERT_NE(pair, nullptr);
    // command1 is the model half and command2 the view half; each keeps its own parent for the
    // undo, and the two must agree.
    EXPECT_EQ(dynamic_cast<MoveCardSolitCommand*>(pair->command1.get())->parent_id, D(13));
    EXPECT_EQ(dynamic_cast<MoveCardCommand*>(pair->command2.get())->parent_id, D(13));
}

TEST_F(Commands, ViewMovesWaitForTheLoadButModelMovesAreTheControllersMatter) {
    loaded = false;
    CommandPtr move = builder.CreateUnitarMoveCommand(D(7), S(8), D(13), true);
    log.clear();
    move->execute();
    EXPECT_EQ(log, Log{"Move 7 47"}); // the view move only counts as done
    // Model and board now disagree: the model has D7 on S8 while the board still has it on D13.
    // Whoever runs such commands has to hold them back until loading is done.
    EXPECT_EQ(board.PileIds(T2).back(), D(7));
}

} // namespace
} // namespace game
