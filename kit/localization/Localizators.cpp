/*
 * Keeps texts and pictures on game objects in step with the selected language. The base component
 * subscribes to the language event in Awake, translates once in Start and unsubscribes in
 * OnDestroy; each translation goes through the virtual Translate(Language). Text components take
 * their value from LocalizationController, while picture components read a JSON asset that names a
 * sprite per language. The language button steps through the enabled languages, passes its choice
 * to LanguageController and then redraws its own icon and name.
 */
#include "kit/localization/Localizators.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/TextureStore.h"
#include "kit/localization/LanguageController.h"
#include "kit/localization/LocalizationController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kit {

namespace {

// Asks the current engine for its resources when there is one, and otherwise uses the global
// resources, so loading also works without an engine.
std::optional<std::string> LoadText(const std::string& name) {
    std::optional<engine::TextAsset> asset;
    if (engine::Engine* engine = engine::Engine::Current())
        asset = engine->GetResources().LoadText(name);
    else
        asset = engine::Resources().LoadText(name);
    if (!asset) return std::nullopt;
    return asset->text;
}

engine::SpritePtr SpriteNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& textures = engine::Textures();
    if (!textures.Has(name) && !textures.LoadPng(name)) return nullptr;
    return textures.MakeSprite(name, std::nullopt, {}, 1.0f, name);
}

} // namespace

// ---- ComponentLocalizator

void ComponentLocalizator::Awake() {
    // The callback holds a bare this, so OnDestroy has to remove it by the stored id. A subclass
    // that overrides Awake or OnDestroy must call the base version.
    _languageSubscription = LanguageController::onLanguageChanged().Add([this] { Translate(); });
}

void ComponentLocalizator::Start() {
    Translate();
}

void ComponentLocalizator::OnDestroy() {
    LanguageController::onLanguageChanged().Remove(_languageSubscription);
}

void ComponentLocalizator::Translate() {
    Translate(LanguageController::languageSelected());
}

std::string ComponentLocalizator::ObjectPath() const {
    std::vector<std::string> names;
    // Names are gathered from the object up to its root and joined in reverse, giving for example
    // Canvas/Menu/Title.
    for (const engine::GameObject* object = &GetGameObject(); object; object = object->Parent())
        names.push_back(object->Name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    return path;
}

void ComponentLocalizator::LogError(const std::string& message) const {
    engine::Log::Error("###[Localizator]: " + message + " at path: " + ObjectPath());
}

// ---- Texts

void TextLocalizator::Translate(Language language) {
    // Checked first because GetLocalized answers an unknown key with an empty text, which would
    // blank the label; this way the old text stays and the error names the object.
    if (!LocalizationController::IsExist(_key, language) &&
        !LocalizationController::IsExist(_key, LanguageController::languageDefault())) {
        LogError("No translation for key " + _key);
        return;
    }
    SetText(LocalizationController::GetLocalized(_key, language).value);
}

engine::Text* TextUILocalizator::Target() {
    // Looked up on first use and then kept; while no text component is found, each call searches
    // again. GetText then returns an empty string and SetText does nothing.
    if (!_text) _text = GetComponent<engine::Text>();
    return _text.Get();
}

std::string TextUILocalizator::GetText() {
    engine::Text* text = Target();
    return text ? text->GetText() : std::string();
}

void TextUILocalizator::SetText(const std::string& value) {
    if (engine::Text* text = Target()) text->SetText(value);
}

// ---- Pictures

engine::SpritePtr TexData::GetTex(Language language) {
    if (sprs.empty()) {
        engine::Log::Error("Invalid TexData " + name);
        // With this empty entry in place, a further call on the same data returns no sprite
        // without reporting the error again.
        sprs.push_back({});
        return nullptr;
    }
    for (const auto& entry : sprs)
        if (entry.language == language) return SpriteNamed(entry.sprite);
    // The first entry is the fallback even when its own language is unset, so the order in the
    // asset matters.
    return SpriteNamed(sprs.front().sprite);
}

std::optional<TexData> TexData::Load(const std::string& key) {
    auto text = LoadText("ZeoLocalization/" + key);
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so ends in no result.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    TexData data;
    data.name = key;
    if (json.contains("sprs") && json["sprs"].is_array()) {
        for (const auto& item : json["sprs"]) {
            TextureLocalized entry;
            // The contains test must come first, because reading a missing key of a const JSON
            // object is undefined. An item without usable fields still becomes an empty entry.
            if (item.contains("language") && item["language"].is_number_integer())
                entry.language = LanguageFromNumber(item["language"].get<long long>());
            if (item.contains("sprite") && item["sprite"].is_string()) entry.sprite = item["sprite"].get<std::string>();
            data.sprs.push_back(entry);
        }
    }
    return data;
}

void ImageLocalizator::Translate(Language language) {
    // When no sprite is found, the picture already shown stays.
    if (auto sprite = LoadLocalizedSprite(language)) SetSprite(std::move(sprite));
}

engine::SpritePtr ImageLocalizator::LoadLocalizedSprite(Language language) {
    if (_key.empty()) {
        engine::Log::Error("Invalid empty key");
        return nullptr;
    }
    // The asset is read and parsed again on each translation; nothing is cached here.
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

// ---- Language button

std::optional<LanguageScriptable> LanguageScriptable::Load(const std::string& name) {
    auto text = LoadText(name);
    if (!text) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    // Unlike TexData::Load, a missing or mistyped list makes the whole load fail.
    if (!json.is_object() || !json.contains("Languages") || !json["Languages"].is_array()) return std::nullopt;
    LanguageScriptable result;
    for (const auto& item : json["Languages"]) {
        LanguageEntry entry;
        if (item.contains("lang") && item["lang"].is_number_integer())
            entry.lang = LanguageFromNumber(item["lang"].get<long long>()).value_or(Language::Unknown);
        if (item.contains("DisplayName") && item["DisplayName"].is_string())
            entry.DisplayName = item["DisplayName"].get<std::string>();
        if (item.contains("Sprite") && item["Sprite"].is_string()) entry.Sprite = item["Sprite"].get<std::string>();
        result.Languages.push_back(entry);
    }
    return result;
}

void LanguageChangerButton::Awake() {
    _button = GetComponent<engine::Button>();
    _icon = GetComponent<engine::Image>();
    if (auto* button = _button.Get()) button->onClick.Add([this] { OnLangChange(); });
}

void LanguageChangerButton::Start() {
    // A list given through SetLanguages before Start is kept; the asset is read only when there is
    // none.
    if (!_lang) _lang = LanguageScriptable::Load();
    const auto& enabled = LanguageController::languagesEnabled();
    Language selected = LanguageController::languageSelected();
    auto it = std::find(enabled.begin(), enabled.end(), selected);
    // A selected language that is not enabled gives -1, so the first click moves to index 0.
    _curIndex = it == enabled.end() ? -1 : static_cast<int>(it - enabled.begin());
    SetUi(selected);
}

void LanguageChangerButton::SetCurIndex(int index) {
    int count = static_cast<int>(LanguageController::languagesEnabled().size());
    // Wraps past the end: with three languages enabled, index 3 becomes 0. A negative index is
    // stored unchanged.
    _curIndex = index >= count ? 0 : index;
}

void LanguageChangerButton::OnLangChange() {
    SetCurIndex(_curIndex + 1);
    Language language = LanguageController::languagesEnabled()[static_cast<size_t>(_curIndex)];
    LanguageController::ChangeLanguage(language);
    SetUi(language);
}

void LanguageChangerButton::SetUi(Language language) {
    const LanguageEntry* entry = nullptr;
    if (_lang)
        for (const auto& candidate : _lang->Languages)
            if (candidate.lang == language) {
                entry = &candidate;
                break;
            }
    // A language without an entry clears both the icon and the name, so nothing of the previous
    // language remains.
    if (auto* icon = _icon.Get()) icon->SetSprite(entry ? SpriteNamed(entry->Sprite) : nullptr);
    if (auto* text = _displayName.Get()) text->SetText(entry ? entry->DisplayName : std::string());
}

} // namespace kit
