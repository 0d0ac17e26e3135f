#pragma once

// Components that show the localized text or picture of their key on the object they sit on,
// translated when the object starts and again whenever the language changes, and a button
// that cycles through the enabled languages.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "kit/localization/Language.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

class ComponentLocalizator : public engine::Component {
public:
    const std::string& Key() const { return _key; }
    void SetKey(std::string key) { _key = std::move(key); }

    virtual void Translate(Language language) = 0;
    // Into the selected language.
    void Translate();

    // "###[Localizator]: " + message + " at path: " + the object's path from its root.
    void LogError(const std::string& message) const;
    std::string ObjectPath() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    std::string _key;

private:
    engine::CallbackId _languageSubscription;
};

class TextLocalizator : public ComponentLocalizator {
public:
    void Translate(Language language) override;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

// The plain UI text on the same object.
class TextUILocalizator : public TextLocalizator {
public:
    std::string GetText() override;
    void SetText(const std::string& text) override;

private:
    engine::Text* Target();
    engine::ObjectRef<engine::Text> _text;
};

// The engine has one text component, which also carries rich-text labels.
class RichTextLocalizator : public TextUILocalizator {};

// One localized picture asset: a sprite per language.
struct TextureLocalized {
    std::optional<Language> language;
    std::string sprite; // a sprite name of the engine's texture store; empty for none
};

struct TexData {
    std::string name;
    std::vector<TextureLocalized> sprs;

    // The sprite of the language, else of the first entry; none for an empty list (reported,
    // and the list becomes one empty entry).
    engine::SpritePtr GetTex(Language language);
    // The asset "ZeoLocalization/" + key: {"sprs":[{"language":10,"sprite":"name"}]}.
    static std::optional<TexData> Load(const std::string& key);
};

class ImageLocalizator : public ComponentLocalizator {
public:
    void Translate(Language language) override;
    engine::SpritePtr LoadLocalizedSprite(Language language);
    virtual void SetSprite(engine::SpritePtr sprite) = 0;
};

// The sprite of the UI image on the same object.
class ImageUILocalizator : public ImageLocalizator {
public:
    void SetSprite(engine::SpritePtr sprite) override;
};

// The asset "EnabledLanguages": {"Languages":[{"lang":10,"DisplayName":"English","Sprite":"flag"}]}.
struct LanguageEntry {
    Language lang = Language::Unknown;
    std::string DisplayName;
    std::string Sprite;
};
struct LanguageScriptable {
    std::vector<LanguageEntry> Languages;
    static std::optional<LanguageScriptable> Load(const std::string& name = "EnabledLanguages");
};

class LanguageChangerButton : public engine::Component {
public:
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
    int _curIndex = -1;
};

} // namespace kit
