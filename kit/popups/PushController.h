#pragma once

// Local reminder notifications: when the player leaves the game a series of reminders is scheduled
// ("Don't miss your bonus!"), never inside the night window; when the player comes back they are all
// cancelled. Texts and times are remote-tunable. The notification permission is asked for once,
// after remote configuration is first available. Main thread only.

#include "engine/device/WallClock.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"

#include <memory>
#include <string>

namespace kit {

struct PushControllerSettings : SerializableSettings<PushControllerSettings> {
    static constexpr const char* kConfigMember = "pushControllerSettings";
    int checkRequestCountRequiredDefault = 1;
    float checkRequestTimeRequiredDefault = 0;
    bool isTriggerPermissionOnStartDefault = true;
    bool isLog = false;         // write the backend's log lines
    bool isTestingMode = false; // with the kit logger's isLog: the schedule counts seconds, not hours
};
TX_JSON_RECORD(PushControllerSettings, checkRequestCountRequiredDefault, checkRequestTimeRequiredDefault,
               isTriggerPermissionOnStartDefault, isLog, isTestingMode)

class IPushController {
public:
    virtual ~IPushController() = default;
    virtual void Schedulle() = 0;
    virtual void Clean() = 0;
    virtual void Dispose() = 0;
    virtual bool IsPermissionGranted() const = 0;
};

// The timing rules of the reminders.
class PushBase : public IPushController {
public:
    static constexpr const char* CHANNEL_ID = "ZeoPushNotificationsController";
    static constexpr int SCHEDULLE_COUNT = 20;

    int id = 0;
    std::string textTitle;
    std::string textText = "Don't miss your bonus!";
    int nightFrom = 22;
    int nightTo = 12;
    int timeToShowFirst = 5;
    int timeToShow = 48;

    std::string Title();
    std::string Text();
    int NightFrom();
    int NightTo();
    int TimeToShowFirst();
    int TimeToShow();

    int Id(int counter) const { return id * 1000 + counter; }
    bool IsDisabled();
    bool IsFirstDelivered() const;
    void SetFirstDelivered(bool delivered);
    engine::WallClock::TimePoint TimeSchedulled() const;
    void SetTimeSchedulled(engine::WallClock::TimePoint time);
    // The fire time of reminder i with the night shift `offset` (hours).
    engine::WallClock::TimePoint GetTimeForId(int i, int offset);

    // "12/28/2026 12:30:00 PM": local time in US English form.
    static std::string FormatUs(engine::WallClock::TimePoint time);

protected:
    void MakeRemoteValues();
    void Log(const std::string& message) const;

    std::unique_ptr<FirebaseRemoteCachedValue<std::string>> _remoteTitle, _remoteText;
    std::unique_ptr<FirebaseRemoteCachedValue<int>> _remoteNightFrom, _remoteNightTo, _remoteTTSFirst, _remoteTTS;
};

// The Android backend over the device's local notifications.
class PushControllerAndroid : public PushBase {
public:
    static constexpr const char* NOTIF_PERMISSION = "android.permission.POST_NOTIFICATIONS";

    PushControllerAndroid();
    ~PushControllerAndroid() override;

    void Schedulle() override;
    void Clean() override;
    void Dispose() override {}
    bool IsPermissionGranted() const override;
    bool IsPermissionDenied() const;

private:
    void Initialize();
    void OnFirebase();
    static engine::Routine RequestPermission(std::weak_ptr<bool> alive);

    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class PushController : public SingletonMonoless<PushController> {
public:
    bool IsPermissionsGranted() const { return _notifications && _notifications->IsPermissionGranted(); }
    IPushController* Notifications() const { return _notifications.get(); }

protected:
    void Setup() override;
    void OnFocusChanged(bool hasFocus) override;
    void OnDispose() override;

private:
    std::unique_ptr<IPushController> _notifications;
};

} // namespace kit
