/*
 * Schedules a series of local reminders when the game loses focus and cancels it when focus
 * returns. PushController owns the Android backend, whose construction prepares the remote values
 * and the channel, clears leftovers and asks for permission once remote configuration is ready.
 * PushBase computes the fire times, and Schedulle moves them out of the night window and sends
 * them. Permission answers, the time of the last series and the first-delivered mark are kept in
 * preferences and so carry over between runs.
 */
#include "kit/popups/PushController.h"

#include "engine/device/AppInfo.h"
#include "engine/device/LocalNotifications.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/startup/Coroutines.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/settings/ZeoLoggerSettings.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/log/ZeoLogger.h"

#include <cstdio>

namespace kit {
namespace {

// Both flags at 0 mean that no clear answer is stored yet; a grant or a refusal sets exactly one
// of them.
constexpr const char* kGranted = "notifications";
constexpr const char* kDenied = "notif_denied";

std::string Key(const char* format, int id) {
    char text[64];
    std::snprintf(text, sizeof text, format, id);
    return text;
}

DateTime ToDateTime(engine::WallClock::TimePoint time) {
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, DateTime::TicksPerSecond>>>(
            time.time_since_epoch());
    return DateTime::FromTicks(DateTime::UnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

engine::WallClock::TimePoint FromDateTime(DateTime value) {
    const std::chrono::duration<std::int64_t, std::ratio<1, DateTime::TicksPerSecond>> ticks(value.Ticks -
                                                                                             DateTime::UnixEpochTicks);
    return engine::WallClock::TimePoint(std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(ticks));
}

void StoreRaw(const char* key, int value) {
    engine::PlayerPrefs::SetInt(key, value);
    engine::PlayerPrefs::Save();
}

} // namespace

// ---- PushBase ----

void PushBase::MakeRemoteValues() {
    // These values must exist before the getters below are called, as those dereference them
    // unchecked. The fields supply the defaults, and an empty textTitle gives way to the product
    // name.
    const std::string title = textTitle.empty() ? engine::AppInfo::ProductName() : textTitle;
    _remoteTitle = std::make_unique<FirebaseRemoteCachedValue<std::string>>("notification_title", title);
    _remoteText = std::make_unique<FirebaseRemoteCachedValue<std::string>>("notification_text", textText);
    _remoteNightFrom = std::make_unique<FirebaseRemoteCachedValue<int>>("notification_night_from", nightFrom);
    _remoteNightTo = std::make_unique<FirebaseRemoteCachedValue<int>>("notification_night_to", nightTo);
    _remoteTTSFirst = std::make_unique<FirebaseRemoteCachedValue<int>>("notification_timeshow_first", timeToShowFirst);
    _remoteTTS = std::make_unique<FirebaseRemoteCachedValue<int>>("notification_timeshow", timeToShow);
}

std::string PushBase::Title() {
    return _remoteTitle->Value();
}
std::string PushBase::Text() {
    return _remoteText->Value();
}
int PushBase::NightFrom() {
    return _remoteNightFrom->Value();
}
int PushBase::NightTo() {
    return _remoteNightTo->Value();
}
int PushBase::TimeToShowFirst() {
    return _remoteTTSFirst->Value();
}
int PushBase::TimeToShow() {
    return _remoteTTS->Value();
}

// Both delays must be at least 9999 to switch the reminders off. With a first delay of 5 and a
// regular one of 9999, reminders still go out, after 5 h and then 5 + 9999 h.
bool PushBase::IsDisabled() {
    return TimeToShow() > 9998 && TimeToShowFirst() > 9998;
}

bool PushBase::IsFirstDelivered() const {
    return PlayerPrefsManager::GetBool(Key("p%d_d", id));
}
void PushBase::SetFirstDelivered(bool delivered) {
    PlayerPrefsManager::SetBool(Key("p%d_d", id), delivered);
}

// With nothing stored the current time is returned, so on a first run hardly any time seems to
// have passed and Clean does not take the first reminder for delivered.
engine::WallClock::TimePoint PushBase::TimeSchedulled() const {
    return FromDateTime(PlayerPrefsManager::GetDateTime(Key("p%d_stime", id), ToDateTime(engine::WallClock::UtcNow())));
}

void PushBase::SetTimeSchedulled(engine::WallClock::TimePoint time) {
    PlayerPrefsManager::SetDateTime(Key("p%d_stime", id), ToDateTime(time));
}

engine::WallClock::TimePoint PushBase::GetTimeForId(int i, int offset) {
    const int toShow = TimeToShow();
    const int toShowFirst = TimeToShowFirst();
    if (toShow < 9999 || toShowFirst < 9999) {
        // With the defaults 5 and 48 and no offset, reminders 0, 1 and 2 fire after 5, 53 and 101
        // h; once the first counts as delivered, after 48, 96 and 144 h. The sum is made in long
        // long so that large remote values do not overflow int.
        const int first = IsFirstDelivered() ? toShow : toShowFirst;
        const long long count = static_cast<long long>(offset) + first + static_cast<long long>(i) * toShow;
        const bool inSeconds = PushControllerSettings::i().isTestingMode && ZeoLoggerSettings::i().isLog;
        return engine::WallClock::UtcNow() + (inSeconds ? std::chrono::seconds(count) : std::chrono::hours(count));
    }
    Log("Notification disabled");
    return engine::WallClock::FromLocal({2076, 1, 1, 0, 0, 0});
}

std::string PushBase::FormatUs(engine::WallClock::TimePoint time) {
    const engine::LocalDateTime t = engine::WallClock::ToLocal(time);
    // Hour 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", t.month, t.day, t.year, hour12, t.minute, t.second,
                  t.hour < 12 ? "AM" : "PM");
    return text;
}

void PushBase::Log(const std::string& message) const {
    if (PushControllerSettings::i().isLog) ZeoLogger::Log("Push: " + message);
}

// ---- PushControllerAndroid ----

PushControllerAndroid::PushControllerAndroid() {
    Initialize();
}

PushControllerAndroid::~PushControllerAndroid() {
    *_alive = false;
    // The listener captures this, so it has to be removed before the object goes.
    engine::LocalNotifications::SetReceivedListener({});
}

void PushControllerAndroid::Initialize() {
    MakeRemoteValues();
    engine::LocalNotifications::SetReceivedListener([this](const engine::LocalNotification& n) {
        Log("received id " + std::to_string(n.id) + " title " + n.title + " text " + n.text + " channel " +
            n.channelId);
    });
    engine::NotificationChannel channel;
    channel.id = CHANNEL_ID;
    channel.name = "ZeoPushChannel";
    channel.description = "Game notifications";
    channel.importance = 3;
    channel.canShowBadge = true;
    channel.canBypassDnd = false;
    channel.enableLights = false;
    channel.enableVibration = false;
    channel.lockScreenVisibility = 0;
    // Must come before Schedulle sends to CHANNEL_ID: recent Android shows nothing for an
    // unregistered channel.
    engine::LocalNotifications::RegisterChannel(channel);
    Clean();
    FirebaseRemoteConfigController::ExecuteWhenInited([this, alive = std::weak_ptr<bool>(_alive)] {
        if (auto flag = alive.lock(); flag && *flag) OnFirebase();
    });
}

bool PushControllerAndroid::IsPermissionGranted() const {
    return engine::PlayerPrefs::GetInt(kGranted, 0) == 1 || engine::LocalNotifications::IsPermissionGranted();
}

bool PushControllerAndroid::IsPermissionDenied() const {
    return engine::PlayerPrefs::GetInt(kDenied, 0) == 1;
}

void PushControllerAndroid::OnFirebase() {
    if (!IsPermissionGranted() && !IsPermissionDenied()) Coroutines::StartRoutine(RequestPermission(_alive));
}

// Static and given only the weak flag, so the coroutine holds no pointer to a backend that may be
// destroyed while the player decides. It polls once a frame; an answer that comes after
// destruction is not stored.
engine::Routine PushControllerAndroid::RequestPermission(std::weak_ptr<bool> alive) {
    auto request = engine::LocalNotifications::RequestPermission();
    while (request->Status() == engine::PermissionStatus::RequestPending) co_await engine::NextFrame();
    if (auto flag = alive.lock(); !flag || !*flag) co_return;
    const auto answer = request->Status();
    // Any other status leaves both flags at 0, so OnFirebase can ask again on a later run.
    StoreRaw(kGranted, answer == engine::PermissionStatus::Allowed ? 1 : 0);
    StoreRaw(kDenied,
             answer == engine::PermissionStatus::Denied || answer == engine::PermissionStatus::DeniedDontAskAgain ? 1
                                                                                                                  : 0);
}

void PushControllerAndroid::Clean() {
    // With a first delay of 5 h, a series scheduled at 10:00 sets the mark at 16:00 (6 > 5) but
    // not at 14:00 (4). The mark is never taken back here.
    if (!IsFirstDelivered() && engine::WallClock::UtcNow() - TimeSchedulled() > std::chrono::hours(TimeToShowFirst()))
        SetFirstDelivered(true);
    engine::LocalNotifications::CancelAllScheduled();
    engine::LocalNotifications::CancelAllDisplayed();
}

void PushControllerAndroid::Schedulle() {
    // Comes before the permission test, so an older series is removed even when no new one
    // follows, and before SetTimeSchedulled, because it needs the previous series' time.
    Clean();
    if (!IsPermissionGranted() || IsDisabled()) return;
    int offset = 0;
    int skipped = 0;
    const int from = NightFrom();
    const int to = NightTo();
    // i is the place in the series, i + skipped the id counter. Ids with status Delivered are
    // passed over, and as skipped never falls, the ids stay distinct: with 0 and 1 delivered, the
    // series uses 2 to 21.
    for (int i = 0; i < SCHEDULLE_COUNT; ++i) {
        while (engine::LocalNotifications::Status(Id(i + skipped)) == engine::NotificationStatus::Delivered) ++skipped;
        auto time = GetTimeForId(i, offset);
        const int hour = engine::WallClock::ToLocal(time).hour;
        // Fits a window that crosses midnight, such as 22 to 12. Hour 23 adds 12 - 23 + 24 = 13
        // and hour 3 adds 12 - 3 = 9, both reaching the 12 o'clock hour. offset carries on to
        // later reminders, so with 48 h steps they stay at that hour, clock changes aside.
        if (hour >= from || hour < to) {
            offset += hour < from ? to - hour : to - hour + 24;
            time = GetTimeForId(i, offset);
        }
        engine::LocalNotification notification;
        notification.id = Id(i + skipped);
        notification.channelId = CHANNEL_ID;
        notification.title = Title();
        notification.text = Text();
        notification.smallIcon = "push48";
        notification.largeIcon = "push192";
        notification.fireTime = time;
        engine::LocalNotifications::Send(notification);
        Log(Title() + "\nfired at: " + FormatUs(time));
    }
    // When the series was scheduled: once the first reminder's delay has passed, it counts as
    // delivered and later series start with the regular interval.
    SetTimeSchedulled(engine::WallClock::UtcNow());
}

// ---- PushController ----

void PushController::Setup() {
    _notifications = std::make_unique<PushControllerAndroid>();
}

void PushController::OnFocusChanged(bool hasFocus) {
    if (!_notifications) return;
    if (!hasFocus)
        _notifications->Schedulle();
    else
        _notifications->Clean();
}

void PushController::OnDispose() {
    // The Android backend's Dispose does nothing; its listener is removed by the destructor, when
    // _notifications is destroyed.
    if (_notifications) _notifications->Dispose();
}

} // namespace kit
