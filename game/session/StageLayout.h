#pragma once

// The game scene's layout by orientation and ratio: on every orientation change, window resize or
// change of the banner strip it sets the board's area between the HUD's bars above the banner,
// turns the board for the orientation and the hand setting, shrinks it on square low-density
// screens, and has the HUD lay out its bars, buttons and windows. Main thread only.

#include <functional>

#include "game/ui/layout/CanvasSmartOrientation.h"
#include "game/ui/layout/ScreenLayout.h"

namespace session {

class BoardView;
class IGameHud;

class SmartOrientationStage : public gameui::CanvasSmartOrientation {
public:
    static constexpr float kScaleDpi = 360;

    float sc = 0.8f; // the board's scale on square screens of low density

    // The board (its object is the board's area), the HUD (none: the board takes the whole room
    // above the banner) and the banner strip's height in screen pixels (none: no banner).
    void Setup(BoardView* board, IGameHud* hud, std::function<float()> bannerPixels);
    const gameui::ScreenLayout& Layout() const { return _layout; }
    // A screen ratio below 1.5 and a density below 360 dpi.
    static bool IsScaleNeeded(float ratio, float dpi) { return ratio < 1.5f && dpi < kScaleDpi; }

protected:
    // The scene's canvas keeps its balanced width-or-height match, so the HUD and the windows keep
    // their sizes in both orientations.
    void ChangeCanvasMatching(bool isVertical) override;
    void OnDeviceOrientationChanged(bool isVertical) override;
    void Update() override;

private:
    void RefreshUi(bool isVertical);
    float BannerUnits() const;

    BoardView* _board = nullptr;
    IGameHud* _hud = nullptr;
    std::function<float()> _bannerPixels;
    gameui::ScreenLayout _layout;
    engine::Vector2 _canvasSize;
    float _banner = -1;
    bool _vertical = true;
    bool _lastHandSet = false;
    double _timeLastScaled = -1;
};

} // namespace session
