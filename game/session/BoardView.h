#pragma once

// The Klondike board on screen: 52 card objects and 13 pile bases over the position graph, the deal
// animation, moves, turns, shakes, the stock and the waste, the drop targets, the auto-complete taps
// and the flight speeds. It is the command interface of the view commands and relays the player's
// taps, drags and stock presses to the controller.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/ViewCommands.h"
#include "game/session/BoardLayout.h"
#include "game/session/DragDropBoard.h"
#include "game/session/Piles.h"
#include "game/session/SessionPorts.h"

namespace gameui {
struct ArtSet;
}

namespace session {

// What the board tells the controller (board and stock to controller).
class ICardActions {
public:
    virtual ~ICardActions() = default;
    virtual void OnClickCard(int id, int parent_id) = 0;
    virtual void OnDropCard(int id, int parent_id, const std::vector<int>& near_ids) = 0;
    virtual void OnClickDeck() = 0;
    virtual void OnTurnDeck() = 0;
    virtual void OnClickAnywhere() = 0;
    // A tap of the auto-complete: moves the card whatever the auto-tap option says.
    virtual void OnAutoCompleteCard(int id, int parent_id) = 0;
};

// The smoothing times of the flights of each kind.
class SmoothMovementManager {
public:
    enum class Speed {
        Deal = 0,
        Deck = 1,
        Move = 2,
        Undo = 3,
        Hint = 4,
        AutoComplete = 5,
        Solution1x = 6,
        Solution2x = 7,
        Solution3x = 8
    };
    std::array<float, 9> speeds{0.07f, 0.06f, 0.07f, 0.07f, 0.12f, 0.05f, 0.1f, 0.06f, 0.03f};
    float smoothTimeMove = 10;
    Speed currentSpeedType = Speed::Deal;

    void SetMovingSpeed(Speed speed) {
        currentSpeedType = speed;
        int index = static_cast<int>(speed);
        if (index >= 0 && index < 9) smoothTimeMove = speeds[index];
    }
};

class BoardView : public DragDropBoard, public game::IViewBaseCommands {
public:
    static constexpr double kDealCellWait = 0.03;

    // The board's surroundings: the controller, the services asked after taps and drags, whether
    // the game in play has finished loading, and the painted art (none: plain colours).
    void Setup(ICardActions* manager, const SessionServices& services, std::function<bool()> loadSuccess,
               const gameui::ArtSet* art);
    // Whether the player's taps and drags reach the game (the controller blocks them during hint
    // animations, replays and automatic moves).
    void SetInputBlocked(bool blocked) { _inputBlocked = blocked; }
    bool AcceptsInput() const;

    SmoothMovementManager movementManager;
    bool isNewGame = true;
    bool activeAutoMove = false;
    // Set while the controller rebuilds a stored game: moves and draws act at once, unanimated.
    bool restoring = false;

    bool IsDealing() const { return _dealing; }
    bool IsPortrait() const { return _portrait; }
    float CardScale() const { return _scale; }
    PileRef PileOfCard(int id) const;
    int CardsInFoundation() const;

    // IViewBaseCommands
    void Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
              const std::array<int, 7>& tableau_stack_holder, const std::vector<game::Card>& startingCards,
              const std::vector<std::vector<std::string>>& dealContract) override;
    void Restart(const std::vector<int>& list, std::function<void()> callback) override;
    void MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) override;
    void TurnCard(int id, bool isOpen) override;
    void ShakeCard(int id) override;
    void BlinkCard(int id) override { ShakeCard(id); }
    void UnblinkAll() override {}
    int ShiftDeck(bool forward) override;
    void TurnDeck(bool forward) override;

    // A deal laid out at once (a stored game being rebuilt): the starting cards dealt by the pattern
    // without flights.
    void DealInstantly(const std::vector<game::Card>& startingCards,
                       const std::vector<std::vector<std::string>>& dealContract);
    // Every card shows the face the graph gives it and lies at its place, at once.
    void SettleAll();

    // The player's actions, as the touch relays and automated play make them.
    void TapCard(int id);
    void DropCard(int id, const std::vector<int>& nearIds);
    void PressStock();
    // The auto-complete taps: every tableau top in turn until the game is won or they are stopped.
    void StartAutoMove();
    // Lays the board out again for the current container size.
    void UpdateLayout(bool animate);
    // The orientation the watcher reports and the hand setting (left hand: the stock on the left);
    // until it is set the container's shape decides. Cards fit the container either way.
    void SetOrientation(bool vertical, bool handSet);
    // The display settings again: every card takes the chosen back, and the board is laid out
    // again.
    void UpdateViewSettings();
    // Every card takes the chosen face style.
    void ChangeCardFace();
    // The painted art (none: plain colours).
    const gameui::ArtSet* Art() const { return _art; }

    // ICardItemActions (press and click; the drag is the base's)
    void pressByCard(CardObject& card) override;
    void clickByCard(CardObject& card) override;
    void startDragCard(CardObject& card) override;
    void endDragCard(CardObject& card) override;

protected:
    void Awake() override;
    void Update() override;

    bool CanPickUp(const game::CardNode& card) const override;
    std::vector<const game::CardNode*> DropCandidates(const game::CardNode& card) const override;
    void OnDropped(int id, int parentId, const std::vector<int>& nearIds) override;
    void PlaceAll(std::vector<std::pair<int, engine::Vector2>>& places) const override;
    float FlightTime() const override { return movementManager.smoothTimeMove; }
    engine::RectTransform* Container() const override { return _container; }

private:
    engine::Routine DealCards(double waitTime, std::function<void()> callback);
    engine::Routine AutoMoveCard();
    void BuildBases();
    void BuildCards(const std::vector<game::Card>& startingCards);
    // The face (suit 0..3, rank 1..13) and back the settings choose; none without art.
    std::pair<engine::SpritePtr, engine::SpritePtr> Pictures(int suit, int rank) const;
    void RefreshPictures();
    void RemoveCards();
    void SyncFaces(bool animate);
    void AfterPlayerPlacement(int id, int parentBefore);
    // The suit burst of a card that has landed on a foundation.
    void ShowSalute(int id);
    void AskInterstitials();

    ICardActions* _manager = nullptr;
    SessionServices _services;
    std::function<bool()> _loadSuccess;
    const gameui::ArtSet* _art = nullptr;
    engine::RectTransform* _container = nullptr;
    std::vector<std::vector<std::string>> _dealContract;
    bool _dealing = false;
    bool _inputBlocked = false;
    int _stockPressed = game::NULL_CARD;
    bool _portrait = true;
    bool _orientationSet = false, _vertical = true, _handSet = false;
    float _fanDirection = 1;
    float _scale = 1;
    float _ratio = 16.0f / 9.0f;
    engine::Vector2 _size;
    std::array<engine::Vector2, 13> _basePlaces{};
    engine::RoutineHandle _dealRoutine;
    engine::RoutineHandle _autoRoutine;
};

} // namespace session
