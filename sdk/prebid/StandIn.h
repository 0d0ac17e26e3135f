#pragma once

// The desktop stand-in of the pre-bid SDK: every bid answers after a latency with a response, an
// error, or (scripted) never. Timing follows the clock it is given.

#include "sdk/prebid/Prebid.h"
#include "sdk/support/DueActions.h"

#include <deque>
#include <functional>
#include <vector>

namespace sdk::prebid {

enum class BidOutcome {
    Response,
    Error,
    NeverAnswers
};

struct StandInSettings {
    double latencySeconds = 0.3;
    BidOutcome outcome = BidOutcome::Response;
    // Seconds of the app's clock. Empty: the engine's real time.
    std::function<double()> clock;
};

class StandIn final : public IPrebidSdk {
public:
    explicit StandIn(StandInSettings settings = {});
    void Initialize(const std::string& appId) override;
    void EnableTesting(bool enabled) override;
    void EnableLogging(bool enabled) override;
    void LoadBid(const BidRequest& request, std::function<void(std::shared_ptr<const BidResponse>)> onSuccess,
                 std::function<void(std::shared_ptr<const BidError>)> onFailure) override;
    void Update() override;

    // Outcomes of the next bids, in order; once used up, the settings' outcome.
    void Script(std::vector<BidOutcome> outcomes);
    const std::vector<BidRequest>& Requests() const { return _requests; }
    const std::string& AppId() const { return _appId; }

private:
    double Now() const;
    StandInSettings _settings;
    std::deque<BidOutcome> _script;
    sdk::DueActions _pending;
    std::vector<BidRequest> _requests;
    std::string _appId;
};

} // namespace sdk::prebid
