/*
 * Loads lists of numbers from the platform's meta configuration into the booster and celebration
 * handlers, and runs the booster's clock. A handler becomes ready once its request is answered,
 * even by a failure, so ready does not mean that new values arrived. AddBoosterData uses the
 * BoosterDuration of that moment, so the configuration has to be in before it. From then on the ad
 * events measure how long an ad was up and pass that time to the booster.
 */
#include "platform/client/CoinBooster.h"

#include "engine/core/Engine.h"
#include "platform/client/MetaAds.h"
#include "platform/client/TavrixApi.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace platform {
namespace {

// A 32-bit decimal integer with white space around it allowed.
std::optional<int> ParseInt(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // from_chars does not accept a leading plus, so it is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12x" and values beyond the range of int are rejected.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One bad item rejects the whole list: "30, 60" gives 30 and 60, while "30,,60", "30," and an
// empty text give nullopt.
std::optional<std::vector<int>> ParseList(const std::string& text) {
    std::vector<int> values;
    std::size_t begin = 0;
    while (true) {
        const auto comma = text.find(',', begin);
        const auto value = ParseInt(
            std::string_view(text).substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string::npos) return values;
        begin = comma + 1;
    }
}

// An empty text is blank as well, since all_of holds for an empty range.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

} // namespace

// The common clock for the times kept here; they are only comparable with each other. Without an
// engine it stands at 0.
double MetaNow() {
    const engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->RealTime() : 0;
}

double CoinBoosterData::TimeToExpire(double now) const {
    // Held at 0 once the time is up: a duration of 60 with 45 elapsed leaves 15, with 80 elapsed
    // it leaves 0.
    return std::max(0.0, _duration - Elapsed(now));
}

CoinBoosterHandler::~CoinBoosterHandler() {
    *_alive = false;
    // The ad events were given a raw pointer to this handler, so they must be released before it
    // goes.
    UnsubscribeFromMaxAdsEvents();
}

void CoinBoosterHandler::GetConfig() {
    TavrixApi* api = TavrixApi::Instance();
    // Without a client the failure is reported at once, and the handler is ready when GetConfig
    // returns.
    if (!api) return OnConfigFailed("no platform client");
    // The reply may come after the handler is destroyed. The weak reference expires with it, and
    // the callbacks then leave this untouched.
    std::weak_ptr<bool> alive = _alive;
    api->GetMetaConfig(
        EndPoint(),
        [this, alive](const MetaResponce& response) {
            if (alive.lock()) OnConfigRetrieved(response);
        },
        [this, alive](const RequestError& error) {
            if (alive.lock()) OnConfigFailed(error.message);
        });
}

std::optional<std::pair<int, int>> CoinBoosterHandler::ParseParameters(const std::string& parameters) {
    // An empty configuration is a valid one and gives -1 for both values.
    if (parameters.empty()) return std::pair{-1, -1};
    const auto values = ParseList(parameters);
    // Two values are needed and further ones are ignored: "30,60,5" gives a pop-up time of 30 and
    // a duration of 60.
    if (!values || values->size() < 2) return std::nullopt;
    return std::pair{(*values)[0], (*values)[1]};
}

void CoinBoosterHandler::OnConfigRetrieved(const MetaResponce& response) {
    // A reply that cannot be read counts as a failed request: the values stay.
    const auto values = ParseParameters(response.parameters);
    if (!values) return OnConfigFailed("unreadable booster configuration \"" + response.parameters + "\"");
    // Fields are written only after the parse has succeeded, so old and new values never mix.
    _parameters = response.parameters;
    BoosterPopUpTime = values->first;
    BoosterDuration = values->second;
    _isReady = true;
    _readyTime = MetaNow();
}

void CoinBoosterHandler::OnConfigFailed(const std::string& message) {
    TavrixApi::LogError("booster configuration: " + message);
    // Ready is set after a failure too, so that code waiting for it does not wait forever;
    // _readyTime is left as it was.
    _isReady = true;
}

void CoinBoosterHandler::AddBoosterData() {
    // emplace replaces a booster that is still running; the time left on it is not carried over.
    _coinBoosterData.emplace(MetaNow(), static_cast<double>(BoosterDuration));
    SubscribeToMaxAdsEvents();
}

void CoinBoosterHandler::ResetBoosterData() {
    _coinBoosterData.reset();
    // IsReady goes back to false until GetConfig is answered again; BoosterPopUpTime and
    // BoosterDuration keep their last values.
    _isReady = false;
    _parameters.clear();
    UnsubscribeFromMaxAdsEvents();
}

void CoinBoosterHandler::SubscribeToMaxAdsEvents() {
    IMetaAds* ads = MetaAds::Get();
    // The flag keeps a second AddBoosterData from registering the handlers twice, which would
    // deliver each event twice.
    if (!ads || _subscribed) return;
    ads->OnStartShowing().Add(this, &CoinBoosterHandler::OnAdsDisplayed);
    ads->OnAdHidden().Add(this, &CoinBoosterHandler::OnAdHidden);
    _subscribed = true;
}

void CoinBoosterHandler::UnsubscribeFromMaxAdsEvents() {
    IMetaAds* ads = MetaAds::Get();
    if (!ads || !_subscribed) return;
    ads->OnStartShowing().Remove(this, &CoinBoosterHandler::OnAdsDisplayed);
    ads->OnAdHidden().Remove(this, &CoinBoosterHandler::OnAdHidden);
    _subscribed = false;
}

void CoinBoosterHandler::OnAdsDisplayed() {
    _isPausedForAds = true;
    _adStartedTime = MetaNow();
}

void CoinBoosterHandler::OnAdHidden() {
    // Only an ad whose start was seen counts: the hidden event of the ad that granted the booster
    // (or of one that started before it) adds nothing.
    if (_coinBoosterData && _isPausedForAds) _coinBoosterData->Compensate(MetaNow() - _adStartedTime);
    // Clearing the start makes a repeated hidden event count for nothing. An ad started at 100 and
    // hidden at 130 passes 30 to Compensate once.
    _adStartedTime = 0;
    _isPausedForAds = false;
}

void CelebrationHandler::Dispose() {
    TavrixApi::LogError("CelebrationHandler::Dispose is not implemented");
}

bool BalanceHandler::IsOn() const {
    return isReady && !IsBlank(parameters);
}

void BalanceHandler::Dispose() {
    TavrixApi::LogError("BalanceHandler::Dispose is not implemented");
}

bool CelebrationHandler::IsOn() const {
    // Ready alone is not enough: after an empty configuration, or a first request that failed, the
    // parameters are blank and this is false.
    return _isReady && !IsBlank(_parameters);
}

void CelebrationHandler::GetConfig() {
    TavrixApi* api = TavrixApi::Instance();
    if (!api) {
        _isReady = true;
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    api->GetMetaConfig(
        EndPoint(),
        [this, alive](const MetaResponce& response) {
            if (alive.lock()) OnConfigRetrieved(response);
        },
        [this, alive](const RequestError&) {
            if (alive.lock()) _isReady = true;
        });
}

void CelebrationHandler::OnConfigRetrieved(const MetaResponce& response) {
    std::vector<int> values;
    if (response.parameters.empty()) {
        // An empty reply sets the first five fields to -1; SinglePulseDuration keeps its value.
        values.assign(5, -1);
    } else {
        auto parsed = ParseList(response.parameters);
        // With fewer than six numbers, the fields and _parameters stay as they were, and only the
        // ready flag is set.
        if (!parsed || parsed->size() < 6) {
            _isReady = true;
            return;
        }
        values = std::move(*parsed);
    }
    _parameters = response.parameters;
    // The order of the pointers is the order of the numbers in the reply, so it must not be
    // rearranged.
    int* fields[] = {&CoinSizePercentage,      &CoinUpscalingPercentage, &CoinMeanAmountForSmall,
                     &CoinMeanAmountForMedium, &CoinMeanAmountForBig,    &SinglePulseDuration};
    for (std::size_t i = 0; i < values.size() && i < 6; ++i) *fields[i] = values[i];
    _isReady = true;
    _readyTime = MetaNow();
}

} // namespace platform
