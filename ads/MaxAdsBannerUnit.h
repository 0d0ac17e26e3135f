#pragma once

// The banner: created once at initialisation, shown when the game wants it and the cap allows,
// hidden on request; every banner load while it is wanted counts as one show. BannerOverlay draws a
// 70 % black strip of the banner's height along its screen edge.

#include <memory>

#include "ads/AdUnit.h"
#include "ads/AdsSettings.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace ads {

class BannerOverlay {
public:
    static BannerOverlay& instance();
    static bool Exists();
    static void ResetInstance();
    ~BannerOverlay();

    void SetState(bool isShow);
    bool IsBuilt() const { return _panel.Get() != nullptr; }
    bool IsVisible() const;
    bool IsAtBottom() const { return _atBottom; }
    static float BannerHeight() { return BannerHeightRaw(); }
    static float BannerHeightRaw();

private:
    BannerOverlay();
    engine::Routine Creation();
    void Build();

    engine::ObjectRef<engine::GameObject> _root, _panel;
    engine::RoutineHandle _routine;
    bool _atBottom = true;
};

class MaxAdsBannerUnit final : public AdUnit<SettingsBanner, IBannerAdUnit> {
public:
    MaxAdsBannerUnit(SettingsBanner settings, AdUnitServices services);
    ~MaxAdsBannerUnit() override;
    void Initialize() override;
    void Show() override;
    void Hide() override;
    void Dispose() override;
    bool IsWanted() const { return _isShow; }

private:
    bool _isShow = false;
    engine::CallbackId _pauseId;
    std::vector<std::function<void()>> _unsubscribe;
};

} // namespace ads
