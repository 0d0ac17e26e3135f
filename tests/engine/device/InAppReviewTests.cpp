/*
 * Walks the two-step review flow: a request yields a ticket, and a launch spends it. Both steps
 * return an operation that the caller polls with IsDone. Latency, forced errors and the launch
 * count are static, so the fixture resets them before and after each test.
 */
#include "engine/device/InAppReview.h"

#include <gtest/gtest.h>

using engine::InAppReview;
using engine::ReviewErrorCode;

namespace {

class InAppReviewTest : public ::testing::Test {
protected:
    void SetUp() override { InAppReview::Reset(); }
    void TearDown() override { InAppReview::Reset(); }
};

TEST_F(InAppReviewTest, TicketThenLaunchCompletesAfterTheLatencyAndIsCounted) {
    // With a latency of 2 the first two polls say no and the third says yes. Polling itself moves
    // the operation on, so an extra IsDone call would shift the sequence.
    InAppReview::SetLatencyPolls(2);
    const auto request = InAppReview::RequestReviewFlow();
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(request->IsDone());
    EXPECT_TRUE(request->IsDone());
    ASSERT_TRUE(request->IsSuccessful());
    const auto launch = InAppReview::LaunchReviewFlow(request->Ticket());
    while (!launch->IsDone()) {}
    EXPECT_TRUE(launch->IsSuccessful());
    EXPECT_EQ(InAppReview::LaunchedFlows(), 1);
    // A ticket is good for one launch.
    EXPECT_EQ(InAppReview::LaunchReviewFlow(request->Ticket())->Error(), ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(InAppReview::LaunchedFlows(), 1);
}

TEST_F(InAppReviewTest, ConfiguredErrorsAreReported) {
    InAppReview::SetRequestError(ReviewErrorCode::PlayStoreNotFound);
    const auto request = InAppReview::RequestReviewFlow();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), ReviewErrorCode::PlayStoreNotFound);
    EXPECT_STREQ(engine::ToString(request->Error()), "PlayStoreNotFound");

    // The request error is cleared so that the failure can come only from the launch.
    InAppReview::SetRequestError(ReviewErrorCode::NoError);
    InAppReview::SetLaunchError(ReviewErrorCode::ErrorLaunchingFlow);
    const auto launch = InAppReview::LaunchReviewFlow(InAppReview::RequestReviewFlow()->Ticket());
    EXPECT_EQ(launch->Error(), ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(InAppReview::LaunchedFlows(), 0);
}

} // namespace
