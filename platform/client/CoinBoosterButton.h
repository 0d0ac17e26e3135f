#pragma once

// The booster icon of the game screen: visible while the booster is on and every open condition
// holds, opens the offer when tapped, counts down a running booster, pulses in its last 10 s and
// explodes at its end. The player may drag it inside the safe area; Draggable keeps the place in
// the preferences store. TavrixBoosterHolder counts started games, gates the icon on them and
// opens the offer by itself once enough games were played.

#include "engine/core/Engine.h"
#include "engine/shared_assets/SharedAssets.h"
#include "engine/ui/Ui.h"
#include "platform/client/MetaPopups.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Draggable : public engine::Component,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
public:
    engine::RectTransform* rectTransform = nullptr;
    engine::RectTransform* safeAreaRectTransform = nullptr;
    engine::Canvas* canvas = nullptr;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    // Moves by a pointer movement in screen pixels (the drag step).
    void MoveBy(engine::Vector2 screenDelta);
    void LoadPosition();
    void SavePosition();
    void ClampToScreen();
    const std::string& SaveKey() const { return _saveKey; }
    // Builds the key from the object's and its parent's names and loads a stored place.
    void Init();

private:
    engine::Vector2 _originalPosition;
    std::string _saveKey;
};

class CoinBoosterButton : public engine::Component {
public:
    static constexpr const char* DEFAULT_TIMER_TEXT = "Boost coins";
    using Condition = std::function<bool()>;

    void RegisterOpenCondition(engine::CallbackId id, Condition condition);
    void DeRegisterOpenCondition(engine::CallbackId id);
    void SubscribeOnClick(engine::CallbackId id, std::function<void()> action);
    void UnsubscribeOnClick(engine::CallbackId id);
    bool CanBeOpened() const;
    bool WantsToOpen() const;
    void Show();
    void Hide();
    void OnClick();
    // Moves the icon to the rectangle's world position, 20 units lower, and optionally makes it a
    // child of that rectangle.
    void PlaceAt(engine::RectTransform& rectTransform, bool overrideHierarchy);
    // Destroys the icon's object, after `delay` seconds of game time when it is positive.
    void SelfDestoy(double delay);
    bool Visible() const { return _visible; }
    std::string TimerText() const { return _timer; }

    MetaAnimator* animator = nullptr;
    engine::RectTransform* mainView = nullptr;
    engine::Button* button = nullptr;
    engine::Text* timerText = nullptr;
    engine::GameObject* arrow = nullptr;
    engine::BoolVariable* muteTxBooster = nullptr;
    bool dragable = true;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetTimer(const std::string& text);
    std::vector<std::pair<engine::CallbackId, Condition>> _openConditions;
    std::vector<std::pair<engine::CallbackId, std::function<void()>>> _onClick;
    engine::CallbackId _ownCondition = engine::CallbackId::Unique(), _ownClick = engine::CallbackId::Unique(),
                       _buttonClick;
    bool _visible = false, _blinks = false;
    std::string _timer;
};

class TavrixBoosterHolder : public engine::Component {
public:
    static constexpr const char* kGamesPlayedKey = "TavrixMetaBoosterHolder.gamesPlayed";

    std::vector<CoinBoosterButton*> coinBoosterButtons;
    // The game thresholds (shared integer variables, so remote values reach them); an absent one
    // counts as 0.
    engine::IntVariable* minGamesToPlayUnlock = nullptr;
    engine::IntVariable* minGamesToAutoOpenPopup = nullptr;
    std::function<bool()> isGameState;        // the game flow is in its Game state
    engine::GameEvent* gameStarted = nullptr; // raised when a game is dealt or restarted

    bool IsIconVisible() const;
    void OnGameStarted();
    void ValidateAutoPopup();
    void ValidateState();
    int GamesPlayed() const { return _gamesPlayed; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override { ValidateState(); }

private:
    int _gamesPlayed = 0;
    bool _boosterPopupAutoShowSuspended = false;
    engine::CallbackId _conditionId = engine::CallbackId::Unique();
};

// The icon's view under a parent rectangle (the game screen's safe area); returns the icon.
CoinBoosterButton* BuildCoinBoosterButton(engine::Engine& engine, engine::RectTransform& safeArea);

} // namespace platform
