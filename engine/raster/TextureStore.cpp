/*
 * Keeps named pictures with a version for each, and describes parts of them as sprites. Both
 * loading and painting end in Add, where the counters move that the render backends compare with
 * their own copies. Sprites refer to their texture by name, not by pointer.
 */
#include "engine/raster/TextureStore.h"

#include "engine/core/Paths.h"
#include "engine/core/Resources.h"

#include <iostream>

namespace engine {

void TextureStore::Add(const std::string& name, SurfacePtr surface) {
    // Moves even when null is given for an unknown name.
    ++_generation;
    if (!surface) {
        _textures.erase(name);
        return;
    }
    Entry& entry = _textures[name];
    entry.surface = std::move(surface);
    // The counter is shared by all names, so a name removed and added again gets a new number, not
    // an old one. It starts at 1, which leaves 0 for unknown names.
    entry.version = _nextVersion++;
}

SurfacePtr TextureStore::Find(std::string_view name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second.surface;
}

std::uint64_t TextureStore::Version(std::string_view name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? 0 : it->second.version;
}

SurfacePtr TextureStore::LoadPng(std::string_view name) {
    // A texture already stored under the name wins over the file, painted ones included.
    if (auto found = Find(name)) return found;
    if (!Resources::IsPlainName(name)) {
        std::cerr << "[Textures] not a sprite name: " << name << "\n";
        return nullptr;
    }
    std::filesystem::path root = _root.empty() ? Paths::AssetsDir() : _root;
    SurfacePtr surface = engine::LoadPng(root / (std::string(name) + ".png"));
    if (!surface) {
        std::cerr << "[Textures] cannot load sprite " << name << "\n";
        return nullptr;
    }
    Add(std::string(name), surface);
    return surface;
}

SpritePtr TextureStore::MakeSprite(const std::string& texture, std::optional<Rect> region, RectOffset border,
                                   float pixelsPerUnit, std::string spriteName) const {
    SurfacePtr surface = Find(texture);
    if (!surface) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = spriteName.empty() ? texture : std::move(spriteName);
    sprite->texture = texture;
    // Size and default region are those of this moment; a later Add under the same name does not
    // update the sprite.
    sprite->textureWidth = surface->Width();
    sprite->textureHeight = surface->Height();
    sprite->region = region.value_or(Rect(0, 0, float(surface->Width()), float(surface->Height())));
    sprite->border = border;
    sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
    return sprite;
}

TextureStore& Textures() {
    static TextureStore store;
    return store;
}

} // namespace engine
