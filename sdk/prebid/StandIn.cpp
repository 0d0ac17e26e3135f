#include "sdk/prebid/StandIn.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sdk::prebid {

StandIn::StandIn(StandInSettings settings) : _settings(std::move(settings)) {}

void StandIn::Initialize(const std::string& appId) {
    _appId = appId;
}
void StandIn::EnableTesting(bool) {}
void StandIn::EnableLogging(bool) {}

// With neither a clock nor an engine, time stays at 0 and an answer with a positive latency never
// comes due.
double StandIn::Now() const {
    if (_settings.clock) return _settings.clock();
    if (engine::Engine* engine = engine::Engine::Current()) return engine->RealTime();
    return 0;
}

void StandIn::Script(std::vector<BidOutcome> outcomes) {
    _script.assign(outcomes.begin(), outcomes.end());
}

void StandIn::LoadBid(const BidRequest& request, std::function<void(std::shared_ptr<const BidResponse>)> onSuccess,
                      std::function<void(std::shared_ptr<const BidError>)> onFailure) {
    _requests.push_back(request);
    BidOutcome outcome = _settings.outcome;
    if (!_script.empty()) {
        outcome = _script.front();
        _script.pop_front();
    }
    if (outcome == BidOutcome::NeverAnswers) return;
    std::function<void()> answer;
    if (outcome == BidOutcome::Response) {
        auto response = std::make_shared<BidResponse>(BidResponse{request.slotId, request.width, request.height, "t1"});
        answer = [onSuccess = std::move(onSuccess), response] {
            if (onSuccess) onSuccess(response);
        };
    } else {
        auto error = std::make_shared<BidError>(BidError{204, "no bid"});
        answer = [onFailure = std::move(onFailure), error] {
            if (onFailure) onFailure(error);
        };
    }
    // Asked at 10 s with a latency of 0.3, the answer is due at 10.3. A negative latency counts as
    // 0, which still waits for the next Update.
    _pending.Add(Now() + std::max(0.0, _settings.latencySeconds), std::move(answer));
}

void StandIn::Update() {
    _pending.Run(Now());
}

namespace {
std::unique_ptr<IPrebidSdk>& Slot() {
    static std::unique_ptr<IPrebidSdk> sdk;
    return sdk;
}
} // namespace

IPrebidSdk& PrebidSdk::Get() {
    if (!Slot()) Slot() = std::make_unique<StandIn>();
    return *Slot();
}

void PrebidSdk::Install(std::unique_ptr<IPrebidSdk> sdk) {
    Slot() = std::move(sdk);
}

} // namespace sdk::prebid
