/*
 * Simulates an ad mediation SDK: load, show and click requests become delayed answers in one
 * queue, and nothing in the queue runs until Update is called. Update advances the full-screen
 * countdown, starts banner refreshes and then raises the callbacks that are due, so the game must
 * call it regularly. Outcomes come from per-unit scripts, or from a seeded random draw against the
 * fill rate. The current full-screen ad, the loaded flags and the banners live in Impl and are
 * shared by the request methods, the queued answers and Update. An optional presenter is told what
 * to draw, and MediationSdk holds the one instance the game uses.
 */
#include "sdk/mediation/StandIn.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/json/Json.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"

namespace sdk::mediation {

namespace {

// The switch covers the three formats; the empty string after it answers a value outside the
// enum's named ones.
const char* FormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "BANNER";
    case AdFormat::Interstitial:
        return "INTER";
    case AdFormat::Rewarded:
        return "REWARDED";
    }
    return "";
}

// Matching is exact and case-sensitive. An unknown word gives nullopt, which the settings reader
// skips instead of treating it as some default outcome.
std::optional<LoadOutcome> ParseLoad(const std::string& text) {
    if (text == "fill") return LoadOutcome::Fill;
    if (text == "nofill") return LoadOutcome::NoFill;
    if (text == "timeout") return LoadOutcome::Timeout;
    if (text == "never") return LoadOutcome::NeverAnswers;
    return std::nullopt;
}

std::optional<ShowOutcome> ParseShow(const std::string& text) {
    if (text == "display") return ShowOutcome::Display;
    if (text == "fails") return ShowOutcome::DisplayFails;
    if (text == "never") return ShowOutcome::NeverAnswers;
    return std::nullopt;
}

// Leaves out untouched when the key is missing or not a number, so the default already stored
// there stays in force.
template <typename T>
void ReadNumber(const nlohmann::json& json, const char* name, T& out) {
    auto found = json.find(name);
    if (found != json.end() && found->is_number()) out = found->get<T>();
}

} // namespace

// A file that cannot be opened is not an error: the defaults come back and error is left as it
// was. Content that does not parse, or is not an object, also gives the defaults but fills error
// if the caller passed one.
StandInSettings LoadStandInSettings(const std::filesystem::path& file, std::string* error) {
    StandInSettings settings;
    std::ifstream in(file);
    if (!in) return settings;
    std::stringstream text;
    text << in.rdbuf();
    // A failed parse turns into a null value, so the object check below handles bad syntax and a
    // wrong top-level type alike.
    nlohmann::json json = engine::ParseJson(text.str(), file.string()).value_or(nlohmann::json());
    if (!json.is_object()) {
        if (error) *error = file.string() + " is not a JSON object";
        return settings;
    }
    ReadNumber(json, "fillRate", settings.fillRate);
    ReadNumber(json, "latencySeconds", settings.latencySeconds);
    ReadNumber(json, "initDelaySeconds", settings.initDelaySeconds);
    ReadNumber(json, "adSeconds", settings.adSeconds);
    ReadNumber(json, "bannerRefreshSeconds", settings.bannerRefreshSeconds);
    ReadNumber(json, "revenuePerImpression", settings.revenuePerImpression);
    ReadNumber(json, "seed", settings.seed);
    if (auto close = json.find("closeWhenCountdownEnds"); close != json.end() && close->is_boolean())
        settings.closeWhenCountdownEnds = close->get<bool>();
    // Keeps the rate a valid probability: 1.5 becomes 1 and -0.2 becomes 0.
    settings.fillRate = std::clamp(settings.fillRate, 0.0, 1.0);
    if (auto scripts = json.find("scripts"); scripts != json.end() && scripts->is_object()) {
        // Each script starts from its defaults, so an entry may give just one of the fields.
        // Unknown outcome words are dropped from the list: fill, oops, nofill yields two outcomes,
        // not three.
        for (const auto& [id, entry] : scripts->items()) {
            if (!entry.is_object()) continue;
            AdUnitScript script;
            if (auto loads = entry.find("loads"); loads != entry.end() && loads->is_array())
                for (const auto& load : *loads)
                    if (load.is_string())
                        if (auto outcome = ParseLoad(load.get<std::string>())) script.loads.push_back(*outcome);
            if (auto show = entry.find("show"); show != entry.end() && show->is_string())
                if (auto outcome = ParseShow(show->get<std::string>())) script.show = *outcome;
            ReadNumber(entry, "latencySeconds", script.latencySeconds);
            settings.scripts[id] = std::move(script);
        }
    }
    return settings;
}

struct StandIn::Impl {
    StandInSettings settings;
    int debuggerShows = 0;
    Callbacks events;
    std::mt19937 random;
    IAdPresenter* presenter = nullptr;

    // One answer waiting for its time. The order number records when it was scheduled relative to
    // the others and decides the sequence when several fall due in the same Update.
    struct Pending {
        double due = 0;
        std::uint64_t order = 0;
        std::function<void()> action;
    };
    std::vector<Pending> pending;
    std::uint64_t nextOrder = 0;

    bool initStarted = false;
    bool initialized = false;
    std::vector<std::string> initUnits;
    bool sdkKeySet = false;
    // Empty until the game makes a choice, which keeps "not asked yet" apart from an explicit no.
    std::optional<bool> consent, doNotSell;
    std::string userId;
    std::map<std::string, std::string> extras;
    std::map<std::pair<std::string, std::string>, std::string> interExtras;
    // Values are type-erased, and the shared pointer keeps them alive for as long as they are
    // stored here.
    std::map<std::tuple<int, std::string, std::string>, std::shared_ptr<const void>> localExtras;
    std::optional<double> liftoffSpend;
    std::vector<std::string> audienceOptions;
    // Counts requests, not answers: repeated full-screen loads are counted too, while a banner
    // counts once when created and not on refresh.
    std::map<std::pair<int, std::string>, int> loadRequests;

    // Full-screen ads by format and id: loading (a load answer is pending) and loaded.
    std::map<std::pair<int, std::string>, bool> loading, loaded;
    std::map<std::pair<int, std::string>, std::uint64_t> loadGeneration;

    // The full-screen ad on screen, of either format. The end time is fixed when the show is
    // accepted, displayed turns true later from a queued answer, and rewarded makes sure the
    // reward is granted once.
    struct Showing {
        std::string id;
        AdFormat format = AdFormat::Interstitial;
        std::string placement;
        double endsAt = 0;
        bool displayed = false;
        bool rewarded = false;
        AdInfo info;
    };
    std::optional<Showing> showing;

    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        bool created = false, loaded = false, visible = false;
        // Time at which the next refresh is due; zero means the banner does not refresh.
        double nextRefresh = 0;
        AdInfo info;
    };
    std::map<std::string, Banner> banners;

    // The seed is read from the member, not from the parameter, which has been moved from by then.
    // This relies on settings being declared before random.
    explicit Impl(StandInSettings s) : settings(std::move(s)), random(settings.seed) {}

    // An injected clock wins over the engine's real time. With neither, time stands still at 0, so
    // answers with no delay still come due but longer ones do not.
    double Now() const {
        if (settings.clock) return settings.clock();
        if (engine::Engine* engine = engine::Engine::Current()) return engine->RealTime();
        return 0;
    }
    bool Online() const {
        if (settings.isNetworkReachable) return settings.isNetworkReachable();
        return engine::GetNetworkReachability() != engine::NetworkReachability::NotReachable;
    }
    // The single way to schedule an answer. Even a zero delay waits for Update to drain the queue,
    // so callers are never called back from inside their own request. Negative delays count as
    // zero.
    void Later(double delay, std::function<void()> action) {
        pending.push_back(Pending{Now() + std::max(0.0, delay), nextOrder++, std::move(action)});
    }
    // A negative latency in a script means "not set" and falls back to the general value; zero is
    // a real setting.
    double Latency(const std::string& id) const {
        auto found = settings.scripts.find(id);
        if (found != settings.scripts.end() && found->second.latencySeconds >= 0) return found->second.latencySeconds;
        return settings.latencySeconds;
    }
    // Takes scripted outcomes from the front and uses each once. With nofill, fill in the script,
    // the first load fails, the second succeeds, and from the third on the fill rate decides. The
    // draw is at least 0 and below 1, so a rate of 1 fills each time and a rate of 0 not at all.
    LoadOutcome NextLoad(const std::string& id) {
        auto found = settings.scripts.find(id);
        if (found != settings.scripts.end() && !found->second.loads.empty()) {
            LoadOutcome outcome = found->second.loads.front();
            found->second.loads.erase(found->second.loads.begin());
            return outcome;
        }
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        return draw(random) < settings.fillRate ? LoadOutcome::Fill : LoadOutcome::NoFill;
    }
    // Unlike load outcomes, the show outcome is not used up and applies to each show of the unit.
    ShowOutcome NextShow(const std::string& id) const {
        auto found = settings.scripts.find(id);
        return found != settings.scripts.end() ? found->second.show : ShowOutcome::Display;
    }
    AdInfo Info(const std::string& id, AdFormat format, const std::string& placement) const {
        AdInfo info;
        info.adUnitIdentifier = id;
        info.adFormat = FormatName(format);
        info.networkName = "StandIn";
        info.networkPlacement = "standin-" + id;
        info.placement = placement;
        info.creativeIdentifier = "test-creative";
        info.revenue = settings.revenuePerImpression;
        info.revenuePrecision = "estimated";
        info.dspName = "";
        // Reports the configured latency, not a measured one.
        info.latencySeconds = Latency(id);
        return info;
    }
    // Returns a reference into this object's events, and queued answers keep that reference. They
    // sit in the same Impl's queue, so they cannot outlive it.
    FormatCallbacks& EventsOf(AdFormat format) {
        switch (format) {
        case AdFormat::Banner:
            return events.Banner;
        case AdFormat::Interstitial:
            return events.Interstitial;
        case AdFormat::Rewarded:
            return events.Rewarded;
        }
        return events.Interstitial;
    }

    // Starts a full-screen load. The outcome is settled here, at request time, and only its
    // delivery is delayed, so losing the network afterwards does not change an answer already
    // queued.
    void Load(AdFormat format, const std::string& id) {
        auto key = std::make_pair(static_cast<int>(format), id);
        ++loadRequests[key];
        // A second load while one is pending is the same load, as the real SDK treats it.
        if (loading[key]) return;
        loading[key] = true;
        std::uint64_t generation = ++loadGeneration[key];
        // Offline requests skip NextLoad, so they use up neither a scripted outcome nor a random
        // draw.
        LoadOutcome outcome = Online() ? NextLoad(id) : LoadOutcome::NoFill;
        bool offline = !Online();
        // With the loading flag left set, later loads of this format and unit end at the check
        // above and are merely counted.
        if (outcome == LoadOutcome::NeverAnswers) return; // stays "loading" for good
        Later(Latency(id), [this, format, id, key, generation, outcome, offline] {
            if (loadGeneration[key] != generation) return;
            // Flags are updated before the callbacks are raised, so a handler can start the next
            // load, or show the ad just loaded, straight away.
            loading[key] = false;
            FormatCallbacks& callbacks = EventsOf(format);
            if (outcome == LoadOutcome::Fill) {
                loaded[key] = true;
                callbacks.Loaded.Raise(id, Info(id, format, ""));
                return;
            }
            ErrorInfo error;
            // Being offline is also recorded as no fill, so it has to be tested first to be
            // reported as a network error.
            if (offline) {
                error.code = -1009;
                error.message = "no network connection";
            } else if (outcome == LoadOutcome::Timeout) {
                error.code = -1000;
                error.message = "request timeout";
            } else {
                error.code = 204;
                error.message = "no fill";
            }
            error.adLoadFailureInfo = "StandIn: " + error.message;
            callbacks.LoadFailed.Raise(id, error);
        });
    }

    // Tries to put a loaded ad on screen. Failures are reported through the queue like successes,
    // with the ad info copied so that it stays valid until then.
    void Show(AdFormat format, const std::string& id, const std::string& placement) {
        auto key = std::make_pair(static_cast<int>(format), id);
        FormatCallbacks& callbacks = EventsOf(format);
        AdInfo info = Info(id, format, placement);
        // One full-screen ad at a time, across both formats. A refusal because another ad is
        // showing leaves this unit loaded, so it can be shown later.
        if (!loaded[key] || showing) {
            Later(0, [&callbacks, id, info] {
                ErrorInfo error;
                error.code = -23;
                error.message = "ad not ready to display";
                callbacks.DisplayFailed.Raise(id, error, info);
            });
            return;
        }
        // A show attempt uses up the ad whatever the outcome, so the unit must be loaded again
        // even after a failed display.
        loaded[key] = false;
        ShowOutcome outcome = NextShow(id);
        if (outcome == ShowOutcome::NeverAnswers) return;
        if (outcome == ShowOutcome::DisplayFails) {
            Later(0, [&callbacks, id, info] {
                ErrorInfo error;
                error.code = -4205;
                error.message = "ad display failed";
                callbacks.DisplayFailed.Raise(id, error, info);
            });
            return;
        }
        // The countdown runs from this moment, not from the displayed callback: shown at time 100
        // with 5 ad seconds, it ends at 105.
        showing = Showing{id, format, placement, Now() + settings.adSeconds, false, false, info};
        if (presenter) presenter->ShowFullScreen(id, format, settings.adSeconds);
        Later(0, [this, &callbacks, id, info] {
            if (!showing || showing->id != id) return;
            showing->displayed = true;
            callbacks.Displayed.Raise(id, info);
            callbacks.RevenuePaid.Raise(id, info);
        });
    }

    void Close() {
        if (!showing) return;
        // Copied before the reset, because the queued hidden callback still needs the id and info.
        // By the time that callback runs no ad is marked as showing, so its handler may show
        // another.
        Showing shown = *showing;
        showing.reset();
        if (presenter) presenter->HideFullScreen();
        FormatCallbacks& callbacks = EventsOf(shown.format);
        Later(0, [&callbacks, shown] { callbacks.Hidden.Raise(shown.id, shown.info); });
    }

    void LoadBanner(const std::string& id) {
        Banner& banner = banners[id];
        LoadOutcome outcome = Online() ? NextLoad(id) : LoadOutcome::NoFill;
        if (outcome == LoadOutcome::NeverAnswers) return;
        Later(Latency(id), [this, id, outcome] {
            // Looked up again because the banner may have been destroyed while the answer was
            // waiting; in that case nothing is raised.
            auto found = banners.find(id);
            if (found == banners.end() || !found->second.created) return;
            if (outcome == LoadOutcome::Fill) {
                found->second.loaded = true;
                found->second.info = Info(id, AdFormat::Banner, "");
                events.Banner.Loaded.Raise(id, found->second.info);
                // Revenue is reported with the answer only if the banner is visible when it
                // arrives.
                if (found->second.visible) events.Banner.RevenuePaid.Raise(id, found->second.info);
            } else {
                ErrorInfo error;
                error.code = outcome == LoadOutcome::Timeout ? -1000 : 204;
                error.message = outcome == LoadOutcome::Timeout ? "request timeout" : "no fill";
                events.Banner.LoadFailed.Raise(id, error);
            }
        });
        // The interval is measured from the request, not from its answer. A setting of zero or
        // less turns refreshing off.
        banner.nextRefresh = settings.bannerRefreshSeconds > 0 ? Now() + settings.bannerRefreshSeconds : 0;
    }

    float BannerHeightPixels() const { return 50.0f; }
};

StandIn::StandIn(StandInSettings settings) : _impl(std::make_unique<Impl>(std::move(settings))) {}
StandIn::~StandIn() = default;

// The key itself is not kept, just whether a non-empty one was given.
void StandIn::SetSdkKey(const std::string& key) {
    _impl->sdkKeySet = !key.empty();
}
void StandIn::SetHasUserConsent(bool consent) {
    _impl->consent = consent;
}
void StandIn::SetDoNotSell(bool doNotSell) {
    _impl->doNotSell = doNotSell;
}
void StandIn::SetUserId(const std::string& userId) {
    _impl->userId = userId;
}
void StandIn::SetVerboseLogging(bool) {}
void StandIn::SetExtraParameter(const std::string& key, const std::string& value) {
    _impl->extras[key] = value;
}
void StandIn::SetAudienceDataProcessingOptions(const std::vector<std::string>& options, int, int) {
    _impl->audienceOptions = options;
}
void StandIn::SetLiftoffLastSevenDaysSpend(double usd) {
    _impl->liftoffSpend = usd;
}

// Only the first call counts; a later call changes neither the unit list nor the timing. The
// initialized flag is set before the event is raised, so handlers already see it as true.
void StandIn::InitializeSdk(const std::vector<std::string>& adUnitIds) {
    if (_impl->initStarted) return;
    _impl->initStarted = true;
    _impl->initUnits = adUnitIds;
    _impl->Later(_impl->settings.initDelaySeconds, [impl = _impl.get()] {
        impl->initialized = true;
        SdkConfiguration configuration;
        configuration.isSuccessfullyInitialized = true;
        configuration.countryCode = "US";
        impl->events.SdkInitialized.Raise(configuration);
    });
}

bool StandIn::IsInitialized() const {
    return _impl->initialized;
}

void StandIn::SetInterstitialExtraParameter(const std::string& adUnitId, const std::string& key,
                                            const std::string& value) {
    _impl->interExtras[{adUnitId, key}] = value;
}

void StandIn::SetLocalExtraParameter(AdFormat format, const std::string& adUnitId, const std::string& key,
                                     std::shared_ptr<const void> value) {
    _impl->localExtras[{static_cast<int>(format), adUnitId, key}] = std::move(value);
}

void StandIn::LoadInterstitial(const std::string& adUnitId) {
    _impl->Load(AdFormat::Interstitial, adUnitId);
}
// Uses find instead of indexing, since this method is const and a unit that was not requested
// simply reads as not ready.
bool StandIn::IsInterstitialReady(const std::string& adUnitId) const {
    auto found = _impl->loaded.find({static_cast<int>(AdFormat::Interstitial), adUnitId});
    return found != _impl->loaded.end() && found->second;
}
void StandIn::ShowInterstitial(const std::string& adUnitId, const std::string& placement, const std::string&) {
    _impl->Show(AdFormat::Interstitial, adUnitId, placement);
}

void StandIn::LoadRewardedAd(const std::string& adUnitId) {
    _impl->Load(AdFormat::Rewarded, adUnitId);
}
bool StandIn::IsRewardedAdReady(const std::string& adUnitId) const {
    auto found = _impl->loaded.find({static_cast<int>(AdFormat::Rewarded), adUnitId});
    return found != _impl->loaded.end() && found->second;
}
void StandIn::ShowRewardedAd(const std::string& adUnitId, const std::string& placement, const std::string&) {
    _impl->Show(AdFormat::Rewarded, adUnitId, placement);
}

// Creating starts the first load, but the banner stays hidden until ShowBanner. Creating an
// existing unit again does nothing, so a new position takes effect only after DestroyBanner.
void StandIn::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Impl::Banner& banner = _impl->banners[adUnitId];
    if (banner.created) return;
    banner.created = true;
    banner.position = position;
    ++_impl->loadRequests[{static_cast<int>(AdFormat::Banner), adUnitId}];
    _impl->LoadBanner(adUnitId);
}
void StandIn::SetBannerBackgroundColor(const std::string&, float, float, float, float) {}
void StandIn::SetBannerWidth(const std::string&, float) {}
void StandIn::ShowBanner(const std::string& adUnitId) {
    auto found = _impl->banners.find(adUnitId);
    if (found == _impl->banners.end() || !found->second.created) return;
    bool wasVisible = found->second.visible;
    found->second.visible = true;
    // The presenter is told only when the banner goes from hidden to visible, so repeated calls do
    // not rebuild the strip.
    if (!wasVisible && _impl->presenter) _impl->presenter->ShowBanner(adUnitId, _impl->BannerHeightPixels());
}
void StandIn::HideBanner(const std::string& adUnitId) {
    auto found = _impl->banners.find(adUnitId);
    if (found == _impl->banners.end() || !found->second.visible) return;
    found->second.visible = false;
    if (_impl->presenter) _impl->presenter->HideBanner();
}
void StandIn::DestroyBanner(const std::string& adUnitId) {
    // Hiding comes first, since it needs the entry to know whether the presenter has a strip to
    // remove.
    HideBanner(adUnitId);
    _impl->banners.erase(adUnitId);
}
float StandIn::GetAdaptiveBannerHeight(float width) const {
    // Two fixed steps: a width of 400 gives 50, anything wider gives 90.
    return width <= 400 ? 50.0f : 90.0f;
}
float StandIn::GetScreenDensity() const {
    return 1.0f;
}
void StandIn::ShowMediationDebugger() {
    ++_impl->debuggerShows;
    engine::Log::Info("[MediationStandIn] mediation debugger: test ads only");
}
int StandIn::MediationDebuggerShows() const {
    return _impl->debuggerShows;
}
Callbacks& StandIn::Events() {
    return _impl->events;
}

// Runs one frame in a fixed order: countdown and reward, banner refresh, then queued answers.
// Because answers come last, an ad whose displayed callback is raised now can be rewarded or
// closed automatically in the next Update at the earliest. The refresh loop only queues requests
// for ids already in the map, so the map does not change while it is walked.
void StandIn::Update() {
    Impl& impl = *_impl;
    double now = impl.Now();
    if (impl.showing) {
        double left = std::max(0.0, impl.showing->endsAt - now);
        if (impl.presenter) impl.presenter->UpdateFullScreen(left);
        if (left <= 0 && impl.showing->displayed && impl.showing->format == AdFormat::Rewarded &&
            !impl.showing->rewarded) {
            // Set before the event, so a handler that closes the ad at once does not get a second
            // reward from CloseFullScreen.
            impl.showing->rewarded = true;
            impl.events.Rewarded.ReceivedReward.Raise(impl.showing->id, Reward{"coins", 1}, impl.showing->info);
        }
        // Checks showing again because the reward handler above may already have closed the ad.
        if (left <= 0 && impl.showing && impl.showing->displayed && impl.settings.closeWhenCountdownEnds) impl.Close();
    }
    // A shown banner loads a new ad now and then; each answer is a loaded callback again.
    for (auto& [id, banner] : impl.banners)
        if (banner.created && banner.visible && banner.nextRefresh > 0 && now >= banner.nextRefresh)
            impl.LoadBanner(id);
    // Due answers in the order they were scheduled; answers scheduled now wait for the next frame.
    std::vector<Impl::Pending> due;
    // Due entries are moved out of the queue before any of them runs. Actions can schedule new
    // answers, and growing the vector while walking it would invalidate the iterators.
    for (auto it = impl.pending.begin(); it != impl.pending.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = impl.pending.erase(it);
        } else {
            ++it;
        }
    }
    // Sorted by scheduling order, not by due time: if the first request was due at 1.0 and the
    // second at 0.5, and both are found due in one Update, the first still answers first.
    std::sort(due.begin(), due.end(), [](const Impl::Pending& a, const Impl::Pending& b) { return a.order < b.order; });
    for (auto& entry : due) entry.action();
}

bool StandIn::IsShowingFullScreen() const {
    return _impl->showing.has_value();
}
std::string StandIn::ShowingAdUnit() const {
    return _impl->showing ? _impl->showing->id : std::string();
}
// Computed from the clock on each call, so it can reach zero before Update has passed that on to
// the presenter.
double StandIn::SecondsLeft() const {
    return _impl->showing ? std::max(0.0, _impl->showing->endsAt - _impl->Now()) : 0.0;
}
// A countdown at zero is not enough; the displayed callback must have been raised as well, so
// hidden cannot come before displayed.
bool StandIn::CanClose() const {
    return _impl->showing && _impl->showing->displayed && SecondsLeft() <= 0;
}
// Returns false and changes nothing while closing is not allowed yet, so a press on the close
// button that comes too early has no effect.
bool StandIn::CloseFullScreen() {
    if (!CanClose()) return false;
    // The reward is granted when the countdown ends; a close in the same frame still gets it first.
    if (_impl->showing->format == AdFormat::Rewarded && !_impl->showing->rewarded) {
        _impl->showing->rewarded = true;
        _impl->events.Rewarded.ReceivedReward.Raise(_impl->showing->id, Reward{"coins", 1}, _impl->showing->info);
    }
    _impl->Close();
    return true;
}
// Taps before the displayed callback are ignored. The ad is copied because it may be closed before
// the queued click is raised.
void StandIn::ClickFullScreen() {
    if (!_impl->showing || !_impl->showing->displayed) return;
    Impl::Showing shown = *_impl->showing;
    FormatCallbacks& callbacks = _impl->EventsOf(shown.format);
    _impl->Later(0, [&callbacks, shown] { callbacks.Clicked.Raise(shown.id, shown.info); });
}
// The tap carries no unit id, so a click is queued for each banner that is both visible and
// loaded. Id and info are copied in case the banner is destroyed first.
void StandIn::ClickBanner() {
    for (auto& [id, banner] : _impl->banners)
        if (banner.visible && banner.loaded)
            _impl->Later(0, [this, id = id, info = banner.info] { _impl->events.Banner.Clicked.Raise(id, info); });
}
bool StandIn::IsBannerVisible() const {
    for (const auto& [id, banner] : _impl->banners)
        if (banner.visible) return true;
    return false;
}

// Drops the loaded flag without raising a callback; the next show of the unit then fails as not
// ready. A load still in progress is not cancelled.
void StandIn::ExpireAd(AdFormat format, const std::string& adUnitId) {
    _impl->loaded[{static_cast<int>(format), adUnitId}] = false;
}

// Replaces the whole script, including load outcomes that have not been used yet.
void StandIn::SetScript(const std::string& adUnitId, AdUnitScript script) {
    _impl->settings.scripts[adUnitId] = std::move(script);
}
// The pointer is not owned. Whoever sets it must pass null before the presenter goes away, as
// WindowPresenter does in its destructor.
void StandIn::SetPresenter(IAdPresenter* presenter) {
    _impl->presenter = presenter;
}
int StandIn::LoadRequests(AdFormat format, const std::string& adUnitId) const {
    auto found = _impl->loadRequests.find({static_cast<int>(format), adUnitId});
    return found == _impl->loadRequests.end() ? 0 : found->second;
}
std::vector<std::string> StandIn::InitializedAdUnits() const {
    return _impl->initUnits;
}
// A key that was not set and a key set to an empty string look the same to the caller.
std::string StandIn::ExtraParameter(const std::string& key) const {
    auto found = _impl->extras.find(key);
    return found == _impl->extras.end() ? std::string() : found->second;
}
std::string StandIn::InterstitialExtraParameter(const std::string& adUnitId, const std::string& key) const {
    auto found = _impl->interExtras.find({adUnitId, key});
    return found == _impl->interExtras.end() ? std::string() : found->second;
}
// The returned pointer shares ownership, so the value stays valid even if the parameter is
// replaced later.
std::shared_ptr<const void> StandIn::LocalExtraParameter(AdFormat format, const std::string& adUnitId,
                                                         const std::string& key) const {
    auto found = _impl->localExtras.find({static_cast<int>(format), adUnitId, key});
    return found == _impl->localExtras.end() ? nullptr : found->second;
}
std::optional<double> StandIn::LiftoffSpend() const {
    return _impl->liftoffSpend;
}
std::optional<bool> StandIn::HasUserConsent() const {
    return _impl->consent;
}
std::optional<bool> StandIn::DoNotSell() const {
    return _impl->doNotSell;
}
const std::string& StandIn::UserId() const {
    return _impl->userId;
}
std::vector<std::string> StandIn::AudienceDataProcessingOptions() const {
    return _impl->audienceOptions;
}
bool StandIn::IsSdkKeySet() const {
    return _impl->sdkKeySet;
}
// Refers to the live settings, so scripted load outcomes disappear from it as they are used.
const StandInSettings& StandIn::Settings() const {
    return _impl->settings;
}

namespace {
// A local static is created on first use, so it does not depend on the order in which other
// globals are initialised.
std::unique_ptr<IMediationSdk>& Slot() {
    static std::unique_ptr<IMediationSdk> sdk;
    return sdk;
}
} // namespace

// If nothing is installed, the first call creates a StandIn with default settings, so callers get
// a working object without any setup.
IMediationSdk& MediationSdk::Get() {
    if (!Slot()) Slot() = std::make_unique<StandIn>();
    return *Slot();
}

// Destroys the previous SDK object, so references obtained earlier from Get must not be used
// afterwards. After installing null, the next Get creates a fresh StandIn.
void MediationSdk::Install(std::unique_ptr<IMediationSdk> sdk) {
    Slot() = std::move(sdk);
}

} // namespace sdk::mediation
