/*
 * Fits the board and the HUD to the canvas. Orientation callbacks and the per-frame check in
 * Update both end in RefreshUi, which records the canvas size, banner and orientation it used,
 * computes one ScreenLayout from them and applies it to board and HUD alike. Setup must supply the
 * board and HUD before a refresh can place them.
 */
#include "game/session/StageLayout.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/session/BoardView.h"
#include "game/session/GameHud.h"
#include "game/session/GameSettings.h"
#include "game/ui/layout/DeviceOrientationHandler.h"

namespace session {

void SmartOrientationStage::Setup(BoardView* board, IGameHud* hud, std::function<float()> bannerPixels) {
    _board = board;
    _hud = hud;
    _bannerPixels = std::move(bannerPixels);
}

void SmartOrientationStage::ChangeCanvasMatching(bool isVertical) {
    UpdateObjects(isVertical);
    OnDeviceOrientationChanged(isVertical);
}

void SmartOrientationStage::OnDeviceOrientationChanged(bool isVertical) {
    _timeLastScaled = GetEngine().Time();
    RefreshUi(isVertical);
}

// Converts the banner height from screen pixels to canvas units: 150 pixels on a screen 2400 high
// with a canvas 1920 high give 150 * 1920 / 2400 = 120. The guards return 0 for a missing canvas
// or banner and keep the division away from a zero screen height.
float SmartOrientationStage::BannerUnits() const {
    float pixels = _bannerPixels ? _bannerPixels() : 0.0f;
    const engine::Input& input = engine::UiSystem::Of(GetEngine()).GetInput();
    engine::RectTransform* canvas = engine::RectTransform::Of(&GetGameObject());
    float height = canvas ? canvas->GetRect().height : 0;
    if (pixels <= 0 || height <= 0 || input.ScreenHeight() <= 0) return 0;
    return pixels * height / static_cast<float>(input.ScreenHeight());
}

void SmartOrientationStage::Update() {
    engine::RectTransform* canvas = engine::RectTransform::Of(&GetGameObject());
    if (!canvas) return;
    engine::Rect rect = canvas->GetRect();
    float banner = BannerUnits();
    // The hand setting takes effect at once, wherever it was changed.
    bool hand = GameSettings::Instance().isHandSet;
    // Compares with what the last refresh stored. _banner starts at -1, which BannerUnits does not
    // return, so the first check refreshes even if nothing else differs.
    if (rect.width != _canvasSize.x || rect.height != _canvasSize.y || banner != _banner || hand != _lastHandSet)
        RefreshUi(_vertical);
}

void SmartOrientationStage::RefreshUi(bool isVertical) {
    engine::RectTransform* canvas = engine::RectTransform::Of(&GetGameObject());
    if (!canvas) return;
    engine::Rect rect = canvas->GetRect();
    _vertical = isVertical;
    _canvasSize = {rect.width, rect.height};
    _banner = BannerUnits();
    _layout = gameui::ScreenLayout::For(_canvasSize, isVertical, _banner);
    if (_board) {
        auto& area = engine::RectTransform::Ensure(_board->GetGameObject());
        area.SetAnchors({0, 0}, {1, 1});
        area.SetAnchoredPosition({0, 0});
        // The offsets are insets from the stretched anchors: positive lifts the bottom edge,
        // negative lowers the top edge. Without a HUD only the banner strip is kept free.
        area.SetOffsetMin({0, _hud ? _layout.BoardBottom() : _layout.banner});
        area.SetOffsetMax({0, _hud ? -_layout.BoardTop() : 0.0f});
        const engine::Input& input = engine::UiSystem::Of(GetEngine()).GetInput();
        float ratio = gameui::RatioResolution::GetResolution(static_cast<float>(input.ScreenWidth()),
                                                             static_cast<float>(input.ScreenHeight()));
        // A ratio of 1.33 at 264 dpi meets both limits and gives sc; a ratio of exactly 1.5, or
        // 360 dpi, keeps the full size.
        float scale = IsScaleNeeded(ratio, input.Dpi()) ? sc : 1.0f;
        area.SetLocalScale({scale, scale});
        _lastHandSet = GameSettings::Instance().isHandSet;
        _board->SetOrientation(isVertical, _lastHandSet);
        // Comes after the area, scale and orientation are set, so the piles are laid out for the
        // new values.
        _board->UpdateLayout(true);
    }
    if (_hud) _hud->ApplyLayout(_layout);
}

} // namespace session
