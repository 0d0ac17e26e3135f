#pragma once

// The phone's local notifications, as the desktop stands in for them: channels, notifications
// scheduled by id with a fire time, their status, cancelling, and the notification permission.
// Everything scheduled is recorded in the data folder ("notifications.json"), so it outlives the
// run as on a phone and a test can list what was scheduled. A notification whose fire time has
// come counts as delivered (shown) until the displayed ones are cancelled.
//
// Main thread only.

#include "engine/device/WallClock.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3; // default importance
    bool canShowBadge = true;
    bool canBypassDnd = false;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 0; // private
};

struct LocalNotification {
    int id = 0;
    std::string channelId;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    WallClock::TimePoint fireTime{};
};

enum class NotificationStatus {
    Unknown,
    Scheduled,
    Delivered
};

enum class PermissionStatus {
    NotRequested,
    RequestPending,
    Allowed,
    Denied,
    DeniedDontAskAgain,
    NotificationsBlocked
};

// An asked-for permission; its status stays RequestPending until the answer comes.
class PermissionRequest {
public:
    PermissionStatus Status() const { return _status; }

private:
    friend class LocalNotifications;
    PermissionStatus _status = PermissionStatus::RequestPending;
};

class LocalNotifications {
public:
    static void RegisterChannel(const NotificationChannel& channel);
    static std::vector<NotificationChannel> Channels();

    // Schedules a notification on a registered channel; one with the same id is replaced. False
    // when the channel is not registered.
    static bool Send(const LocalNotification& notification);
    static NotificationStatus Status(int id);
    // Notifications not yet due, by fire time; and those already delivered.
    static std::vector<LocalNotification> Scheduled();
    static std::vector<LocalNotification> Displayed();
    static void CancelAllScheduled();
    static void CancelAllDisplayed();

    // Raised from DeliverDue for each notification whose fire time came while the app runs.
    static void SetReceivedListener(std::function<void(const LocalNotification&)> listener);
    static void DeliverDue();

    // The operating system's permission to post notifications.
    static bool IsPermissionGranted();
    // Asks for the permission. The desktop answers with the configured answer at once, or, without
    // one, leaves the request pending until AnswerPendingRequests.
    static std::shared_ptr<const PermissionRequest> RequestPermission();
    static void AnswerPendingRequests(PermissionStatus answer);
    // Desktop settings: the answer the "operating system" gives (default Allowed; nullopt: the
    // player answers through AnswerPendingRequests), and the permission itself.
    static void SetPermissionAnswer(std::optional<PermissionStatus> answer);
    static void SetPermissionGranted(bool granted);

    // The record file, and a fresh read of it (as a new run of the app would see it). Tests that
    // run side by side in one data folder give each its own file (empty: the default).
    static std::filesystem::path RecordFile();
    static void SetRecordFile(std::filesystem::path file);
    static void Reload();
};

} // namespace engine
