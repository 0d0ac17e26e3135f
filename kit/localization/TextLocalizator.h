#pragma once

#include "engine/ui/Graphic.h"
#include "kit/localization/ComponentLocalizator.h"

#include <string>

namespace kit {

// Shows the localized text of its key.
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

} // namespace kit
