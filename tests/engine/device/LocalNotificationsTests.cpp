/*
 * Runs local notifications against a fixed clock and a JSON record on disk. Send accepts a
 * notification only for a registered channel and writes it to the record; its status then follows
 * from comparing its fire time with the clock. Reload discards what is in memory and reads the
 * record again, which stands for an app restart. The fixture therefore sets up the file, the clock
 * and the channel in that order before each test.
 */
#include "engine/core/Log.h"
#include "engine/device/DeviceFiles.h"
#include "engine/device/LocalNotifications.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using engine::LocalNotification;
using engine::LocalNotifications;
using engine::NotificationStatus;
using engine::PermissionStatus;
using engine::WallClock;
using namespace std::chrono_literals;

namespace {

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name goes into the file name, so no two tests of this fixture share a record.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        LocalNotifications::SetRecordFile(engine::DeviceDataFolder() /
                                          (std::string("notifications-") + info->name() + ".json"));
        // The file has to go before the Reload, or leftovers of an earlier run would be read back
        // in.
        std::filesystem::remove(LocalNotifications::RecordFile());
        LocalNotifications::Reload();
        LocalNotifications::SetPermissionAnswer(PermissionStatus::Allowed);
        WallClock::SetFixedNow(_start);
        engine::NotificationChannel channel;
        channel.id = "reminders";
        channel.name = "Reminders";
        // The channel is registered after the Reload, which replaces the channels in memory with
        // those on disk.
        LocalNotifications::RegisterChannel(channel);
    }
    void TearDown() override {
        WallClock::SetFixedNow(std::nullopt);
        // The listener captures a test's local vector by reference and must not outlive it.
        LocalNotifications::SetReceivedListener({});
    }

    static LocalNotification At(int id, std::chrono::seconds in) {
        LocalNotification n;
        n.id = id;
        n.channelId = "reminders";
        n.title = "Klondike";
        n.text = "Don't miss your bonus!";
        // The clock is fixed, so the fire time is exact: one hour from a start at 15:00 is 16:00.
        n.fireTime = WallClock::UtcNow() + in;
        return n;
    }

    // Reads the file directly and not through LocalNotifications, so it proves what was written. A
    // broken file makes parse throw and fails the test.
    static nlohmann::json RecordOnDisk() {
        std::ifstream in(LocalNotifications::RecordFile());
        return nlohmann::json::parse(in);
    }

    WallClock::TimePoint _start = WallClock::FromUtc({2026, 12, 27, 15, 0, 0});
};

TEST_F(LocalNotificationsTest, ScheduledNotificationsAreRecordedInTheDataFolder) {
    // An unknown channel is refused, and nothing is recorded for id 1: the record below holds just
    // two entries.
    EXPECT_FALSE(LocalNotifications::Send([] {
        auto n = At(1, 60s);
        n.channelId = "unregistered";
        return n;
    }()));
    // The later notification is sent first, yet the record must list 2000 before 2001.
    ASSERT_TRUE(LocalNotifications::Send(At(2001, 5h)));
    ASSERT_TRUE(LocalNotifications::Send(At(2000, 1h)));
    ASSERT_TRUE(LocalNotifications::Send([] {
        auto n = At(2001, 7h); // same id replaces
        n.text = "again";
        return n;
    }()));

    const auto record = RecordOnDisk();
    ASSERT_EQ(record["notifications"].size(), 2u);
    EXPECT_EQ(record["channels"][0]["id"], "reminders");
    EXPECT_EQ(record["notifications"][0]["id"], 2000);
    EXPECT_EQ(record["notifications"][0]["fireTime"], "2026-12-27T16:00:00Z");
    EXPECT_EQ(record["notifications"][1]["text"], "again");

    LocalNotifications::Reload(); // what the next run sees
    const auto scheduled = LocalNotifications::Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].id, 2000);
    EXPECT_EQ(scheduled[1].id, 2001);
    EXPECT_EQ(scheduled[1].fireTime, _start + 7h);
}

TEST_F(LocalNotificationsTest, StatusTurnsDeliveredWhenDueAndCancelRemovesTheRightKind) {
    std::vector<int> received;
    LocalNotifications::SetReceivedListener([&](const LocalNotification& n) { received.push_back(n.id); });
    LocalNotifications::Send(At(1, 1h));
    LocalNotifications::Send(At(2, 3h));
    EXPECT_EQ(LocalNotifications::Status(1), NotificationStatus::Scheduled);
    EXPECT_EQ(LocalNotifications::Status(99), NotificationStatus::Unknown);

    // Two hours on, the one due after 1h has passed its time and the one due after 3h has not. The
    // status changes before DeliverDue is called.
    WallClock::Advance(2h);
    EXPECT_EQ(LocalNotifications::Status(1), NotificationStatus::Delivered);
    EXPECT_EQ(LocalNotifications::Status(2), NotificationStatus::Scheduled);
    LocalNotifications::DeliverDue();
    // The second call must not report notification 1 again.
    LocalNotifications::DeliverDue();
    EXPECT_EQ(received, std::vector<int>{1});

    // Scheduled and displayed notifications are cancelled separately: this drops 2, which is still
    // waiting, and leaves 1, which was delivered.
    LocalNotifications::CancelAllScheduled();
    EXPECT_EQ(LocalNotifications::Status(1), NotificationStatus::Delivered);
    EXPECT_EQ(LocalNotifications::Status(2), NotificationStatus::Unknown);
    LocalNotifications::CancelAllDisplayed();
    EXPECT_EQ(LocalNotifications::Status(1), NotificationStatus::Unknown);
    EXPECT_TRUE(RecordOnDisk()["notifications"].empty());
}

TEST_F(LocalNotificationsTest, PermissionRequestIsAnsweredByTheSettingOrStaysPending) {
    EXPECT_FALSE(LocalNotifications::IsPermissionGranted());
    // The setting is what a request will be answered with, not a grant, so permission was still
    // missing above although SetUp chose Allowed.
    LocalNotifications::SetPermissionAnswer(PermissionStatus::Denied);
    EXPECT_EQ(LocalNotifications::RequestPermission()->Status(), PermissionStatus::Denied);
    EXPECT_FALSE(LocalNotifications::IsPermissionGranted());

    // With no answer set, a request stays pending, and the same request object changes once
    // AnswerPendingRequests is called.
    LocalNotifications::SetPermissionAnswer(std::nullopt);
    const auto request = LocalNotifications::RequestPermission();
    EXPECT_EQ(request->Status(), PermissionStatus::RequestPending);
    LocalNotifications::AnswerPendingRequests(PermissionStatus::Allowed);
    EXPECT_EQ(request->Status(), PermissionStatus::Allowed);
    EXPECT_TRUE(LocalNotifications::IsPermissionGranted());

    LocalNotifications::Reload(); // the grant is the device's, it stays
    EXPECT_TRUE(LocalNotifications::IsPermissionGranted());
    // Taking the grant away has to survive a Reload just as giving it does.
    LocalNotifications::SetPermissionGranted(false);
    LocalNotifications::Reload();
    EXPECT_FALSE(LocalNotifications::IsPermissionGranted());
}

TEST_F(LocalNotificationsTest, ACorruptRecordReadsAsEmpty) {
    {
        // The inner scope closes the stream, so the text is on disk before the Reload.
        std::ofstream out(LocalNotifications::RecordFile());
        out << "{not json";
    }
    LocalNotifications::Reload();
    EXPECT_TRUE(LocalNotifications::Channels().empty());
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
}

TEST_F(LocalNotificationsTest, AnUnreadableRecordIsKeptAsideNotOverwritten) {
    namespace fs = std::filesystem;
    const fs::path file = LocalNotifications::RecordFile();
    // The 300 brackets are balanced and so valid JSON, but nested too deeply to be accepted. "[1,
    // 2]" parses as well, but is an array where an object is needed.
    const std::string deep = R"({"channels": )" + std::string(300, '[') + std::string(300, ']') + "}";
    for (const std::string& content : {std::string("{not json"), deep, std::string("[1, 2]")}) {
        SCOPED_TRACE(content.substr(0, 20));
        // Each round clears the files set aside by the one before, or the count of one below would
        // fail. The rfind from position 0 is a prefix test.
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(file.filename().string() + ".unreadable", 0) == 0)
                fs::remove(entry.path());
        std::ofstream(file, std::ios::trunc) << content;
        std::vector<std::string> lines;
        // The sink writes into lines, which is declared first and so outlives it.
        engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
        LocalNotifications::Reload();
        EXPECT_TRUE(LocalNotifications::Channels().empty());
        // Registering a channel writes a new record, which would destroy the old content had it
        // not been moved away.
        engine::NotificationChannel channel;
        channel.id = "fresh";
        LocalNotifications::RegisterChannel(channel);

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(file.filename().string() + ".unreadable", 0) == 0)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream kept(aside[0]);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), content);
        // Exactly one log line is expected for the whole round, and it has to name the file that
        // was set aside.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
        LocalNotifications::Reload();
        ASSERT_EQ(LocalNotifications::Channels().size(), 1u);
        EXPECT_EQ(LocalNotifications::Channels()[0].id, "fresh");
    }
}

} // namespace
