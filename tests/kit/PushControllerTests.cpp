/*
 * Checks when the push controller records reminders and what they contain. Losing focus replaces
 * the record with a series of twenty, or with nothing when permission is missing or remote values
 * switch it off, and gaining focus cancels the series. The clock is fixed and local time is set to
 * UTC+1, so fire times read from the record file can be compared as exact text. The controller
 * remembers earlier series and the permission answer in PlayerPrefs, so cases that need a first
 * run clear the store. The last test follows the permission question, which waits for the first
 * remote configuration update.
 */
#include "kit/popups/PushController.h"

#include "KitTestSupport.h"
#include "RemoteConfigRun.h"
#include "SpineTestSupport.h"
#include "engine/device/AppInfo.h"
#include "engine/device/LocalNotifications.h"
#include "engine/net/Reachability.h"

#include <fstream>
#include <nlohmann/json.hpp>

using engine::LocalDateTime;
using engine::LocalNotifications;
using engine::PermissionStatus;
using engine::WallClock;
using kit::PushController;
using namespace std::chrono_literals;

namespace {

class PushControllerTest : public kittest::SpineTest {
protected:
    PushControllerTest() {
        kittest::FreshStore();
        LocalNotifications::SetRecordFile(kittest::TestFolder() / "notifications.json");
        // Comes after SetRecordFile so that it deletes the file in the test folder, and before
        // Reload so that no reminders from an earlier test are read back.
        std::filesystem::remove(LocalNotifications::RecordFile());
        LocalNotifications::Reload();
        LocalNotifications::SetPermissionAnswer(PermissionStatus::Allowed);
        WallClock::SetZoneOffset(60min); // local time is UTC+1
        LeaveAt({2026, 12, 27, 16, 0, 0});
    }
    // Clock, zone and permission answer are static and outlive the fixture, so they are put back
    // for the tests that follow.
    ~PushControllerTest() override {
        WallClock::SetFixedNow(std::nullopt);
        WallClock::SetZoneOffset(std::nullopt);
        LocalNotifications::SetPermissionAnswer(PermissionStatus::Allowed);
    }
    // Converts through the current zone offset, so the offset has to be set before this is called,
    // as the constructor does.
    static void LeaveAt(const LocalDateTime& local) { WallClock::SetFixedNow(WallClock::FromLocal(local)); }
    void Start() {
        PushController::InitializeService();
        Frames(1);
    }
    static void Grant() { LocalNotifications::SetPermissionGranted(true); }

    // What is recorded in the data folder, as local times "day hh:mm".
    static std::vector<std::string> RecordedLocalTimes() {
        // Reads the file and not the memory of LocalNotifications, which proves that the series
        // was written out. Parsing throws if the file is missing, so call this only after the
        // controller has written it. Even an empty series needs its "notifications" array, since
        // the lookup on a const object has no fallback.
        std::ifstream in(LocalNotifications::RecordFile());
        const auto record = nlohmann::json::parse(in);
        std::vector<std::string> times;
        for (const auto& n : record["notifications"]) {
            const auto fire = WallClock::TimePoint(std::chrono::seconds(n["fireTimeUnix"].get<long long>()));
            const LocalDateTime t = WallClock::ToLocal(fire);
            char text[32];
            // Month comes first and the year is left out, as in "12-27 20:00".
            std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", t.month, t.day, t.hour, t.minute);
            times.emplace_back(text);
        }
        return times;
    }
    void LoseFocus() {
        engine->SetFocus(false);
        Frames(1);
    }
    void GainFocus() {
        engine->SetFocus(true);
        Frames(1);
    }
};

struct LeaveCase {
    LocalDateTime leave;
    const char* first;
    const char* second;
};

TEST_F(PushControllerTest, SeriesOfTwentyOutsideTheNightWindow) {
    Grant();
    Start();
    // The first reminder is due 5 hours after leaving, the second 48 hours after the first: 15:00
    // gives 20:00 and then 20:00 two days later. A time in the night moves to the next noon hour
    // but keeps its minutes, so 23:30 leads to 04:30 and then 12:30. The second one counts from
    // the shifted time. 21:00 is still allowed, 22:00 is not.
    const LeaveCase cases[] = {
        {{2026, 12, 27, 15, 0, 0}, "12-27 20:00", "12-29 20:00"},
        {{2026, 12, 27, 9, 0, 0}, "12-27 14:00", "12-29 14:00"},
        {{2026, 12, 27, 16, 0, 0}, "12-27 21:00", "12-29 21:00"},
        {{2026, 12, 27, 23, 30, 0}, "12-28 12:30", "12-30 12:30"}, // 04:30 is night: shifted to noon
        {{2026, 12, 27, 17, 0, 0}, "12-28 12:00", "12-30 12:00"},  // 22:00 is night already
    };
    for (const auto& c : cases) {
        kittest::FreshStore(); // each case is a first series
        LeaveAt(c.leave);
        LoseFocus();
        const auto times = RecordedLocalTimes();
        ASSERT_EQ(times.size(), 20u);
        EXPECT_EQ(times[0], c.first);
        EXPECT_EQ(times[1], c.second);
        GainFocus(); // coming back cancels everything
        EXPECT_TRUE(RecordedLocalTimes().empty());
    }
}

TEST_F(PushControllerTest, RemindersCarryTheChannelIdsAndTexts) {
    Grant();
    Start();
    LoseFocus();
    // Rereads the record file, so the checks below cover what survives on disk and not just what
    // was passed in.
    LocalNotifications::Reload();
    const auto scheduled = LocalNotifications::Scheduled();
    ASSERT_EQ(scheduled.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(scheduled[i].id, i);
        EXPECT_EQ(scheduled[i].channelId, "ZeoPushNotificationsController");
        EXPECT_EQ(scheduled[i].title, engine::AppInfo::ProductName());
        EXPECT_EQ(scheduled[i].text, "Don't miss your bonus!");
        EXPECT_EQ(scheduled[i].smallIcon, "push48");
        EXPECT_EQ(scheduled[i].largeIcon, "push192");
    }
    const auto channels = LocalNotifications::Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].name, "ZeoPushChannel");
    EXPECT_EQ(channels[0].description, "Game notifications");
    EXPECT_FALSE(channels[0].enableVibration);
}

TEST_F(PushControllerTest, AfterTheFirstReminderWasDueTheNextSeriesStartsWithTheInterval) {
    Grant();
    Start();
    LoseFocus(); // 16:00: first at 21:00
    // The clock moves before focus returns, so at that moment the 21:00 reminder is an hour past
    // due.
    LeaveAt({2026, 12, 27, 22, 0, 0});
    GainFocus(); // six hours away: the first reminder has fired
    LoseFocus(); // 22:00 + 48 h is night: shifted to noon
    const auto times = RecordedLocalTimes();
    ASSERT_EQ(times.size(), 20u);
    // 12-27 22:00 plus 48 hours is 12-29 22:00, which is night, so the series starts at noon on
    // 12-30. Another 48 hours lead into the new year.
    EXPECT_EQ(times[0], "12-30 12:00");
    EXPECT_EQ(times[1], "01-01 12:00");
}

TEST_F(PushControllerTest, NothingIsScheduledWithoutPermissionOrWhenRemotelyOff) {
    Start();
    LoseFocus();
    EXPECT_TRUE(RecordedLocalTimes().empty());
    GainFocus();

    // A stored grant counts even when the device's permission was withdrawn later.
    engine::PlayerPrefs::SetInt("notifications", 1);
    EXPECT_TRUE(PushController::Instance()->IsPermissionsGranted());
    LoseFocus();
    EXPECT_EQ(RecordedLocalTimes().size(), 20u);
    GainFocus();

    // Both times above 9998 from an earlier run's remote values: focus loss only cancels.
    engine::PlayerPrefs::SetInt("notification_timeshow_cached", 9999);
    engine::PlayerPrefs::SetInt("notification_timeshow_first_cached", 9999);
    LoseFocus();
    EXPECT_TRUE(RecordedLocalTimes().empty());
}

TEST_F(PushControllerTest, PermissionIsAskedOnceRemoteConfigurationIsFirstUpdated) {
    struct Case {
        PermissionStatus answer;
        int granted, denied;
        bool askedAgainNextRun;
    };
    // A blocked answer settles nothing: both flags stay 0 and the next run asks again. The other
    // answers set exactly one flag and close the question.
    const Case cases[] = {
        {PermissionStatus::Allowed, 1, 0, false},
        {PermissionStatus::Denied, 0, 1, false},
        {PermissionStatus::DeniedDontAskAgain, 0, 1, false},
        {PermissionStatus::NotificationsBlocked, 0, 0, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        kittest::FreshStore();
        LocalNotifications::SetPermissionGranted(false);
        LocalNotifications::SetPermissionAnswer(std::nullopt); // the player has not answered yet
        // Each case gets its own folder, so values fetched in one do not show up in the next.
        kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / ("remote" + std::to_string(n++)), "{}");
        // Services left from the previous case must go, so that Start builds a controller on the
        // cleared store.
        kit::ServiceObjects::DisposeAll();
        Start();
        Frames(5);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("notifications")); // not before the first update
        ASSERT_TRUE(remote.FetchNow());
        Frames(3);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("notifications")); // the question is pending
        LocalNotifications::AnswerPendingRequests(c.answer);
        Frames(2);
        // With -1 as the default, an expected 0 means that the flag was written and not merely
        // absent.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("notifications", -1), c.granted);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("notif_denied", -1), c.denied);

        // The next run asks only while the question is open.
        LocalNotifications::SetPermissionAnswer(PermissionStatus::Denied);
        kit::ServiceObjects::DisposeAll();
        // Makes the next fetch count as a first update again. The store is kept, as it would be
        // between two real runs.
        kit::FirebaseRemoteConfigController::Reset();
        Start();
        ASSERT_TRUE(remote.FetchNow());
        Frames(2);
        // The answer is now Denied, so in the blocked case a second question shows as notif_denied
        // going from 0 to 1. In the allowed case it stays 0, because nothing is asked.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("notif_denied", -1), c.askedAgainNextRun ? 1 : c.denied);
        // Services are disposed of while the remote run they work with still exists; it is
        // destroyed at the end of this pass.
        kit::ServiceObjects::DisposeAll();
    }
}

} // namespace
