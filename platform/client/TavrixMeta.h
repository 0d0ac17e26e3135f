#pragma once

// The service that runs the coin-booster offer from start to end: it waits for the platform's
// status answer, fetches the booster configuration, keeps interstitials away while a booster popup
// is open, opens the offer when asked, starts the booster when the rewarded ad pays out, watches it
// expire, fetches the configuration again and announces the expiry with an in-app notification.
// It owns the booster handler and, lazily, the three popups in one canvas that survives scenes.

#include "kit/startup/LoadableGameobject.h"
#include "kit/startup/SingletonMonoless.h"
#include "platform/client/CoinBooster.h"
#include "platform/client/MetaPopups.h"

#include <string>

namespace platform {

// The meta canvas: an overlay over every scene, the popups placed under its origin rectangle.
class TavrixMetaContainer : public kit::LoadableGameobject<TavrixMetaContainer> {
public:
    engine::RectTransform* OriginToSpawn();
    void SetRenderMode(bool useWorldCamera);
    bool UseWorldCamera() const { return _useWorldCamera; }
    void SetUseWorldCamera(bool value) { SetRenderMode(value); }

    engine::RectTransform* originToSpawn = nullptr;
    engine::Canvas* canvas = nullptr;

private:
    bool _useWorldCamera = false;
};

class TavrixMeta : public kit::SingletonMonoless<TavrixMeta> {
public:
    static constexpr double kConfirmationSeconds = 3;

    void StartCoinBoosterFlow();
    void ShowBoosterPopup();
    void ShowConfirmationPopup();
    static void SendBoosterAnalyticsEvent();
    static bool IsIntersGranted();
    void SetWorldCameraMode(bool value);

    platform::CoinBoosterPopup* CoinBoosterPopup();
    platform::CoinBoosterConfirmationPopup* CoinBoosterConfirmationPopup();
    platform::NotificationsPopup* NotificationsPopup();
    platform::CoinBoosterHandler& CoinBoosterHandler() { return _coinBoosterHandler; }
    // Meta features of the same kind that this game does not run: none unless a game sets them.
    platform::CelebrationHandler* CelebrationHandler() const { return celebrationHandler; }
    platform::BalanceHandler* BalanceHandler() const { return balanceHandler; }
    platform::CelebrationHandler* celebrationHandler = nullptr;
    platform::BalanceHandler* balanceHandler = nullptr;

    // A booster runs and has not expired.
    bool IsBoosterRunning() const;
    static void Log(const std::string& message);

protected:
    void Setup() override;
    void StartService() override;
    void Tick() override;
    void OnDispose() override;

private:
    template <typename T>
    T* LoadPopup(T*& field);
    engine::Routine ConfigurationRoutine();
    engine::Routine ShowWhenOn();
    void ResumeEarlyTimer();

    TavrixMetaContainer* _metaContainer = nullptr;
    platform::CoinBoosterPopup* _coinBooster = nullptr;
    platform::CoinBoosterConfirmationPopup* _coinBoosterConfirmation = nullptr;
    platform::NotificationsPopup* _notificationsPopup = nullptr;
    platform::CoinBoosterHandler _coinBoosterHandler;
    bool _useWorldCamera = false;
    engine::RoutineHandle _configRoutine, _pendingShow;
    bool _adsConditionAdded = false, _earlyConditionAdded = false;
    engine::CallbackId _rejectedId;
};

} // namespace platform
