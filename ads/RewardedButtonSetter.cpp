/*
 * Polls the ads facade and mirrors the answer on a button, its image and an indicator. Awake finds
 * the components, Start opens the isInited gate, and from then on enabling, the timer and clicks
 * all end in Refresh.
 */
#include "ads/RewardedButtonSetter.h"

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace ads {

bool RewardedButtonSetter::State() {
    return AdNetworksManager::IsInitialized() && AdNetworksManager::RewardedVideoLoaded() &&
           AdNetworksManager::IsCanShowAds();
}

void RewardedButtonSetter::Awake() {
    _btn = GetGameObject().GetComponent<engine::Button>();
    _image = GetGameObject().GetComponent<engine::Image>();
    if (_image) colorAlphaDefault = _image->GetColor().a;
}

void RewardedButtonSetter::Start() {
    isInited = true;
    // The refresh waits for the next Update, so it does not run in the middle of the click's own
    // handlers.
    if (_btn) _btn->onClick.Add([this] { _refreshNextFrame = true; });
    Refresh();
}

void RewardedButtonSetter::OnEnable() {
    Refresh();
}

void RewardedButtonSetter::Update() {
    if (_refreshNextFrame) {
        _refreshNextFrame = false;
        Refresh();
    }
    timer += GetEngine().GetClock().UnscaledDeltaTime();
    if (timer < TIMECHECK) return;
    timer = 0;
    Refresh();
}

void RewardedButtonSetter::Refresh() {
    if (!isInited) return;
    bool state = State();
    if (_btn) _btn->SetInteractable(state);
    if (isChangeAplha && _image) {
        engine::Color color = _image->GetColor();
        // Computed from the alpha read in Awake, not the current one, so repeated refreshes do not
        // fade it further: 0.8 gives 0.4 each time.
        color.a = state ? colorAlphaDefault : colorAlphaDefault / 2;
        _image->SetColor(color);
    }
    if (engine::GameObject* indicator = _loadingIndicator.Get()) indicator->SetActive(!state);
}

} // namespace ads
