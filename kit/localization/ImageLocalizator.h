#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteRenderer.h"
#include "kit/localization/ComponentLocalizator.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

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

// The sprite of the sprite renderer (a picture of the scene, not a UI box) on the same object.
class SpriteLocalizator : public ImageLocalizator {
public:
    void SetSprite(engine::SpritePtr sprite) override;
};

} // namespace kit
