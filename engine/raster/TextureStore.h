#pragma once
// Textures by name: pictures painted by code and PNG sprites from the assets folder. The store
// keeps the CPU image; each render backend makes its own GPU copy and renews it when the version
// of a name changes.

#include "engine/raster/Surface.h"
#include "engine/ui/Sprite.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TextureStore {
public:
    // assetsRoot: where "<name>.png" files are looked up; empty means the engine's assets folder
    // (Paths::AssetsDir), looked up at each load.
    explicit TextureStore(std::filesystem::path assetsRoot = {}) : _root(std::move(assetsRoot)) {}
    void SetAssetsRoot(std::filesystem::path root) { _root = std::move(root); }

    // Adds or replaces a texture; null removes it.
    void Add(const std::string& name, SurfacePtr surface);
    SurfacePtr Find(std::string_view name) const;
    // 0 for an unknown name; grows at every Add of the name.
    std::uint64_t Version(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // Grows at every change of the store (an Add or a removal), so a backend can tell when to
    // drop its copies of textures that are gone or replaced.
    std::uint64_t Generation() const { return _generation; }

    // The PNG sprite "<assets>/<name>.png" as a texture of that name, loaded on first use. Null
    // when the name is not a plain relative name or the file is missing or not a PNG.
    SurfacePtr LoadPng(std::string_view name);

    // A sprite over a texture of the store: the whole texture unless a region (pixels from the
    // top-left corner) is given. Null when the texture is unknown.
    SpritePtr MakeSprite(const std::string& texture, std::optional<Rect> region = std::nullopt, RectOffset border = {},
                         float pixelsPerUnit = 1.0f, std::string spriteName = {}) const;

private:
    struct Entry {
        SurfacePtr surface;
        std::uint64_t version = 0;
    };
    std::filesystem::path _root;
    std::map<std::string, Entry, std::less<>> _textures;
    std::uint64_t _nextVersion = 1;
    std::uint64_t _generation = 0;
};

// The program's texture store: painted art and sprites by name for every engine and backend.
TextureStore& Textures();

} // namespace engine
