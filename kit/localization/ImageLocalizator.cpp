/*
 * Shows the picture that belongs to a key and a language. The key names a JSON asset, which is
 * read again on each translation and turned into a list of languages with sprite names. The pick
 * from that list goes to SetSprite, which each subclass directs to the component it drives. A null
 * result anywhere on the way leaves the present picture in place.
 */
#include "kit/localization/ImageLocalizator.h"

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "kit/localization/LocalizedAssets.h"

namespace kit {

engine::SpritePtr TexData::GetTex(Language language) {
    if (sprs.empty()) {
        engine::Log::Error("Invalid TexData " + name);
        // With this empty entry in the list, a second call takes the path below and does not
        // report again.
        sprs.push_back({});
        return nullptr;
    }
    // The first of several entries for a language wins. An entry without a language matches none
    // here, but serves as the fallback when it stands first.
    for (const auto& entry : sprs)
        if (entry.language == language) return localized::SpriteNamed(entry.sprite);
    return localized::SpriteNamed(sprs.front().sprite);
}

std::optional<TexData> TexData::Load(const std::string& key) {
    auto text = localized::LoadText("ZeoLocalization/" + key);
    if (!text) return std::nullopt;
    std::string error;
    auto parsed = engine::ParseJson(*text, "ZeoLocalization/" + key, &error);
    if (!parsed) {
        engine::Log::Error("[Localization] " + error);
        return std::nullopt;
    }
    const nlohmann::json& json = *parsed;
    if (!json.is_object()) return std::nullopt;
    TexData data;
    data.name = key;
    if (json.contains("sprs") && json["sprs"].is_array()) {
        for (const auto& item : json["sprs"]) {
            TextureLocalized entry;
            if (item.contains("language") && item["language"].is_number_integer())
                entry.language = LanguageFromNumber(item["language"].get<long long>());
            if (item.contains("sprite") && item["sprite"].is_string()) entry.sprite = item["sprite"].get<std::string>();
            // An item with absent or mistyped fields is still added, so it can become the fallback
            // entry.
            data.sprs.push_back(entry);
        }
    }
    return data;
}

void ImageLocalizator::Translate(Language language) {
    if (auto sprite = LoadLocalizedSprite(language)) SetSprite(std::move(sprite));
}

engine::SpritePtr ImageLocalizator::LoadLocalizedSprite(Language language) {
    if (_key.empty()) {
        engine::Log::Error("Invalid empty key");
        return nullptr;
    }
    auto data = TexData::Load(_key);
    if (!data) {
        engine::Log::Error("No asset for " + _key);
        return nullptr;
    }
    return data->GetTex(language);
}

void ImageUILocalizator::SetSprite(engine::SpritePtr sprite) {
    if (auto* image = GetComponent<engine::Image>()) image->SetSprite(std::move(sprite));
}

void SpriteLocalizator::SetSprite(engine::SpritePtr sprite) {
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) renderer->SetSprite(std::move(sprite));
}

} // namespace kit
