/*
 * Keeps notification channels, notifications and the permission in memory and mirrors them to a
 * JSON record. Load reads the record on first use, and Save writes the whole state back after a
 * change. Whether a notification is scheduled or displayed is not stored: IsDue compares its fire
 * time with the clock at the moment of asking. DeliverDue has to be called for the listener to
 * hear of due ones. Permission requests are answered at once or held until AnswerPendingRequests.
 * The shared state has no lock.
 */
#include "engine/device/LocalNotifications.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/device/DeviceFiles.h"
#include "engine/json/Json.h"

#include <algorithm>
#include <fstream>

namespace engine {
namespace {

using nlohmann::json;

struct State {
    bool loaded = false;
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotification> notifications;
    // Not written to the record, so it starts empty after each load.
    std::vector<int> received; // ids already raised through the listener
    bool permissionGranted = false;
    std::optional<PermissionStatus> answer = PermissionStatus::Allowed;
    std::vector<std::shared_ptr<PermissionRequest>> pending;
    std::function<void(const LocalNotification&)> listener;
    std::filesystem::path recordFile;
    bool readOnly = false; // the record file is left alone this run
};

State& S() {
    static State state;
    return state;
}

long long EpochSeconds(WallClock::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// Callers go through Load first; saving before loading would replace the record with empty lists.
void Save() {
    const State& s = S();
    if (s.readOnly) return;
    json channels = json::array();
    for (const auto& c : s.channels)
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"description", c.description},
                            {"importance", c.importance},
                            {"canShowBadge", c.canShowBadge},
                            {"canBypassDnd", c.canBypassDnd},
                            {"enableLights", c.enableLights},
                            {"enableVibration", c.enableVibration},
                            {"lockScreenVisibility", c.lockScreenVisibility}});
    json notifications = json::array();
    for (const auto& n : s.notifications)
        notifications.push_back({{"id", n.id},
                                 {"channel", n.channelId},
                                 {"title", n.title},
                                 {"text", n.text},
                                 {"smallIcon", n.smallIcon},
                                 {"largeIcon", n.largeIcon},
                                 {"fireTime", WallClock::ToIso8601(n.fireTime)},
                                 {"fireTimeUnix", EpochSeconds(n.fireTime)}});
    json root = {{"permissionGranted", s.permissionGranted}, {"channels", channels}, {"notifications", notifications}};
    WriteFileAtomically(LocalNotifications::RecordFile(), root.dump(2));
}

void Load() {
    State& s = S();
    if (s.loaded) return;
    // Set before the early returns below, so a missing or bad file is not tried again at each
    // call. Pending requests, the preset answer and the listener are kept over a reload.
    s.loaded = true;
    s.channels.clear();
    s.notifications.clear();
    s.received.clear();
    s.permissionGranted = false;
    s.readOnly = false;
    const std::filesystem::path file = LocalNotifications::RecordFile();
    std::error_code ec;
    // With no record yet the state stays empty, and the first Save creates the file.
    if (!std::filesystem::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit and lands here. An empty file opens normally and
    // is left to the parser below.
    if (!in && !in.eof()) {
        // Not ours to replace: a record we cannot read may still be a good one.
        s.readOnly = true;
        Log::Warning("[Notifications] Cannot read " + file.string() +
                     "; notifications are kept in memory for this run and the file is left as it is.");
        return;
    }
    std::string error;
    std::optional<json> parsed = ParseJson(text, file.string(), &error);
    if (parsed && !parsed->is_object()) {
        error = file.string() + " is not a JSON object";
        parsed.reset();
    }
    if (!parsed) {
        if (auto aside = Paths::MoveAside(file)) {
            Log::Warning("[Notifications] " + error + "; it was moved to " + aside->string() +
                         " and a fresh record is used.");
        } else {
            // Without this, the next Save would replace the file that could not be moved.
            s.readOnly = true;
            Log::Warning("[Notifications] " + error +
                         " and could not be moved aside; notifications are kept in memory for this run.");
        }
        return;
    }
    const json& root = *parsed;
    s.permissionGranted = root.value("permissionGranted", false);
    for (const auto& c : root.value("channels", json::array())) {
        // An entry that is not an object is skipped and the rest still load. Members left out take
        // the defaults given here, such as importance 3.
        if (!c.is_object()) continue;
        NotificationChannel channel;
        channel.id = c.value("id", "");
        channel.name = c.value("name", "");
        channel.description = c.value("description", "");
        channel.importance = c.value("importance", 3);
        channel.canShowBadge = c.value("canShowBadge", true);
        channel.canBypassDnd = c.value("canBypassDnd", false);
        channel.enableLights = c.value("enableLights", false);
        channel.enableVibration = c.value("enableVibration", false);
        channel.lockScreenVisibility = c.value("lockScreenVisibility", 0);
        s.channels.push_back(channel);
    }
    for (const auto& n : root.value("notifications", json::array())) {
        if (!n.is_object()) continue;
        LocalNotification notification;
        notification.id = n.value("id", 0);
        notification.channelId = n.value("channel", "");
        notification.title = n.value("title", "");
        notification.text = n.value("text", "");
        notification.smallIcon = n.value("smallIcon", "");
        notification.largeIcon = n.value("largeIcon", "");
        // The Unix seconds are what is read back, not the ISO text saved beside them. Fractions
        // are lost: a fire time at 10.7 s returns as 10 s.
        notification.fireTime = WallClock::TimePoint(std::chrono::seconds(n.value("fireTimeUnix", 0LL)));
        s.notifications.push_back(notification);
    }
}

bool IsDue(const LocalNotification& n) {
    // Inclusive: a fire time equal to now already counts as displayed.
    return n.fireTime <= WallClock::UtcNow();
}

} // namespace

std::filesystem::path LocalNotifications::RecordFile() {
    if (!S().recordFile.empty()) return S().recordFile;
    return DeviceDataFolder() / "notifications.json";
}

void LocalNotifications::SetRecordFile(std::filesystem::path file) {
    // Nothing is read here; the next call that loads takes its state from the new file and drops
    // the channels and notifications in memory.
    S().recordFile = std::move(file);
    S().loaded = false;
}

void LocalNotifications::Reload() {
    S().loaded = false;
    Load();
}

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    Load();
    auto& channels = S().channels;
    auto it = std::find_if(channels.begin(), channels.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it != channels.end())
        *it = channel;
    else
        channels.push_back(channel);
    Save();
}

std::vector<NotificationChannel> LocalNotifications::Channels() {
    Load();
    return S().channels;
}

bool LocalNotifications::Send(const LocalNotification& notification) {
    Load();
    auto& s = S();
    // An unregistered channel is refused before anything changes, so an earlier notification with
    // the same id survives.
    if (std::none_of(s.channels.begin(), s.channels.end(),
                     [&](const auto& c) { return c.id == notification.channelId; }))
        return false;
    // The same id means replacement: the old notification goes, and forgetting that it was raised
    // lets the new one reach the listener when due.
    std::erase_if(s.notifications, [&](const auto& n) { return n.id == notification.id; });
    std::erase(s.received, notification.id);
    s.notifications.push_back(notification);
    Save();
    return true;
}

NotificationStatus LocalNotifications::Status(int id) {
    Load();
    for (const auto& n : S().notifications)
        if (n.id == id) return IsDue(n) ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
    return NotificationStatus::Unknown;
}

std::vector<LocalNotification> LocalNotifications::Scheduled() {
    Load();
    std::vector<LocalNotification> out;
    for (const auto& n : S().notifications)
        if (!IsDue(n)) out.push_back(n);
    // Soonest first; equal fire times stay in the order they were sent.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
    return out;
}

std::vector<LocalNotification> LocalNotifications::Displayed() {
    Load();
    std::vector<LocalNotification> out;
    for (const auto& n : S().notifications)
        if (IsDue(n)) out.push_back(n);
    return out;
}

void LocalNotifications::CancelAllScheduled() {
    Load();
    std::erase_if(S().notifications, [](const auto& n) { return !IsDue(n); });
    Save();
}

void LocalNotifications::CancelAllDisplayed() {
    Load();
    std::erase_if(S().notifications, [](const auto& n) { return IsDue(n); });
    S().received.clear();
    Save();
}

void LocalNotifications::SetReceivedListener(std::function<void(const LocalNotification&)> listener) {
    S().listener = std::move(listener);
}

void LocalNotifications::DeliverDue() {
    Load();
    auto& s = S();
    // Copies are collected first and the listener runs after the loop, because a listener that
    // sends or cancels would change the vector being walked.
    std::vector<LocalNotification> due;
    for (const auto& n : s.notifications) {
        if (IsDue(n) && std::find(s.received.begin(), s.received.end(), n.id) == s.received.end()) {
            // Marked even when no listener is set, so one installed later does not hear of these.
            // The mark lasts until the id is sent again, the displayed ones are cancelled or the
            // record is reloaded.
            s.received.push_back(n.id);
            due.push_back(n);
        }
    }
    if (s.listener)
        for (const auto& n : due) s.listener(n);
}

bool LocalNotifications::IsPermissionGranted() {
    Load();
    return S().permissionGranted;
}

std::shared_ptr<const PermissionRequest> LocalNotifications::RequestPermission() {
    Load();
    auto request = std::make_shared<PermissionRequest>();
    // An existing grant wins over the preset answer, even over a denial.
    if (S().permissionGranted) {
        request->_status = PermissionStatus::Allowed;
    } else if (S().answer) {
        request->_status = *S().answer;
        // Allowed alone changes the stored permission; a denial is reported but not recorded, so a
        // later request can still succeed.
        if (*S().answer == PermissionStatus::Allowed) SetPermissionGranted(true);
    } else {
        // The caller holds the same object, so AnswerPendingRequests changes the status it sees.
        S().pending.push_back(request);
    }
    return request;
}

void LocalNotifications::AnswerPendingRequests(PermissionStatus answer) {
    auto pending = std::move(S().pending);
    S().pending.clear();
    for (auto& request : pending) request->_status = answer;
    // With nothing pending, an Allowed answer grants nothing.
    if (answer == PermissionStatus::Allowed && !pending.empty()) SetPermissionGranted(true);
}

void LocalNotifications::SetPermissionAnswer(std::optional<PermissionStatus> answer) {
    // Applies to later requests; those already pending wait for AnswerPendingRequests.
    S().answer = answer;
}

void LocalNotifications::SetPermissionGranted(bool granted) {
    Load();
    S().permissionGranted = granted;
    Save();
}

} // namespace engine
