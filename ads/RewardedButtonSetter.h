#pragma once

// Keeps a rewarded-ad button's look in line with the ads facade: interactable (and at full alpha)
// exactly while a rewarded ad can be shown, refreshed every 0.2 s and after each click; an optional
// loading indicator is shown while it cannot.

#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
} // namespace engine

namespace ads {

class RewardedButtonSetter : public engine::Component {
public:
    static constexpr double TIMECHECK = 0.2;

    bool isChangeAplha = false;
    engine::ObjectRef<engine::GameObject> _loadingIndicator;

    // True when the facade is initialised, its rewarded ad is loaded and ads may show now.
    static bool State();
    void Refresh();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Button* _btn = nullptr;
    engine::Image* _image = nullptr;
    bool isInited = false;
    float colorAlphaDefault = 1;
    double timer = 0;
    bool _refreshNextFrame = false;
};

} // namespace ads
