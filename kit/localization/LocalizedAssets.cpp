/*
 * Finds text assets and sprites by name and reports a failed lookup as an empty result instead of
 * an error.
 */
#include "kit/localization/LocalizedAssets.h"

#include "engine/core/Engine.h"
#include "engine/raster/TextureStore.h"

namespace kit::localized {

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
    // A texture already in the store is reused; the PNG is loaded only when the name is not there
    // yet.
    if (!textures.Has(name) && !textures.LoadPng(name)) return nullptr;
    return textures.MakeSprite(name, std::nullopt, {}, 1.0f, name);
}

} // namespace kit::localized
