#pragma once

// The store's in-app review, as the desktop stands in for it: two asynchronous steps, asking for a
// review ticket and launching the review flow with it. Both complete when the stand-in's configured
// latency in frames has passed (0: at once); the caller polls IsDone, as a routine waits on an
// asynchronous operation. Whether a prompt "really" appears is the store's business, so the
// stand-in only records each launched flow. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

enum class ReviewErrorCode {
    NoError,
    PlayStoreNotFound,
    ErrorRequestingFlow,
    ErrorLaunchingFlow
};
const char* ToString(ReviewErrorCode code);

struct ReviewTicket {
    std::uint64_t id = 0;
};

class ReviewOperation {
public:
    bool IsDone() const;
    ReviewErrorCode Error() const { return _error; }
    bool IsSuccessful() const { return IsDone() && _error == ReviewErrorCode::NoError; }
    // The ticket of a successful request (requests only).
    const ReviewTicket& Ticket() const { return _ticket; }

private:
    friend class InAppReview;
    std::uint64_t _doneAtPoll = 0;
    mutable std::uint64_t _polls = 0;
    ReviewErrorCode _error = ReviewErrorCode::NoError;
    ReviewTicket _ticket;
};

class InAppReview {
public:
    static std::shared_ptr<const ReviewOperation> RequestReviewFlow();
    static std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewTicket& ticket);

    // Desktop settings: the error each step reports, and how many IsDone polls it takes.
    static void SetRequestError(ReviewErrorCode error);
    static void SetLaunchError(ReviewErrorCode error);
    static void SetLatencyPolls(std::uint64_t polls);

    // Flows launched successfully in this run (a test's view of "the player saw a prompt").
    static int LaunchedFlows();
    static void Reset();
};

} // namespace engine
