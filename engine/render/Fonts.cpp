/*
 * Opens TTF fonts on demand and keeps one handle for each name and pixel size until the store is
 * destroyed. Measuring and drawing both go through Open, so they use the same handle for the same
 * request. Without a usable font, measuring falls back to the fixed metrics while drawing gives
 * null.
 */
#include "engine/render/Fonts.h"

#include "engine/core/Paths.h"
#include "engine/core/Resources.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace engine {

std::vector<std::filesystem::path> Fonts::DefaultFolders() {
    std::vector<std::filesystem::path> folders;
    folders.emplace_back(Paths::AssetsDir() / "Fonts");
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    return folders;
}

Fonts::Fonts(std::vector<std::filesystem::path> folders) : _folders(std::move(folders)) {
    // SDL_ttf counts its users: every store holds one reference and gives it back when destroyed.
    _ready = TTF_Init() == 0;
    if (!_ready) std::cerr << "[Fonts] SDL_ttf: " << TTF_GetError() << "\n";
}

Fonts::~Fonts() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    for (auto& [key, font] : _open)
        if (font) TTF_CloseFont(font);
    if (_ready) TTF_Quit();
}

TTF_Font* Fonts::Open(const std::string& requested, int pixelSize) const {
    if (!_ready) return nullptr;
    // Clamped before the key is made, so sizes 0 and 1 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 1000);
    const std::string name = requested.empty() ? kDefaultFont : requested;
    auto key = std::make_pair(name, pixelSize);
    if (auto it = _open.find(key); it != _open.end()) return it->second;
    TTF_Font* font = nullptr;
    if (Resources::IsPlainName(name)) {
        for (const auto& folder : _folders) {
            std::filesystem::path file = folder / (name + ".ttf");
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) continue;
            font = TTF_OpenFont(file.string().c_str(), pixelSize);
            // A file that exists but does not open does not end the search; the next folder is
            // tried.
            if (font) break;
        }
    }
    // The report is kept by name alone, so a font missing at sizes 12 and 20 is logged once.
    if (!font && !_missing[name]) {
        _missing[name] = true;
        std::cerr << "[Fonts] font not found: " << name << "\n";
    }
    // Null is stored too: a font that failed at this size is not searched for again.
    _open[key] = font;
    return font;
}

SurfacePtr Fonts::RenderText(const std::string& name, int pixelSize, const std::string& utf8) const {
    TTF_Font* font = Open(name, pixelSize);
    if (!font || utf8.empty()) return nullptr;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return nullptr;
    // RGBA32 means the byte order r, g, b, a on every platform, which is the layout of Surface.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba) return nullptr;
    SurfacePtr picture = CreateSurface(rgba->w, rgba->h);
    if (picture) {
        SDL_LockSurface(rgba);
        // Copied row by row because SDL may pad its rows, while Surface has no padding.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(picture->PixelAt(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                        std::size_t(picture->Pitch()));
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return picture;
}

float Fonts::MeasureWidth(const std::string& font, int fontSize, std::string_view utf8) const {
    TTF_Font* f = Open(font, fontSize);
    if (!f) return FixedTextMeasurer::Instance().MeasureWidth(font, fontSize, utf8);
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a string_view does not promise, hence the copy.
    if (TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return 0.0f;
    return float(w);
}

float Fonts::LineHeight(const std::string& font, int fontSize) const {
    TTF_Font* f = Open(font, fontSize);
    if (!f) return FixedTextMeasurer::Instance().LineHeight(font, fontSize);
    return float(TTF_FontLineSkip(f));
}

} // namespace engine
