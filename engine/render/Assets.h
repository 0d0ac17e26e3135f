#pragma once
// Assets by name, in one place: JSON records ("Configs", "SoundSettings"), PNG sprites and the
// textures painted by code (engine::Textures()), TTF fonts (Fonts) and WAV clips (Audio::Clip).
// A name is a relative path under the assets folder without extension; names that climb out of
// the folder are refused by every loader.

#include "engine/core/Engine.h"
#include "engine/json/Json.h"
#include "engine/raster/TextureStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The record of a JSON asset: fields missing from the file keep their defaults. Empty, with the
// reason in *error, when the asset is missing or is not JSON.
template <typename T>
std::optional<T> LoadRecord(const Resources& resources, std::string_view name, std::string* error = nullptr) {
    std::optional<TextAsset> asset = resources.LoadText(name, error);
    if (!asset) return std::nullopt;
    T record{};
    JsonResult result = FromJsonOverwrite(asset->text, record, name);
    if (!result) {
        if (error) *error = result.error;
        return std::nullopt;
    }
    return record;
}

// A PNG sprite by name (the whole picture, with an optional 9-slice border in pixels); null when
// it is missing.
inline SpritePtr LoadSprite(std::string_view name, RectOffset border = {}, float pixelsPerUnit = 1.0f) {
    if (!Textures().LoadPng(name)) return nullptr;
    return Textures().MakeSprite(std::string(name), std::nullopt, border, pixelsPerUnit);
}

} // namespace engine
