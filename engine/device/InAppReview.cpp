/*
 * Simulates the review steps with operations whose outcome is fixed when they are made; polling
 * merely counts off the delay. RequestReviewFlow issues a numbered ticket and remembers it in the
 * shared state, and LaunchReviewFlow compares the ticket it is given with that one and uses it up.
 */
#include "engine/device/InAppReview.h"

namespace engine {
namespace {

struct State {
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    std::uint64_t latency = 0;
    // Starts at 1, since id 0 stands for no ticket.
    std::uint64_t nextTicket = 1;
    std::uint64_t issuedTicket = 0; // the one ticket a launch accepts
    int launched = 0;
};

State& S() {
    static State state;
    return state;
}

} // namespace

const char* ToString(ReviewErrorCode code) {
    switch (code) {
    case ReviewErrorCode::NoError:
        return "NoError";
    case ReviewErrorCode::PlayStoreNotFound:
        return "PlayStoreNotFound";
    case ReviewErrorCode::ErrorRequestingFlow:
        return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow:
        return "ErrorLaunchingFlow";
    }
    return "Unknown";
}

bool ReviewOperation::IsDone() const {
    // With a latency of 2 the first two polls return false and the third returns true.
    // IsSuccessful polls too, so it also advances the count.
    if (_polls >= _doneAtPoll) return true;
    ++_polls;
    return false;
}

std::shared_ptr<const ReviewOperation> InAppReview::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation>();
    op->_doneAtPoll = S().latency;
    op->_error = S().requestError;
    if (op->_error == ReviewErrorCode::NoError) {
        op->_ticket.id = S().nextTicket++;
        // A newer request displaces an earlier unused ticket; a failed request leaves that one
        // valid.
        S().issuedTicket = op->_ticket.id;
    }
    return op;
}

std::shared_ptr<const ReviewOperation> InAppReview::LaunchReviewFlow(const ReviewTicket& ticket) {
    auto op = std::make_shared<ReviewOperation>();
    op->_doneAtPoll = S().latency;
    // A ticket is good for one launch, as the store's is.
    if (ticket.id == 0 || ticket.id != S().issuedTicket)
        op->_error = ReviewErrorCode::ErrorLaunchingFlow;
    else
        op->_error = S().launchError;
    // Cleared after a refused or failed launch as well, so a retry needs a new request.
    S().issuedTicket = 0;
    // Counted at the call, not when the operation becomes done.
    if (op->_error == ReviewErrorCode::NoError) ++S().launched;
    return op;
}

void InAppReview::SetRequestError(ReviewErrorCode error) {
    S().requestError = error;
}
void InAppReview::SetLaunchError(ReviewErrorCode error) {
    S().launchError = error;
}
void InAppReview::SetLatencyPolls(std::uint64_t polls) {
    S().latency = polls;
}
int InAppReview::LaunchedFlows() {
    return S().launched;
}

void InAppReview::Reset() {
    S() = State{};
}

} // namespace engine
