#pragma once

// A card or a pile base on screen: its picture (face or back, with the flip), its flight to a
// place on the board, the drag, the shake, and the touch relay to the board.

#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace session {

class CardObject;

// What a card's touches are relayed to (the board).
class ICardItemActions {
public:
    virtual ~ICardItemActions() = default;
    virtual void pressByCard(CardObject& card) = 0;
    virtual void clickByCard(CardObject& card) = 0;
    virtual void startDragCard(CardObject& card) = 0;
    virtual void dragCard(engine::Vector2 position) = 0;
    virtual void endDragCard(CardObject& card) = 0;
};

class CardObject : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler {
public:
    static constexpr float kFlipSpeed = 8;
    static constexpr float kArrivalDistance = 5;
    static constexpr double kShakeTime = 0.15;
    static constexpr float kShakeSpeed = 50;
    static constexpr float kShakeAmount = 20;

    // A card (with its face and back pictures) or, with no pictures, a pile base.
    void Init(int id, bool isBase, ICardItemActions* listener, engine::SpritePtr face, engine::SpritePtr back);
    int Id() const { return _id; }
    bool IsBase() const { return _isBase; }
    engine::RectTransform& Rect() const { return *_rect; }

    // Face up or down at once; the flip animation narrows the shown side and widens the other.
    void SetFace(bool open);
    bool ShowsFace() const { return _showsFace; }
    void FlipTo(bool open, double delay);
    bool IsFlipping() const { return _turn || _flipPending; }
    // The face the card shows once its flip (if any) ends.
    bool TargetFace() const { return _flipPending ? _flipOpen : _turn ? _turnOpen : _showsFace; }
    void SetBack(engine::SpritePtr back);
    // New face and back pictures (another style): the side shown takes its new picture at once, a
    // flip on its way goes on.
    void SetPictures(engine::SpritePtr face, engine::SpritePtr back);

    // The place in the board's space (the anchored position).
    engine::Vector2 Place() const { return _rect->AnchoredPosition(); }
    void PlaceAt(engine::Vector2 place);
    // Flies to the place with a critically damped follow of the smoothing time; onArrive runs once
    // it is there.
    void FlyTo(engine::Vector2 place, float smoothTime, std::function<void()> onArrive = {});
    bool IsFlying() const { return _flying; }
    engine::Vector2 Target() const { return _target; }
    // While dragged the card follows the pointer instead of flying.
    void SetDragged(bool dragged);
    bool IsDragged() const { return _dragged; }
    void Shake();
    bool IsShaking() const { return _shaking; }
    void SetTakesTouches(bool takes);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void SetPictureScale(float x);
    void ShowSide(bool open);

    int _id = -1;
    bool _isBase = false;
    ICardItemActions* _listener = nullptr;
    engine::RectTransform* _rect = nullptr;
    engine::Image* _picture = nullptr;
    engine::SpritePtr _face, _back;
    bool _showsFace = false;
    bool _pressedIn = false;
    // Flip.
    bool _turn = false;
    bool _turnOpen = false;
    float _time = 1;
    double _flipDelay = 0;
    bool _flipPending = false;
    bool _flipOpen = false;
    // Flight.
    bool _flying = false;
    bool _dragged = false;
    engine::Vector2 _target;
    engine::Vector2 _velocity;
    float _smoothTime = 0.1f;
    std::function<void()> _onArrive;
    // Shake.
    bool _shaking = false;
    double _shakeTimer = 0;
    engine::Vector2 _originOffset;
};

} // namespace session
