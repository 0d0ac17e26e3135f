#pragma once

// Settings records: plain records whose field initialisers are the defaults and whose values come
// from the "Configs" text asset, shaped {"configScriptable": {"<member>": {<fields>}, ...}}.
//
//   struct PushControllerSettings : kit::SerializableSettings<PushControllerSettings> {
//       static constexpr const char* kConfigMember = "pushControllerSettings";
//       bool enabled = true;
//   };
//   TX_JSON_RECORD(PushControllerSettings, enabled)
//
//   PushControllerSettings::i().enabled     // the first read of any record loads the asset
//
// A record the asset does not mention keeps all its defaults; a member of the asset that matches no
// field is ignored. A record type joins the registry on its first read, so records live next to the
// components they configure (kit/, gates/, ads/ ...) with no central list.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/json/Json.h"

namespace kit {

class ConfigScriptable {
public:
    // Loads the "Configs" asset unless it is loaded; false, with the reason, when it is missing,
    // unreadable or not a JSON object. A failed load is not retried until ResetLoadedConfig.
    static bool EnsureLoaded(std::string* error = nullptr);
    static bool IsLoaded();
    // Loads the container from text instead of the asset (what EnsureLoaded does with the asset).
    static bool LoadFromText(std::string_view text, std::string* error = nullptr);

    // The record registered for T, made from its defaults and the asset on the first read. When the
    // asset could not be loaded the record keeps its defaults (the failure is logged once).
    template <typename T>
    static T& Get();

    // Registers a record under T; an earlier one is replaced (and kept alive for old references).
    template <typename T>
    static void Add(std::unique_ptr<T> record);

    // The authoring-time load: reads the asset's source file "assets/Configs.json" under the source
    // tree instead of the packaged resources, replacing whatever was loaded. A missing or unreadable
    // file loads an empty container (every record at its defaults); the answer says whether the
    // file was read. The running app does not use it.
    static bool GetSettingsContainerJsonEditor(const std::filesystem::path& sourceRoot = TX_SOURCE_DIR);

    // Forgets the registry and the loaded asset; the next read loads it again.
    static void ResetLoadedConfig();

    // The container with every record read so far, as indented JSON (for authoring the asset).
    static std::string ToJson();

private:
    struct Slot {
        std::shared_ptr<void> record;
        std::function<nlohmann::json()> write;
        std::string member;
    };
    struct State {
        std::recursive_mutex mutex;
        bool attempted = false;
        bool loaded = false;
        std::string error;
        nlohmann::json records = nlohmann::json::object(); // the "configScriptable" object
        std::map<std::type_index, Slot> slots;
        std::vector<std::shared_ptr<void>> retired;
    };
    static State& S();
    static const nlohmann::json* MemberJson(const char* member);
};

template <typename T>
class SerializableSettings {
public:
    // The record currently registered for T; each access asks the registry.
    static T& i() { return ConfigScriptable::Get<T>(); }
};

template <typename T>
T& ConfigScriptable::Get() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto found = s.slots.find(std::type_index(typeid(T)));
    if (found != s.slots.end()) return *static_cast<T*>(found->second.record.get());
    EnsureLoaded();
    auto record = std::make_unique<T>();
    if (const nlohmann::json* json = MemberJson(T::kConfigMember)) {
        engine::JsonResult result = engine::FromJsonValue(*json, *record);
        for (const auto& warning : result.warnings)
            engine::Log::Warning(std::string("[ConfigScriptable] ") + T::kConfigMember + "." + warning);
    }
    Add<T>(std::move(record));
    return *static_cast<T*>(s.slots.at(std::type_index(typeid(T))).record.get());
}

template <typename T>
void ConfigScriptable::Add(std::unique_ptr<T> record) {
    if (!record) return;
    State& s = S();
    std::lock_guard lock(s.mutex);
    Slot& slot = s.slots[std::type_index(typeid(T))];
    if (slot.record) s.retired.push_back(std::move(slot.record));
    std::shared_ptr<T> shared(std::move(record));
    slot.write = [raw = shared.get()] { return engine::ToJsonValue(*raw); };
    slot.member = T::kConfigMember;
    slot.record = std::move(shared);
}

} // namespace kit
