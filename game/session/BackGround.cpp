/*
 * Shows the chosen table picture on the Image of its own object. SetBackGround records the choice
 * and orientation it drew for, and Update compares them with the current ones each frame,
 * redrawing on a difference.
 */
#include "game/session/BackGround.h"

#include <algorithm>

#include "engine/ui/Ui.h"
#include "game/session/GameSettings.h"
#include "game/ui/art/CardArt.h"

namespace session {

void BackGround::Setup(const gameui::ArtSet* art) {
    // The pointer alone is kept, so the art set must outlive this component.
    _art = art;
    if (auto* image = GetComponent<engine::Image>()) image->raycastTarget = false;
    SetBackGround(GameSettings::Instance().visualPlayBackgroundSet);
}

void BackGround::SetBackGround(int position) {
    auto* image = GetComponent<engine::Image>();
    if (!image) image = GetGameObject().AddComponent<engine::Image>();
    image->raycastTarget = false;
    // The choice is stored as asked for, even when out of range. Storing the corrected index would
    // make Update see a difference and redraw on each frame.
    _position = position;
    _isVertical = engine::UiSystem::Of(GetEngine()).GetInput().IsPortrait();
    const auto* list = _art ? (_isVertical ? &_art->backgroundPortrait : &_art->background) : nullptr;
    if (!list || list->empty()) {
        _shown = 0;
        image->SetSprite(nullptr);
        image->SetColor(engine::Color(0.05f, 0.35f, 0.18f));
        return;
    }
    // A stored choice past the pictures shows the first one.
    _shown = position >= 0 && position < static_cast<int>(list->size()) ? position : 0;
    // Clears the green left from a time without pictures, which would otherwise tint the sprite.
    image->SetColor(engine::Color::White());
    image->SetSprite((*list)[static_cast<size_t>(_shown)]);
}

void BackGround::Update() {
    int wanted = GameSettings::Instance().visualPlayBackgroundSet;
    bool vertical = engine::UiSystem::Of(GetEngine()).GetInput().IsPortrait();
    if (vertical != _isVertical || wanted != _position) SetBackGround(wanted);
}

} // namespace session
