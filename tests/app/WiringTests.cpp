// The app's wiring between the services, against the sandbox: what one service hands another.

#include "ads/AdNetworksManager.h"
#include "app/PlatformServices.h"
#include "tests/platform/client/PlatformRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The wait at the end of an automated game, on a clock the test drives: each step is one frame that
// takes ten seconds, and the script says how much work is left after it.
struct DrainRun {
    std::vector<int> pendingAfterStep; // the last value stays
    bool ready = true;
    double now = 0;
    std::size_t steps = 0;

    int Pending() const { return pendingAfterStep[std::min(steps, pendingAfterStep.size() - 1)]; }
    bool Drain() {
        return app::DrainPending([this] { return Pending(); }, [this] { return ready; }, [this] { return now; },
                                 [this] {
                                     now += 10;
                                     ++steps;
                                 },
                                 30);
    }
};

TEST(PlatformDrain, WaitsWhileAnswersKeepComingAndGivesUpWhenTheyStop) {
    // An answer every twenty seconds, for a minute and a half: longer than the limit in all.
    DrainRun slow{{5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0}};
    EXPECT_TRUE(slow.Drain());
    EXPECT_EQ(slow.Pending(), 0);
    EXPECT_EQ(slow.now, 100);

    // Two answers, then none: it ends once thirty seconds have passed since the last.
    DrainRun stopped{{3, 2, 1}};
    EXPECT_FALSE(stopped.Drain());
    EXPECT_EQ(stopped.Pending(), 1);
    EXPECT_EQ(stopped.now, 20 + 40);

    // Work that comes and goes again is no answer: the wait does not grow with it.
    DrainRun churning{{2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3}};
    EXPECT_FALSE(churning.Drain());
    EXPECT_EQ(churning.now, 40);

    // Nothing pending, or no status: no frame at all.
    DrainRun idle{{0}};
    EXPECT_TRUE(idle.Drain());
    DrainRun noStatus{{4}, false};
    EXPECT_FALSE(noStatus.Drain());
    EXPECT_EQ(idle.steps + noStatus.steps, 0u);
}

} // namespace
