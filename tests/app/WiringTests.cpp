// The app's wiring between the services, against the sandbox: what one service hands another.

#include "ads/AdNetworksManager.h"
#include "app/PlatformServices.h"
#include "tests/platform/client/PlatformRun.h"

#include <gtest/gtest.h>

namespace {

class Wiring : public platformtest::PlatformRun {};

TEST_F(Wiring, EveryStatusAttemptHandsThePlayersIdentifiersToTheAds) {
    const struct {
        const char* name;
        const char* fault; // a failure switch of the status route, or none
        const char* userId;
    } cases[] = {
        {"status answered", nullptr, platformtest::kPlayer},
        {"status failed: the ids known so far", "android/status/v2:status:500:99", platformtest::kPlayer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) {
            const std::optional<sandbox::Fault> fault = sandbox::Faults::Parse(c.fault);
            ASSERT_TRUE(fault);
            server->GetFaults().Add(*fault);
        }
        ads::AdNetworksManager::UpdateInfo({});
        StartRun();
        app::WirePlatform();
        ASSERT_TRUE(StepUntil([this] { return Api().IsStatusComplete(); }));
        const std::optional<ads::UserInfo> info = ads::AdNetworksManager::KnownUserInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->userId, c.userId);
        EXPECT_EQ(info->appSetId, Api().Idfv());
        EXPECT_FALSE(info->appSetId.empty());
        EXPECT_EQ(info->advertisingId, Api().Idfa());
        EXPECT_EQ(info->isHT, Api().IsHighlyTrustedUser());
        server->GetFaults().Clear();
    }
}

} // namespace
