/*
 * Looks up the text of a key and puts it on the UI text component of the same object.
 */
#include "kit/localization/TextLocalizator.h"

#include "kit/localization/LanguageController.h"
#include "kit/localization/LocalizationController.h"

namespace kit {

void TextLocalizator::Translate(Language language) {
    // If neither the asked nor the default language has the key, the shown text is left alone.
    if (!LocalizationController::IsExist(_key, language) &&
        !LocalizationController::IsExist(_key, LanguageController::languageDefault())) {
        LogError("No translation for key " + _key);
        return;
    }
    SetText(LocalizationController::GetLocalized(_key, language).value);
}

engine::Text* TextUILocalizator::Target() {
    // Cached after the first successful search, and searched again while empty.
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

} // namespace kit
