/*
 * Drives one card or pile base on the board: a per-frame update runs a flip, a flight and a shake,
 * and pointer events are passed on to the listener. The flip scales only the child picture, while
 * flight, drag and shake move the object's own rect, so a flip can run alongside them. Flight,
 * drag and shake shut one another out through their flags. Awake must run before Init, which
 * already uses the rect.
 */
#include "game/session/CardObject.h"

#include <cmath>

namespace session {

using engine::Vector2;

void CardObject::Awake() {
    _rect = &engine::RectTransform::Ensure(GetGameObject());
}

void CardObject::Init(int id, bool isBase, ICardItemActions* listener, engine::SpritePtr face, engine::SpritePtr back) {
    _id = id;
    _isBase = isBase;
    _listener = listener;
    _face = std::move(face);
    _back = std::move(back);
    GetGameObject().SetName(isBase ? "Base " + std::to_string(id) : "Card id: " + std::to_string(id));
    _rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    _rect->SetPivot({0.5f, 1});
    _rect->SetSizeDelta({180, 250});
    engine::GameObject* picture = GetEngine().CreateObject("Picture", &GetGameObject());
    auto& pictureRect = engine::RectTransform::Ensure(*picture);
    // Anchors spread over the whole parent with a zero size delta make the picture fill the card,
    // whatever its size.
    pictureRect.SetAnchors({0, 0}, {1, 1});
    pictureRect.SetSizeDelta({0, 0});
    _picture = picture->AddComponent<engine::Image>();
    if (isBase) {
        _picture->SetColor(engine::Color(1, 1, 1, 0.18f));
    } else {
        SetFace(false);
    }
}

void CardObject::SetFace(bool open) {
    // A face set at once ends any flip on its way.
    _turn = false;
    _flipPending = false;
    _time = 1;
    SetPictureScale(1);
    ShowSide(open);
}

void CardObject::ShowSide(bool open) {
    _showsFace = open;
    // The side is recorded even for a base, which has no picture to change.
    if (_isBase || !_picture) return;
    _picture->SetSprite(open ? _face : _back);
}

void CardObject::SetBack(engine::SpritePtr back) {
    _back = std::move(back);
    if (!_showsFace) SetFace(false);
}

void CardObject::SetPictures(engine::SpritePtr face, engine::SpritePtr back) {
    _face = std::move(face);
    _back = std::move(back);
    if (!_isBase && _picture) _picture->SetSprite(_showsFace ? _face : _back);
}

// A delayed flip is stored apart from the running turn, so a turn in progress carries on until the
// delay is over and then starts again from full width.
void CardObject::FlipTo(bool open, double delay) {
    if (delay <= 0) {
        _turnOpen = open;
        _turn = true;
        _time = 1;
        return;
    }
    _flipPending = true;
    _flipOpen = open;
    _flipDelay = delay;
}

void CardObject::SetPictureScale(float x) {
    if (!_picture) return;
    engine::RectTransform::Ensure(_picture->GetGameObject()).SetLocalScale({x, 1});
}

void CardObject::PlaceAt(Vector2 place) {
    _flying = false;
    _target = place;
    _velocity = {};
    _rect->SetAnchoredPosition(place);
    if (_onArrive) {
        // The callback is moved out and cleared before it runs, so it runs once and may itself
        // start a new flight with its own callback.
        auto arrive = std::move(_onArrive);
        _onArrive = nullptr;
        arrive();
    }
}

// Turning to a new place keeps the current velocity, and a callback still waiting from an earlier
// flight is dropped unrun. During a drag only the target, time and callback are stored.
void CardObject::FlyTo(Vector2 place, float smoothTime, std::function<void()> onArrive) {
    _target = place;
    _smoothTime = smoothTime;
    _onArrive = std::move(onArrive);
    _shaking = false;
    if (_dragged) return;
    _flying = true;
}

void CardObject::SetDragged(bool dragged) {
    _dragged = dragged;
    if (dragged) {
        _flying = false;
        _shaking = false;
    }
}

void CardObject::Shake() {
    if (_flying || _dragged) return;
    // A shake started during a shake first returns to the saved origin; reading the shifted
    // position as the new origin would make the card drift.
    if (_shaking)
        _rect->SetAnchoredPosition(_originOffset);
    else
        _originOffset = _rect->AnchoredPosition();
    _shaking = true;
    _shakeTimer = 0;
}

void CardObject::SetTakesTouches(bool takes) {
    if (_picture) _picture->raycastTarget = takes;
}

void CardObject::Update() {
    double dt = GetEngine().DeltaTime();
    if (_flipPending) {
        _flipDelay -= dt;
        if (_flipDelay <= 0) {
            _flipPending = false;
            _flipDelay = 0;
            _turnOpen = _flipOpen;
            _turn = true;
            _time = 1;
        }
    }
    if (_turn) {
        // The timer runs from 1 down to -1, which takes 2 / 8 = 0.25 s. At 0.4 the old side is 0.4
        // wide, at -0.4 the new side is.
        _time -= static_cast<float>(dt) * kFlipSpeed;
        if (_time > 0) {
            SetPictureScale(_time);
        } else {
            if (_showsFace != _turnOpen) ShowSide(_turnOpen);
            SetPictureScale(-_time);
            if (_time < -1) {
                _turn = false;
                _time = 1;
                SetPictureScale(1);
            }
        }
    }
    if (_flying) {
        Vector2 now =
            engine::SmoothDamp(_rect->AnchoredPosition(), _target, _velocity, _smoothTime, -1, static_cast<float>(dt));
        // The damped follow only creeps up on its target, so within 5 units the card is put there,
        // which ends the flight and runs the callback.
        if (Vector2::Distance(now, _target) < kArrivalDistance)
            PlaceAt(_target);
        else
            _rect->SetAnchoredPosition(now);
    }
    if (_shaking) {
        _shakeTimer += dt;
        float x = kShakeAmount * std::sin(static_cast<float>(GetEngine().Time()) * kShakeSpeed);
        _rect->SetAnchoredPosition({_originOffset.x + x, _originOffset.y});
        if (_shakeTimer > kShakeTime) {
            _shaking = false;
            _shakeTimer = 0;
            _rect->SetAnchoredPosition(_originOffset);
        }
    }
}

void CardObject::OnPointerDown(engine::PointerEventData&) {
    if (!_listener) return;
    _pressedIn = true;
    _listener->pressByCard(*this);
}

void CardObject::OnPointerUp(engine::PointerEventData&) {
    // A click needs a press that began here; OnBeginDrag clears the flag, so a drag does not end
    // as a click.
    if (!_listener || !_pressedIn) return;
    _pressedIn = false;
    _listener->clickByCard(*this);
}

void CardObject::OnBeginDrag(engine::PointerEventData& e) {
    _pressedIn = false;
    if (!_listener) return;
    _listener->startDragCard(*this);
    // The card keeps its offset from the point where it was pressed.
    _listener->dragCard(e.pressPosition);
}

void CardObject::OnDrag(engine::PointerEventData& e) {
    if (_listener) _listener->dragCard(e.position);
}

void CardObject::OnEndDrag(engine::PointerEventData&) {
    if (_listener) _listener->endDragCard(*this);
}

} // namespace session
