/*
 * Answers LiveRamp calls through queued actions, keeps InMobi signals in memory and owns the
 * instance of each SDK that callers reach through Sdks. Initialize and GetEnvelope settle their
 * outcome at once but queue the callback. Only Update() runs that queue, so without repeated calls
 * no answer arrives.
 */
#include "sdk/identity/StandIns.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sdk::identity {

double LiveRampStandIn::Now() const {
    if (_settings.clock) return _settings.clock();
    if (engine::Engine* engine = engine::Engine::Current()) return engine->RealTime();
    return 0;
}

int LiveRampStandIn::AddGlobalCallback(std::function<void(const std::string&)> onEvent,
                                       std::function<void(const std::string&)> onError) {
    _callbacks[_nextId] = {std::move(onEvent), std::move(onError)};
    return _nextId++;
}

void LiveRampStandIn::RemoveGlobalCallback(int id) {
    _callbacks.erase(id);
}

void LiveRampStandIn::Initialize(const AtsConfiguration& config,
                                 std::function<void(bool ok, const std::string& error)> onComplete) {
    configuration = config;
    const bool fails = _settings.initFails || config.configId.empty();
    _pending.Add(Now() + _settings.delaySeconds, [this, fails, onComplete = std::move(onComplete)] {
        _initialized = !fails;
        if (onComplete) onComplete(!fails, fails ? "initialisation failed" : "");
    });
}

void LiveRampStandIn::GetEnvelope(const EmailHashes& identifier,
                                  std::function<void(std::optional<std::string>, const std::string&)> onEnvelope) {
    envelopeRequests.push_back(identifier);
    std::optional<std::string> envelope;
    std::string error;
    // Judged when asked, not when answered: a request made before the first queued initialisation
    // has run gets "no envelope", even though its answer arrives later.
    if (!_initialized || _settings.noEnvelope || identifier.sha256.empty())
        error = "no envelope";
    else if (!_settings.blankEnvelope.empty())
        envelope = _settings.blankEnvelope;
    else
        envelope = "ats-" + identifier.sha256.substr(0, 24);
    _pending.Add(Now() + _settings.delaySeconds, [envelope, error, onEnvelope = std::move(onEnvelope)] {
        if (onEnvelope) onEnvelope(envelope, error);
    });
}

void LiveRampStandIn::Reset() {
    ++resets;
    _initialized = false;
    // Pending Initialize and GetEnvelope answers are dropped, so their callbacks never run; global
    // callbacks stay registered.
    _pending.Clear();
}

void LiveRampStandIn::Update() {
    _pending.Run(Now());
}

std::optional<Signals> InMobiStandIn::GetPublisherSignals() const {
    return stored;
}

void InMobiStandIn::PutPublisherSignals(const Signals& signals) {
    puts.push_back(signals);
    // Merges key by key: with {a: 1, b: 2} stored, putting {b: 3} leaves {a: 1, b: 3}. An empty
    // put still turns "no value" into an empty map.
    if (!stored) stored.emplace();
    for (const auto& [key, value] : signals) (*stored)[key] = value;
}

namespace {
template <typename I, typename S>
std::unique_ptr<I>& Slot() {
    static std::unique_ptr<I> sdk;
    if (!sdk) sdk = std::make_unique<S>();
    return sdk;
}
} // namespace

ILiveRampAts& Sdks::LiveRamp() {
    return *Slot<ILiveRampAts, LiveRampStandIn>();
}
IMobileFuse& Sdks::MobileFuse() {
    return *Slot<IMobileFuse, MobileFuseStandIn>();
}
IInMobi& Sdks::InMobi() {
    return *Slot<IInMobi, InMobiStandIn>();
}
IOpenWrap& Sdks::OpenWrap() {
    return *Slot<IOpenWrap, OpenWrapStandIn>();
}
// The assignment destroys the previous instance, so a reference got from LiveRamp() must not be
// kept across an install.
void Sdks::InstallLiveRamp(std::unique_ptr<ILiveRampAts> sdk) {
    Slot<ILiveRampAts, LiveRampStandIn>() = std::move(sdk);
}
void Sdks::InstallMobileFuse(std::unique_ptr<IMobileFuse> sdk) {
    Slot<IMobileFuse, MobileFuseStandIn>() = std::move(sdk);
}
void Sdks::InstallInMobi(std::unique_ptr<IInMobi> sdk) {
    Slot<IInMobi, InMobiStandIn>() = std::move(sdk);
}
void Sdks::InstallOpenWrap(std::unique_ptr<IOpenWrap> sdk) {
    Slot<IOpenWrap, OpenWrapStandIn>() = std::move(sdk);
}

} // namespace sdk::identity
