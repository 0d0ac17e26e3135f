/*
 * Serves the Firebase interfaces from local files: events and crash records are appended as JSON
 * lines, and remote configuration is read from a JSON file. Asynchronous work goes into a job
 * queue that Update drains, so futures complete and handlers run there, not inside the call that
 * started them. Configuration moves in two steps: a fetch or the file watch fills the fetched
 * values, and activation copies them to the active ones that GetValue serves. The terminate
 * handler works from globals, because it has no object to ask.
 */
#include "sdk/firebase/StandIn.h"

#include "engine/json/Json.h"
#include "engine/net/Reachability.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>

namespace sdk::firebase {

namespace {

using Json = nlohmann::ordered_json;

// UTC time with milliseconds. Both parts come from the same reading, so they agree: 1500 ms after
// the epoch gives 1970-01-01T00:00:01.500Z.
std::string IsoNow() {
    auto now = Clock::now();
    std::time_t seconds = Clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char full[48];
    std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
    return full;
}

// Opens and closes the file for each line, so nothing stays buffered here when the process ends
// soon after, as in the terminate handler. If the file cannot be opened, the line is dropped.
void AppendLine(const std::filesystem::path& file, const Json& line) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app);
    if (out) out << line.dump() << '\n';
}

// The text form of a remote value as the SDK hands it out.
std::string TextOf(const Json& value) {
    // Returned without the JSON quotes that dump would add. Numbers, arrays and objects keep their
    // JSON text.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    return value.dump();
}

std::string TextOf(const DefaultValue& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    // JSON formatting gives 0.5 as "0.5", where std::to_string would give "0.500000". Defaults
    // thus read like remote values.
    if (auto* d = std::get_if<double>(&value)) return Json(*d).dump();
    return std::get<std::string>(value);
}

// Advertising identifiers never reach a log file, even as event parameters.
bool IsAdvertisingId(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "gaid" || name == "googleadid" || name == "idfa" || name == "adid" || name == "advertising_id" ||
           name == "advertisingid";
}

// Read by the terminate handler, which cannot reach the stand-in object.
std::filesystem::path g_crashFile;
std::terminate_handler g_previousTerminate = nullptr;
// Copy of the reporting switch for OnTerminate. When it is off, the handler records nothing and
// only passes control on.
bool g_reportFatal = false;

void RecordCrash(const std::filesystem::path& file, const std::string& kind, const std::string& message) {
    Json line;
    line["time"] = IsoNow();
    line["kind"] = kind;
    line["message"] = message;
    AppendLine(file, line);
}

[[noreturn]] void OnTerminate() {
    if (g_reportFatal && !g_crashFile.empty()) {
        std::string message = "terminate without an exception";
        // Null when terminate was called with no exception in flight; the initial message then
        // stands.
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                message = std::string("uncaught exception: ") + e.what();
            } catch (...) {
                message = "uncaught exception of unknown type";
            }
        }
        RecordCrash(g_crashFile, "fatal", message);
    }
    // Runs the handler that was in place before this one. The abort covers the case of no such
    // handler, or of one that returns, since this function must not return.
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

} // namespace

// One object implements all five interfaces, so the accessors of StandIn hand out the same
// instance under different types. The services share its folder, job queue and id counter.
struct StandIn::Impl : IApp, IAnalytics, ICrashlytics, IMessaging, IRemoteConfig {
    StandInSettings settings;
    std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
    std::filesystem::path folder;

    struct Job {
        // In seconds on the scale of Now(), not wall-clock time.
        double due;
        std::uint64_t order;
        std::function<void()> run;
    };
    std::vector<Job> jobs;
    std::uint64_t nextOrder = 0;

    std::string appName = "[DEFAULT]";

    // Crashlytics
    bool reportFatal = false;

    // Messaging
    std::string token;
    // Shared by token handlers, message handlers and config listeners, so an id is not reused
    // across the three lists.
    int nextHandlerId = 1;
    std::vector<std::pair<int, TokenHandler>> tokenHandlers;
    std::vector<std::pair<int, MessageHandler>> messageHandlers;

    // Remote Config
    std::map<std::string, std::string> fetched;
    // What GetValue reads. Fetched values stay invisible until ActivateAsync copies them here.
    std::map<std::string, std::string> active;
    std::map<std::string, std::string> defaults;
    // Set by a fetch or the file watch and cleared by activation, so activating without new values
    // leaves the active ones alone.
    bool fetchedSinceActivate = false;
    ConfigInfo info;
    int pendingFetches = 0;
    std::vector<std::pair<int, UpdateListener>> updateListeners;
    std::optional<std::string> watchedText; // the file's text at the last fetch or look
    double nextWatch = 0;

    // Seconds from the injected clock, else the running engine, else since construction. The
    // origins differ, so only differences between readings of one source mean anything.
    double Now() const {
        if (settings.clock) return settings.clock();
        if (engine::Engine* engine = engine::Engine::Current()) return engine->RealTime();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - created).count();
    }
    bool Reachable() const {
        if (settings.isNetworkReachable) return settings.isNetworkReachable();
        return engine::GetNetworkReachability() != engine::NetworkReachability::NotReachable;
    }

    void Schedule(double delaySeconds, std::function<void()> run) {
        // A negative delay counts as zero. With Now() at 10, a delay of 0.5 is due at 10.5 and
        // runs in the first Update at or after that.
        jobs.push_back({Now() + std::max(0.0, delaySeconds), nextOrder++, std::move(run)});
    }

    void Update() {
        double now = Now();
        // Due jobs are moved out before any runs, so a job may call Schedule without disturbing
        // this loop. What it schedules waits for a later Update, even with zero delay.
        std::vector<Job> due;
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->due <= now) {
                due.push_back(std::move(*it));
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
        // Earlier due times run first. Jobs due at the same moment run in the order they were
        // scheduled, so a fetch followed by an activation keeps that order when both fall due
        // together.
        std::sort(due.begin(), due.end(),
                  [](const Job& a, const Job& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
        for (auto& job : due) job.run();
        // Comes after the jobs, so a fetch completed in this frame has already updated watchedText
        // and is not announced as a file change.
        WatchRemoteFile(now);
    }

    // ---- IApp
    const std::string& Name() const override { return appName; }

    // ---- IAnalytics
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        Json line;
        line["time"] = IsoNow();
        line["kind"] = "event";
        line["name"] = name;
        // Starts as an object so that an event without parameters is written as {} and not null.
        Json params = Json::object();
        for (const auto& p : parameters) {
            if (IsAdvertisingId(p.name)) {
                // The name is kept, so the log still shows that the parameter was sent.
                params[p.name] = "[redacted]";
                continue;
            }
            // Stores the held type itself, so integers and doubles appear as JSON numbers, not
            // strings.
            std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
        }
        line["parameters"] = params;
        AppendLine(folder / "analytics.log", line);
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        Json line;
        line["time"] = IsoNow();
        line["kind"] = "user_property";
        line["name"] = name;
        line["value"] = value;
        AppendLine(folder / "analytics.log", line);
    }
    void SetUserId(const std::string& userId) override {
        Json line;
        line["time"] = IsoNow();
        line["kind"] = "user_id";
        line["value"] = userId;
        AppendLine(folder / "analytics.log", line);
    }

    // ---- ICrashlytics
    void SetReportUncaughtExceptionsAsFatal(bool enabled) override {
        reportFatal = enabled;
        g_reportFatal = enabled;
        // The path is copied to a global while the object is alive, because OnTerminate can reach
        // neither the object nor its folder.
        g_crashFile = folder / "crashlytics.log";
        if (enabled) {
            std::terminate_handler previous = std::set_terminate(OnTerminate);
            // Enabling twice returns OnTerminate itself as the previous handler. Storing that
            // would make it call itself without end. Disabling leaves the handler installed, with
            // g_reportFatal turning its recording off.
            if (previous != OnTerminate) g_previousTerminate = previous;
        }
    }
    bool ReportsUncaughtExceptionsAsFatal() const override { return reportFatal; }
    void RecordError(const std::string& message, bool fatal) override {
        RecordCrash(folder / "crashlytics.log", fatal ? "fatal" : "error", message);
    }
    void Log(const std::string& message) override { RecordCrash(folder / "crashlytics.log", "log", message); }

    // ---- IMessaging
    const std::string& Token() {
        // Made on first request and kept for the life of the object, so all handlers see the same
        // token. Eight 32-bit numbers padded to eight hex digits give 64 characters.
        if (token.empty()) {
            std::random_device random;
            std::ostringstream text;
            for (int i = 0; i < 8; ++i) text << std::hex << std::setw(8) << std::setfill('0') << random();
            token = text.str();
        }
        return token;
    }
    int AddTokenReceived(TokenHandler handler) override {
        int id = nextHandlerId++;
        tokenHandlers.emplace_back(id, std::move(handler));
        // A new subscriber learns the registration token shortly after, as on a device.
        Schedule(0, [this, id] {
            // Looks the handler up again by id, so one removed before this job runs is not called.
            for (auto& [hid, h] : tokenHandlers)
                if (hid == id && h) h(Token());
        });
        return id;
    }
    void RemoveTokenReceived(int id) override {
        std::erase_if(tokenHandlers, [id](const auto& p) { return p.first == id; });
    }
    int AddMessageReceived(MessageHandler handler) override {
        int id = nextHandlerId++;
        messageHandlers.emplace_back(id, std::move(handler));
        return id;
    }
    void RemoveMessageReceived(int id) override {
        std::erase_if(messageHandlers, [id](const auto& p) { return p.first == id; });
    }

    // ---- IRemoteConfig
    std::filesystem::path RemoteFile() const {
        const auto& path = settings.remoteConfigFile;
        std::error_code ec;
        // A relative path is tried against the working directory first, then beside the assets
        // folder: with assets in /game/assets, "remote.json" becomes /game/remote.json. The error
        // code keeps a failing check from throwing.
        if (path.is_absolute() || std::filesystem::exists(path, ec)) return path;
        return engine::Paths::AssetsDir().parent_path() / path;
    }

    // Reads the remote file; false with a reason when it is missing or not a JSON object.
    bool ReadRemote(std::string& text, std::map<std::string, std::string>& values, std::string& error) const {
        std::ifstream in(RemoteFile(), std::ios::binary);
        if (!in) {
            error = "cannot read " + RemoteFile().string();
            return false;
        }
        std::ostringstream all;
        all << in.rdbuf();
        // Set before parsing, so the file watch can remember a malformed text and not report it
        // again at each look.
        text = all.str();
        std::optional<Json> json = engine::ParseJson<Json>(text, RemoteFile().string(), &error);
        if (!json) return false;
        if (!json->is_object()) {
            error = RemoteFile().string() + " is not a JSON object";
            return false;
        }
        values.clear();
        // A null counts as an absent key, which lets the default show through once the values are
        // active.
        for (auto it = json->begin(); it != json->end(); ++it)
            if (!it.value().is_null()) values[it.key()] = TextOf(it.value());
        return true;
    }

    Clock::time_point NextFetchTime() const {
        // Each fetch gets its own time, even two in the same clock tick.
        auto now = Clock::now();
        // Keeps fetch times strictly rising: if the clock has not passed the last fetch, the
        // result is that time plus one microsecond. Callers can tell fetches apart by Info()
        // alone.
        auto next = info.fetchTime + std::chrono::microseconds(1);
        return now > next ? now : next;
    }

    Future<Nothing> FetchAsync(std::chrono::nanoseconds cacheExpiration) override {
        Future<Nothing> future;
        // Only a successful last fetch can be reused, and a zero expiration always fetches again.
        // With an expiration of 12 hours, a fetch one hour old completes the future without
        // reading the file.
        if (info.lastFetchStatus == FetchStatus::Success && cacheExpiration.count() > 0 &&
            Clock::now() - info.fetchTime < cacheExpiration) {
            Schedule(0, [future]() mutable { future.Complete({}); });
            return future;
        }
        // A count, not a flag, because fetches may overlap. The file watch holds back while it is
        // above zero.
        ++pendingFetches;
        info.lastFetchStatus = FetchStatus::Pending;
        // The captured future shares its state with the one returned to the caller. Failure
        // setting and network are examined when the job runs, so a change during the delay still
        // counts.
        Schedule(settings.fetchDelaySeconds, [this, future]() mutable {
            --pendingFetches;
            std::string error;
            std::string text;
            std::map<std::string, std::string> values;
            if (settings.fetchFails)
                error = "the server refused the fetch";
            else if (!Reachable())
                error = "no network";
            else
                ReadRemote(text, values, error);
            // The error text alone decides the outcome. On failure the earlier fetched and active
            // values and the fetch time stay as they were.
            if (!error.empty()) {
                info.lastFetchStatus = FetchStatus::Failure;
                future.Fail(error);
                return;
            }
            fetched = std::move(values);
            fetchedSinceActivate = true;
            watchedText = text;
            info.lastFetchStatus = FetchStatus::Success;
            info.fetchTime = NextFetchTime();
            future.Complete({});
        });
        return future;
    }

    ConfigInfo Info() const override { return info; }

    Future<bool> ActivateAsync() override {
        Future<bool> future;
        Schedule(0, [this, future]() mutable {
            // Compared before the copy below, and by content: fetching the same values again and
            // activating them completes with false.
            bool changed = fetchedSinceActivate && fetched != active;
            if (fetchedSinceActivate) active = fetched;
            fetchedSinceActivate = false;
            future.Complete(changed);
        });
        return future;
    }

    Future<Nothing> SetDefaultsAsync(const std::map<std::string, DefaultValue>& values) override {
        Future<Nothing> future;
        // Replaces the whole set, so keys missing from the new map lose their default. The new
        // defaults are readable at once; only the future waits for Update.
        defaults.clear();
        for (const auto& [key, value] : values) defaults[key] = TextOf(value);
        Schedule(0, [future]() mutable { future.Complete({}); });
        return future;
    }

    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        for (const auto& [key, value] : active) keys.push_back(key);
        // Skips keys already listed: active a, b and defaults b, c give a, b, c.
        for (const auto& [key, value] : defaults)
            if (!active.count(key)) keys.push_back(key);
        return keys;
    }

    ConfigValue GetValue(const std::string& key) const override {
        // An active remote value wins over a default. A key in neither gives empty text marked
        // StaticValue, so Source() tells it from a value that is really empty.
        if (auto it = active.find(key); it != active.end()) return ConfigValue(it->second, ValueSource::RemoteValue);
        if (auto it = defaults.find(key); it != defaults.end())
            return ConfigValue(it->second, ValueSource::DefaultValue);
        return ConfigValue({}, ValueSource::StaticValue);
    }

    int AddOnConfigUpdateListener(UpdateListener listener) override {
        int id = nextHandlerId++;
        // The first listener starts the polling period and, if no text is known yet, records the
        // present file as the baseline. Content that was already there is therefore not announced
        // as an update.
        if (updateListeners.empty()) {
            nextWatch = Now() + settings.realtimePollSeconds;
            if (!watchedText) {
                std::string text, error;
                std::map<std::string, std::string> values;
                if (ReadRemote(text, values, error)) watchedText = text;
            }
        }
        updateListeners.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveOnConfigUpdateListener(int id) override {
        std::erase_if(updateListeners, [id](const auto& p) { return p.first == id; });
    }

    // The real-time channel: a changed remote file is fetched and announced with its changed keys.
    void WatchRemoteFile(double now) {
        if (updateListeners.empty() || now < nextWatch) return;
        // Counted from this look, not from the planned time, so one long frame leads to one look
        // and not a burst. A look skipped below also waits a full period.
        nextWatch = now + settings.realtimePollSeconds;
        if (!Reachable() || pendingFetches > 0) return;
        std::string text, error;
        std::map<std::string, std::string> values;
        bool ok = ReadRemote(text, values, error);
        // The same text ends the look whether it was good or bad, so a broken file is announced
        // once until it changes.
        if (watchedText && text == *watchedText) return;
        watchedText = text;
        ConfigUpdate update;
        if (!ok) {
            update.error = error;
        } else {
            // The first pass finds new and changed keys, the second removed ones. From a=1, b=2 to
            // b=3, c=4, the result is b, c, a.
            for (const auto& [key, value] : values) {
                auto old = fetched.find(key);
                if (old == fetched.end() || old->second != value) update.updatedKeys.push_back(key);
            }
            for (const auto& [key, value] : fetched)
                if (!values.count(key)) update.updatedKeys.push_back(key);
            // The text changed but no value did, for example only the spacing; listeners are not
            // called.
            if (update.updatedKeys.empty()) return;
            // Stored as fetched only. Until ActivateAsync runs, GetValue goes on returning the old
            // values.
            fetched = std::move(values);
            fetchedSinceActivate = true;
            info.lastFetchStatus = FetchStatus::Success;
            info.fetchTime = NextFetchTime();
        }
        auto listeners = updateListeners; // a listener may add or remove listeners
        for (auto& [id, listener] : listeners)
            if (listener) listener(update);
    }
};

StandIn::StandIn(StandInSettings settings) : _impl(std::make_unique<Impl>()) {
    _impl->settings = std::move(settings);
    // Reads the stored settings because the parameter has been moved from. The folder is fixed
    // here for the life of the object.
    _impl->folder = _impl->settings.dataFolder.empty() ? engine::Paths::DataDir() : _impl->settings.dataFolder;
}

StandIn::~StandIn() {
    // The terminate handler stays installed but no longer records; it only passes control on. An
    // instance that did not enable reporting leaves the switch untouched.
    if (_impl->reportFatal) g_reportFatal = false;
}

Future<DependencyStatus> StandIn::CheckAndFixDependenciesAsync() {
    Future<DependencyStatus> future;
    // The raw pointer cannot outlive its target, since the job sits in the queue of that same
    // Impl.
    _impl->Schedule(0, [impl = _impl.get(), future]() mutable {
        future.Complete(impl->Reachable() ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
    });
    return future;
}

IApp& StandIn::DefaultInstance() {
    return *_impl;
}
IAnalytics& StandIn::Analytics() {
    return *_impl;
}
ICrashlytics& StandIn::Crashlytics() {
    return *_impl;
}
IMessaging& StandIn::Messaging() {
    return *_impl;
}
IRemoteConfig& StandIn::RemoteConfig() {
    return *_impl;
}
void StandIn::Update() {
    _impl->Update();
}

void StandIn::SetFetchFails(bool fails) {
    // Also affects a fetch already waiting, because the setting is read when its job runs.
    _impl->settings.fetchFails = fails;
}

void StandIn::DeliverMessage(Message message) {
    _impl->Schedule(0, [impl = _impl.get(), message = std::move(message)] {
        // Taken when the message is delivered, so handlers added before that Update receive it
        // too. The copy lets a handler add or remove handlers while the loop runs.
        auto handlers = impl->messageHandlers;
        for (auto& [id, handler] : handlers)
            if (handler) handler(message);
    });
}

const StandInSettings& StandIn::Settings() const {
    return _impl->settings;
}
std::filesystem::path StandIn::AnalyticsLogFile() const {
    return _impl->folder / "analytics.log";
}
std::filesystem::path StandIn::CrashlyticsLogFile() const {
    return _impl->folder / "crashlytics.log";
}

} // namespace sdk::firebase
