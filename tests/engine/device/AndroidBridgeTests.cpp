#include "engine/device/AndroidBridge.h"
#include "engine/device/DeviceFiles.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

using namespace engine;

namespace {

class AndroidBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { PackageManager::Reset(); }
    void TearDown() override {
        PackageManager::Reset();
        AndroidBridge::SetFailing(false);
        // The handler set by a test captures a local counter by reference, so it must be gone
        // before anything can call it again.
        AndroidActivity::SetMoveTaskToBackHandler({});
    }
};

TEST_F(AndroidBridgeTest, LaunchIntentsExistOnlyForInstalledPackages) {
    PackageManager::SetInstalledPackages({"com.tavrix.app"});
    auto installed = PackageManager::GetLaunchIntentForPackage("com.tavrix.app");
    ASSERT_TRUE(installed.ok);
    ASSERT_TRUE(installed.value);
    EXPECT_TRUE(PackageManager::StartActivity(*installed.value).value);
    EXPECT_EQ(PackageManager::StartedPackages(), std::vector<std::string>{"com.tavrix.app"});

    auto missing = PackageManager::GetLaunchIntentForPackage("com.other");
    ASSERT_TRUE(missing.ok);
    EXPECT_FALSE(missing.value);
    // An intent built by hand skips the lookup, so StartActivity has to refuse the absent package
    // itself.
    EXPECT_FALSE(PackageManager::StartActivity(LaunchIntent{"com.other"}).ok);

    AndroidBridge::SetFailing(true);
    auto failed = PackageManager::GetLaunchIntentForPackage("com.tavrix.app");
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_FALSE(AndroidBuild::SdkInt().ok);
    EXPECT_FALSE(StatFs::Of(DeviceDataFolder().string()).ok);
}

TEST_F(AndroidBridgeTest, StatFsReportsTheVolumeOfThePath) {
    const std::string folder = DeviceDataFolder().string();
    struct statvfs info {};
    ASSERT_EQ(statvfs(folder.c_str(), &info), 0);
    const auto stat = StatFs::Of(folder);
    ASSERT_TRUE(stat.ok);
    // f_blocks counts units of f_frsize, so 1000 blocks of 4096 bytes give 4,096,000. Free space
    // can change between the two calls, hence the bounds below instead of an exact figure.
    EXPECT_EQ(stat.value.GetTotalBytes(), static_cast<std::int64_t>(info.f_blocks * info.f_frsize));
    EXPECT_GT(stat.value.GetTotalBytes(), 0);
    EXPECT_GE(stat.value.GetAvailableBytes(), 0);
    EXPECT_LE(stat.value.GetAvailableBytes(), stat.value.GetTotalBytes());
    EXPECT_EQ(stat.value.GetBlockSize(), static_cast<std::int32_t>(info.f_frsize));

    EXPECT_FALSE(StatFs::Of("").ok);
    EXPECT_FALSE(StatFs::Of(folder + "/no/such/dir").ok);
}

TEST_F(AndroidBridgeTest, SdkLevelAndMoveTaskToBackAreDesktopSettings) {
    EXPECT_EQ(AndroidBuild::SdkInt().value, 33);
    AndroidBuild::SetSdkInt(17);
    EXPECT_EQ(AndroidBuild::SdkInt().value, 17);
    AndroidBuild::SetSdkInt(33);

    // With no handler set the move is answered with false, though the call returns normally.
    EXPECT_FALSE(AndroidActivity::MoveTaskToBack(true).value);
    int calls = 0;
    AndroidActivity::SetMoveTaskToBackHandler([&] { ++calls; });
    EXPECT_TRUE(AndroidActivity::MoveTaskToBack(true).value);
    EXPECT_EQ(calls, 1);
}

} // namespace
