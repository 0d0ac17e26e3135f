#include "sdk/analytics/StandIns.h"

#include <chrono>
#include <deque>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"

namespace sdk::analytics {

namespace {

using Json = nlohmann::ordered_json;

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Json ToJson(const Value& value) {
    return std::visit([](const auto& v) { return Json(v); }, value);
}

// Members keep the order of the properties because Json is the ordered variant. A name given twice
// keeps its first place but takes the last value.
Json ToJson(const Properties& properties) {
    Json object = Json::object();
    for (const auto& [name, value] : properties) object[name] = ToJson(value);
    return object;
}

// An empty folder setting means the engine's data folder.
std::filesystem::path FolderOf(const StandInSettings& settings) {
    return settings.dataFolder.empty() ? engine::Paths::DataDir() : settings.dataFolder;
}

// Takes the line by value so the time can be added to it, as the last member. The file is opened
// and closed on each call, so lines from earlier calls are already written out if the game stops
// abruptly. A folder or file that cannot be opened drops the line without an error, so logging
// does not disturb the caller.
void AppendLine(const std::filesystem::path& file, Json line) {
    line["time"] = NowMillis();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app);
    if (out) out << line.dump() << '\n';
}

const char* NameOf(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only by a number cast to the enum that matches none of its values.
    return "Start";
}

// Gives 32 hex digits, or 128 random bits. The constructor calls it once, so all events of one
// client share the id and a new client gets a new one.
std::string RandomDeviceId() {
    std::random_device device;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[hex(device)];
    return id;
}

// A static inside a function is built on first call, so the slot is ready even if used while other
// globals are still being set up. It is returned by reference so that the install functions can
// replace what it holds.
std::unique_ptr<IGameAnalytics>& InstalledGameAnalytics() {
    static std::unique_ptr<IGameAnalytics> sdk;
    return sdk;
}
std::unique_ptr<IAmplitudeClient>& InstalledAmplitude() {
    static std::unique_ptr<IAmplitudeClient> sdk;
    return sdk;
}

} // namespace

// ---- GameAnalytics ---------------------------------------------------------------------------

GameAnalyticsStandIn::GameAnalyticsStandIn(StandInSettings settings) : _settings(std::move(settings)) {}

std::filesystem::path GameAnalyticsStandIn::LogFile() const {
    return FolderOf(_settings) / "gameanalytics.log";
}

void GameAnalyticsStandIn::SetBuildAllPlatforms(const std::string& build) {
    // Build "1.2" gives an object with call "SetBuildAllPlatforms", build "1.2" and then time; the
    // other calls follow the same layout.
    AppendLine(LogFile(), {{"call", "SetBuildAllPlatforms"}, {"build", build}});
}
void GameAnalyticsStandIn::Initialize() {
    AppendLine(LogFile(), {{"call", "Initialize"}});
}
void GameAnalyticsStandIn::SubscribeMaxImpressions() {
    AppendLine(LogFile(), {{"call", "SubscribeMaxImpressions"}});
}
void GameAnalyticsStandIn::SubscribeAdMobImpressions(const std::string& adUnitId) {
    AppendLine(LogFile(), {{"call", "SubscribeAdMobImpressions"}, {"adUnitId", adUnitId}});
}
void GameAnalyticsStandIn::SetAdvertisingIdTracking(bool enabled) {
    _adIdTracked = enabled;
    AppendLine(LogFile(), {{"call", "SetAdvertisingIdTracking"}, {"enabled", enabled}});
}
void GameAnalyticsStandIn::SetCustomDimension(int slot, const std::string& value) {
    AppendLine(LogFile(), {{"call", "SetCustomDimension"}, {"slot", slot}, {"value", value}});
}
void GameAnalyticsStandIn::NewDesignEvent(const std::string& eventId, const Properties& fields) {
    Json line = {{"call", "NewDesignEvent"}, {"eventId", eventId}};
    // Empty fields are left out altogether rather than written as an empty object.
    if (!fields.empty()) line["fields"] = ToJson(fields);
    AppendLine(LogFile(), std::move(line));
}
void GameAnalyticsStandIn::NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                               const std::string& progression02, const std::string& progression03) {
    AppendLine(LogFile(), {{"call", "NewProgressionEvent"},
                           {"status", NameOf(status)},
                           {"progression01", progression01},
                           {"progression02", progression02},
                           {"progression03", progression03}});
}
void GameAnalyticsStandIn::NewResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                            const std::string& itemType, const std::string& itemId) {
    // The float amount is widened to double for JSON, so 0.1f appears in the file as
    // 0.10000000149011612.
    AppendLine(LogFile(), {{"call", "NewResourceEvent"},
                           {"flowType", flowType == ResourceFlowType::Source ? "Source" : "Sink"},
                           {"currency", currency},
                           {"amount", amount},
                           {"itemType", itemType},
                           {"itemId", itemId}});
}
void GameAnalyticsStandIn::SetExternalUserId(const std::string& userId) {
    AppendLine(LogFile(), {{"call", "SetExternalUserId"}, {"userId", userId}});
}

// ---- Amplitude -------------------------------------------------------------------------------

// The upload queue outlives the client while an answer is on its way.
struct AmplitudeStandIn::Uploads {
    // Upper limit for one upload: 250 events gathered while an upload is out go as batches of 100,
    // 100 and 50.
    static constexpr std::size_t kMaxBatch = 100;

    std::deque<Json> waiting;
    bool out = false; // an upload awaits its answer
    // Counts failed uploads too, since it goes up with each answer whatever its status.
    int answered = 0;

    // Sends the oldest waiting events, unless an upload is out; the answer sends the next batch.
    static void SendNext(const std::shared_ptr<Uploads>& self, const std::string& url, const std::string& apiKey) {
        engine::HttpClient* http = engine::HttpClient::Shared();
        // Returning here loses nothing: the events stay queued until a later event or the pending
        // answer calls again.
        if (self->out || self->waiting.empty() || !http) return;
        Json events = Json::array();
        while (!self->waiting.empty() && events.size() < kMaxBatch) {
            // Events leave the queue as the batch is built, so none can be part of two uploads.
            events.push_back(std::move(self->waiting.front()));
            self->waiting.pop_front();
        }
        Json body = {{"api_key", apiKey}, {"events", std::move(events)}};
        engine::HttpRequest request;
        request.method = engine::HttpMethod::Post;
        request.url = url;
        request.body = body.dump();
        request.contentType = "application/json";
        request.timeout = std::chrono::seconds(30);
        // Set before Send, because a client that answers at once would clear the flag inside the
        // call; setting it afterwards would then block the queue for good.
        self->out = true;
        // The answer holds the queue only weakly: if the client is destroyed first, the callback
        // finds nothing and stops. The address and key are captured as copies for the same reason.
        std::weak_ptr<Uploads> weak = self;
        http->Send(std::move(request), [weak, url, apiKey](engine::HttpResponse response) {
            if (!response.Ok())
                engine::Log::Warning("[Amplitude] upload to " + engine::UrlForLog(url) + " failed: " +
                                     (response.status ? std::to_string(response.status) : response.error));
            auto uploads = weak.lock();
            if (!uploads) return;
            ++uploads->answered;
            // Must be cleared before SendNext, which returns at once while an upload is marked as
            // out.
            uploads->out = false;
            SendNext(uploads, url, apiKey);
        });
    }
};

AmplitudeStandIn::AmplitudeStandIn(StandInSettings settings)
    : _settings(std::move(settings)), _deviceId(RandomDeviceId()), _uploads(std::make_shared<Uploads>()) {}

int AmplitudeStandIn::UploadsAnswered() const {
    return _uploads->answered;
}

std::filesystem::path AmplitudeStandIn::LogFile() const {
    return FolderOf(_settings) / "amplitude.log";
}

bool AmplitudeStandIn::SetServerUrl(const std::string& url) {
    // The API key travels with every upload, so it goes only where a key may go.
    if (!engine::MaySendCredentials(url)) {
        // A refusal leaves any earlier address in use and writes nothing to the file.
        engine::Log::Warning("[Amplitude] server address refused (https or loopback only): " + engine::UrlForLog(url));
        return false;
    }
    _serverUrl = url;
    AppendLine(LogFile(), {{"call", "SetServerUrl"}, {"url", engine::UrlForLog(url)}});
    return true;
}
void AmplitudeStandIn::SetLogging(bool enabled) {
    AppendLine(LogFile(), {{"call", "SetLogging"}, {"enabled", enabled}});
}
void AmplitudeStandIn::TrackSessionEvents(bool enabled) {
    _sessionEvents = enabled;
    AppendLine(LogFile(), {{"call", "TrackSessionEvents"}, {"enabled", enabled}});
}
void AmplitudeStandIn::Init(const std::string& apiKey) {
    _apiKey = apiKey;
    // Only whether a key was given is written, not the key itself.
    AppendLine(LogFile(), {{"call", "Init"}, {"hasKey", !apiKey.empty()}});
    // TrackSessionEvents has to be called before Init to affect this. The key is already stored,
    // so the event is uploaded as well if the server address was set earlier.
    if (_sessionEvents) LogEvent("session_start", std::nullopt);
}
void AmplitudeStandIn::LogEvent(const std::string& eventType, const std::optional<Properties>& properties) {
    Json line = {{"call", "LogEvent"}, {"eventType", eventType}};
    // Absent properties leave the member out, while an empty set is written as an empty object, so
    // the file shows which was passed.
    if (properties) line["properties"] = ToJson(*properties);
    AppendLine(LogFile(), std::move(line));
    Upload(eventType, properties, {});
}
void AmplitudeStandIn::SetUserProperty(const std::string& name, const std::string& value) {
    AppendLine(LogFile(), {{"call", "SetUserProperty"}, {"name", name}, {"value", value}});
    // A user property travels as an event of its own: name "level" with value "5" becomes a
    // "$identify" event whose user_properties hold "$set" with level "5".
    Upload("$identify", std::nullopt, {{name, value}});
}
void AmplitudeStandIn::SetUserId(const std::string& userId) {
    // Nothing is uploaded here; the id is attached to events created from now on, and those
    // already queued stay as they were.
    _userId = userId;
    AppendLine(LogFile(), {{"call", "SetUserId"}, {"userId", userId}});
}

void AmplitudeStandIn::Upload(const std::string& eventType, const std::optional<Properties>& properties,
                              const Properties& userProperties) {
    // Events that arrive before key, address and HTTP client are all present are not queued for
    // later.
    if (_apiKey.empty() || _serverUrl.empty() || !engine::HttpClient::Shared()) return;
    // The time is taken when the event is queued, so waiting behind another upload does not shift
    // it.
    Json event = {{"event_type", eventType}, {"device_id", _deviceId}, {"time", NowMillis()}};
    if (!_userId.empty()) event["user_id"] = _userId;
    if (properties) event["event_properties"] = ToJson(*properties);
    if (!userProperties.empty()) event["user_properties"] = Json{{"$set", ToJson(userProperties)}};
    _uploads->waiting.push_back(std::move(event));
    Uploads::SendNext(_uploads, _serverUrl, _apiKey);
}

// ---- The SDKs in use -------------------------------------------------------------------------

IGameAnalytics& Sdks::GameAnalytics() {
    auto& sdk = InstalledGameAnalytics();
    if (!sdk) sdk = std::make_unique<GameAnalyticsStandIn>();
    return *sdk;
}
IAmplitudeClient& Sdks::Amplitude() {
    auto& sdk = InstalledAmplitude();
    if (!sdk) sdk = std::make_unique<AmplitudeStandIn>();
    return *sdk;
}
void Sdks::InstallGameAnalytics(std::unique_ptr<IGameAnalytics> sdk) {
    // Destroys the previous SDK, so references obtained from GameAnalytics() earlier must not be
    // used afterwards. The same holds for Amplitude below.
    InstalledGameAnalytics() = std::move(sdk);
}
void Sdks::InstallAmplitude(std::unique_ptr<IAmplitudeClient> sdk) {
    InstalledAmplitude() = std::move(sdk);
}

} // namespace sdk::analytics
