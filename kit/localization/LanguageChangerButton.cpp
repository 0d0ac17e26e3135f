/*
 * Moves to the next enabled language on each click and shows its name and sprite. Awake finds the
 * components and hooks the click; Start loads the display list unless one was set, and finds the
 * selected language among the enabled ones. The cycling order comes from LanguageController, while
 * the display list only supplies the look.
 */
#include "kit/localization/LanguageChangerButton.h"

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "kit/localization/LanguageController.h"
#include "kit/localization/LocalizedAssets.h"

#include <algorithm>

namespace kit {

std::optional<LanguageScriptable> LanguageScriptable::Load(const std::string& name) {
    auto text = localized::LoadText(name);
    if (!text) return std::nullopt;
    std::string error;
    auto parsed = engine::ParseJson(*text, name, &error);
    if (!parsed) {
        engine::Log::Error("[Localization] " + error);
        return std::nullopt;
    }
    const nlohmann::json& json = *parsed;
    if (!json.is_object() || !json.contains("Languages") || !json["Languages"].is_array()) return std::nullopt;
    LanguageScriptable result;
    for (const auto& item : json["Languages"]) {
        LanguageEntry entry;
        // A missing or out-of-range number leaves the entry in the list as Unknown.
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
    if (!_lang) _lang = LanguageScriptable::Load();
    const auto& enabled = LanguageController::languagesEnabled();
    Language selected = LanguageController::languageSelected();
    auto it = std::find(enabled.begin(), enabled.end(), selected);
    // At -1, for a selected language that is not enabled, the next click goes to index 0, the
    // first enabled language.
    _curIndex = it == enabled.end() ? -1 : static_cast<int>(it - enabled.begin());
    SetUi(selected);
}

void LanguageChangerButton::SetCurIndex(int index) {
    int count = static_cast<int>(LanguageController::languagesEnabled().size());
    // Wraps past the end: with three languages, index 3 becomes 0.
    _curIndex = index >= count ? 0 : index;
}

void LanguageChangerButton::OnLangChange() {
    SetCurIndex(_curIndex + 1);
    // The enabled list holds at least one language, so index 0 exists after a wrap.
    Language language = LanguageController::languagesEnabled()[static_cast<size_t>(_curIndex)];
    LanguageController::ChangeLanguage(language);
    // The language came from the enabled list, so the controller keeps it without a replacement
    // and it can be shown directly.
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
    // Without an entry for the language, the icon and the text are both cleared, so nothing of the
    // previous language stays visible.
    if (auto* icon = _icon.Get()) icon->SetSprite(entry ? localized::SpriteNamed(entry->Sprite) : nullptr);
    if (auto* text = _displayName.Get()) text->SetText(entry ? entry->DisplayName : std::string());
}

} // namespace kit
