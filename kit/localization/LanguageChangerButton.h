/*
 * Declares the language button and the list of names and sprites it draws from.
 */
#pragma once

// A button that cycles through the enabled languages, showing the flag and name of the selected one.

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "kit/localization/Language.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

// The asset "EnabledLanguages": {"Languages":[{"lang":10,"DisplayName":"English","Sprite":"flag"}]}.
struct LanguageEntry {
    Language lang = Language::Unknown;
    std::string DisplayName;
    std::string Sprite;
};
struct LanguageScriptable {
    // Order matters only for duplicates, where the first entry of a language is shown; it does not
    // set the cycling order.
    std::vector<LanguageEntry> Languages;
    static std::optional<LanguageScriptable> Load(const std::string& name = "EnabledLanguages");
};

class LanguageChangerButton : public engine::Component {
public:
    // Call it before Start to keep the asset from being loaded; a later call shows at the next
    // SetUi.
    void SetLanguages(LanguageScriptable languages) { _lang = std::move(languages); }
    void SetDisplayName(engine::Text* text) { _displayName = text; }

    void OnLangChange();
    void SetUi(Language language);
    int CurIndex() const { return _curIndex; }
    void SetCurIndex(int index);

protected:
    void Awake() override;
    void Start() override;

private:
    std::optional<LanguageScriptable> _lang;
    engine::ObjectRef<engine::Text> _displayName;
    engine::ObjectRef<engine::Button> _button;
    engine::ObjectRef<engine::Image> _icon;
    // A position in the enabled languages, not in _lang; -1 when the selected language is not
    // among them.
    int _curIndex = -1;
};

} // namespace kit
