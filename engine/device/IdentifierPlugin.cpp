/*
 * Answers the plug-in's static calls in two stages. CallStatic checks the call, works out the id
 * or an error text at once, and returns whether the call itself was accepted. The outcome travels
 * separately, through Answer, as a task on the engine's queue that looks up the receiver by name
 * and calls it. Device ids come from a file that DeviceId creates on first need. Receivers and the
 * test settings share one state guarded by its mutex.
 */
#include "engine/device/IdentifierPlugin.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/crypto/Crypto.h"
#include "engine/json/Json.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace engine {
namespace {

constexpr const char* kGaidGetter = "com.zeo.gaidgetterplugin.GaidGetter";
constexpr const char* kContentReader = "com.zeo.gaidgetterplugin.ContentReader";

struct State {
    std::mutex mutex;
    std::map<std::string, IdentifierPlugin::Receiver> receivers;
    // Unset falls through to the environment and the file; set but empty means no platform app,
    // and those sources are not consulted.
    std::optional<std::string> platformUserId;
    bool silent = false;
};

State& S() {
    static State state;
    return state;
}

// Missing, unparsable and non-object files give the same nullopt, so DeviceId has to ask
// separately whether the file exists.
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto j = ParseJson(text.str(), file.string());
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

// A random version-4 UUID in its lower-case hyphenated form.
std::string RandomUuid() {
    auto bytes = RandomBytes(16).value_or(Bytes(16, 0));
    // Byte 6 takes version 4 in its high half and byte 8 the variant bits 10: 0xff becomes 0x4f
    // and 0xbf. The text then has 4 as its 13th hex digit and 8, 9, a or b as its 17th.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    std::string hex = ToHex(bytes);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

// The install's ids, made once and kept. A file that cannot be read is kept aside (it may hold the
// install's ids) before fresh ones are made; one that cannot be moved is left alone and no id is
// given.
std::optional<std::string> DeviceId(const std::string& name, std::string* error) {
    const auto file = Paths::DataDir() / "device_ids.json";
    std::optional<nlohmann::json> read = ReadJson(file);
    std::error_code ec;
    // A missing file is the normal first run and skips this block; one that is present but gave no
    // object must not be overwritten by the rename below.
    if (!read && std::filesystem::exists(file, ec)) {
        if (auto aside = Paths::MoveAside(file)) {
            Log::Warning("[IdentifierPlugin] " + file.string() + " cannot be read; it was moved to " + aside->string() +
                         " and new device ids are made.");
        } else {
            if (error) *error = "cannot read the device ids";
            Log::Warning("[IdentifierPlugin] " + file.string() +
                         " cannot be read and could not be moved aside; it is left as it is.");
            return std::nullopt;
        }
    }
    nlohmann::json ids = read.value_or(nlohmann::json::object());
    // The type is tested first because get<std::string>() throws on a non-text. An entry of the
    // wrong type or an empty one is replaced by a new id.
    if (ids.contains(name) && ids[name].is_string() && !ids[name].get<std::string>().empty())
        return ids[name].get<std::string>();
    // Added to what was read, so making one id keeps the other already in the file.
    ids[name] = RandomUuid();
    const auto temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << ids.dump(2) << "\n";
        if (!out) {
            if (error) *error = "cannot write the device ids";
            return std::nullopt;
        }
    }
    // The id is returned after the rename has succeeded; on failure the caller gets an error
    // rather than an id that would differ next time.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        if (error) *error = "cannot write the device ids";
        return std::nullopt;
    }
    return ids[name].get<std::string>();
}

std::optional<std::string> PlatformUserId() {
    {
        std::lock_guard lock(S().mutex);
        if (S().platformUserId) return S().platformUserId->empty() ? std::nullopt : S().platformUserId;
    }
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("TX_PLATFORM_USER_ID"); env && *env) return std::string(env);
    if (auto j = ReadJson(Paths::DataDir() / "platform_app.json"))
        if (j->contains("userId") && (*j)["userId"].is_string() && !(*j)["userId"].get<std::string>().empty())
            return (*j)["userId"].get<std::string>();
    return std::nullopt;
}

void Answer(const std::string& objectName, std::string method, std::string argument) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    // The receiver is looked up when the task runs, so one replaced or unregistered in the
    // meantime is respected. The task owns its strings because the caller's may be gone by then.
    engine->Queue().Post([objectName, method = std::move(method), argument = std::move(argument)] {
        IdentifierPlugin::Receiver receiver;
        {
            std::lock_guard lock(S().mutex);
            auto it = S().receivers.find(objectName);
            if (it == S().receivers.end()) return; // nobody listens: dropped, as the phone does
            receiver = it->second;
        }
        // Called on a copy outside the lock: a receiver may register, unregister or make another
        // call, each of which locks this non-recursive mutex.
        receiver(method, argument);
    });
}

} // namespace

void IdentifierPlugin::RegisterReceiver(const std::string& objectName, Receiver receiver) {
    std::lock_guard lock(S().mutex);
    S().receivers[objectName] = std::move(receiver);
}

void IdentifierPlugin::UnregisterReceiver(const std::string& objectName) {
    std::lock_guard lock(S().mutex);
    S().receivers.erase(objectName);
}

BridgeResult<bool> IdentifierPlugin::CallStatic(const std::string& className, const std::string& method,
                                                const std::vector<std::string>& args) {
    BridgeResult<bool> result;
    if (AndroidBridge::IsFailing()) {
        result.error = "bridge call failed";
        return result;
    }
    if (args.size() < 2 || args[0].empty()) {
        result.error = "No parent activity specified";
        return result;
    }
    const std::string& receiver = args[1];
    std::string answer, argument, error;
    if (className == kGaidGetter && (method == "GetGaid" || method == "GetAppSetId")) {
        const bool gaid = method == "GetGaid";
        if (auto id = DeviceId(gaid ? "advertisingId" : "appSetId", &error)) {
            answer = gaid ? "SubmitGaid" : "SubmitAppSetId";
            argument = *id;
        } else {
            answer = gaid ? "SubmitGaidError" : "SubmitAppSetIdError";
            argument = error;
        }
    } else if (className == kContentReader && method == "GetValue") {
        if (args.size() < 3 || args[2] != "key.userId") {
            answer = "SubmitTavrixError";
            argument = "unknown key";
        } else if (auto id = PlatformUserId()) {
            answer = "SubmitTavrixData";
            argument = *id;
        } else {
            answer = "SubmitTavrixError";
            argument = "the platform app is not installed";
        }
    } else {
        result.error = "no static method " + method + " in " + className;
        return result;
    }
    // Accepted even when no id was found; that failure reaches the receiver as an error message
    // instead.
    result.ok = true;
    result.value = true;
    bool silent;
    {
        std::lock_guard lock(S().mutex);
        silent = S().silent;
    }
    if (!silent) Answer(receiver, std::move(answer), std::move(argument));
    return result;
}

void IdentifierPlugin::SetPlatformUserId(std::optional<std::string> userId) {
    std::lock_guard lock(S().mutex);
    S().platformUserId = std::move(userId);
}

void IdentifierPlugin::SetSilent(bool silent) {
    std::lock_guard lock(S().mutex);
    S().silent = silent;
}

void IdentifierPlugin::Reset() {
    // State holds a mutex and cannot be assigned afresh, so the fields are reset one by one; a new
    // field needs its own line here.
    std::lock_guard lock(S().mutex);
    S().receivers.clear();
    S().platformUserId.reset();
    S().silent = false;
}

} // namespace engine
