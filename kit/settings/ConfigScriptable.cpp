/*
 * Loads the settings asset once and keeps its records as raw JSON until a typed record is first
 * read. EnsureLoaded finds the text and LoadFromText parses it into the shared State, from which
 * MemberJson serves the typed reads. Made records live in slots, apart from the JSON, so loading
 * new text alone does not change them. The mutex is recursive because these methods call each
 * other while holding it.
 */
#include "kit/settings/ConfigScriptable.h"

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>

namespace kit {

ConfigScriptable::State& ConfigScriptable::S() {
    static State state;
    return state;
}

bool ConfigScriptable::IsLoaded() {
    std::lock_guard lock(S().mutex);
    return S().loaded;
}

bool ConfigScriptable::LoadFromText(std::string_view text, std::string* error) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.attempted = true;
    std::string reason;
    std::optional<nlohmann::json> json = engine::ParseJson(text, "the settings asset \"Configs\"", &reason);
    if (!json || !json->is_object()) {
        s.error =
            !json && engine::JsonNestsTooDeep(text) ? reason : "the settings asset \"Configs\" is not a JSON object";
        if (error) *error = s.error;
        return false;
    }
    // An object without "configScriptable" still counts as loaded, with no records, so "{}" puts
    // every record made afterwards at its defaults.
    s.records = nlohmann::json::object();
    auto container = json->find("configScriptable");
    if (container != json->end() && container->is_object()) s.records = std::move(*container);
    s.loaded = true;
    s.error.clear();
    return true;
}

bool ConfigScriptable::EnsureLoaded(std::string* error) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.loaded) return true;
    // A failed attempt is remembered and answered with the stored reason, so the asset is not
    // read, nor the error logged, at each access.
    if (s.attempted) {
        if (error) *error = s.error;
        return false;
    }
    std::string reason;
    std::optional<engine::TextAsset> asset;
    if (engine::Engine* engine = engine::Engine::Current())
        asset = engine->GetResources().LoadText("Configs", &reason);
    else
        asset = engine::Resources().LoadText("Configs", &reason);
    if (!asset) {
        s.attempted = true;
        s.error = "cannot load the settings: " + reason;
        engine::Log::Error("[ConfigScriptable] " + s.error);
        if (error) *error = s.error;
        return false;
    }
    if (!LoadFromText(asset->text, error)) {
        engine::Log::Error("[ConfigScriptable] " + s.error);
        return false;
    }
    return true;
}

bool ConfigScriptable::GetSettingsContainerJsonEditor(const std::filesystem::path& sourceRoot) {
    const std::filesystem::path file = sourceRoot / "assets" / "Configs.json";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Must come before the load: records already in slots would otherwise go on hiding the new
    // text.
    ResetLoadedConfig();
    if (in && LoadFromText(text.str())) return true;
    engine::Log::Warning("[ConfigScriptable] no readable settings source at " + file.string() +
                         ": the records keep their defaults");
    LoadFromText("{}");
    return false;
}

// Takes no lock itself; Get holds it. The pointer leads into the shared JSON and lasts until that
// is replaced.
const nlohmann::json* ConfigScriptable::MemberJson(const char* member) {
    State& s = S();
    auto found = s.records.find(member);
    return found != s.records.end() && found->is_object() ? &*found : nullptr;
}

void ConfigScriptable::ResetLoadedConfig() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Records are moved aside, not destroyed, because callers may still hold references obtained
    // from Get.
    for (auto& [type, slot] : s.slots) s.retired.push_back(std::move(slot.record));
    s.slots.clear();
    s.records = nlohmann::json::object();
    s.loaded = false;
    s.attempted = false;
    s.error.clear();
}

std::string ConfigScriptable::ToJson() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    nlohmann::json records = s.records;
    // Records that were read overwrite their raw JSON with their current field values; the others
    // pass through as loaded.
    for (const auto& [type, slot] : s.slots) records[slot.member] = slot.write();
    nlohmann::json container = {{"configScriptable", records}};
    // The replace handler substitutes invalid UTF-8 where the default one would throw.
    return container.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace kit
