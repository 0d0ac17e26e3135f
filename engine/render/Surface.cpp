/*
 * Creates, loads, saves and edits CPU images through SDL and SDL_image. New and adopted surfaces
 * come out as RGBA32 with alpha blending on, held by a shared pointer that frees them through SDL.
 * PNG loading ends in the adopting step.
 */
#include "engine/render/Surface.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

namespace {
void FreeSurface(SDL_Surface* s) {
    SDL_FreeSurface(s);
}
} // namespace

SurfacePtr CreateSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, 0);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return SurfacePtr(s, FreeSurface);
}

SurfacePtr AdoptSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
        return SurfacePtr(surface, FreeSurface);
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // Conversion made a separate copy, so the source is freed before the check and a failure leaks
    // nothing.
    SDL_FreeSurface(surface);
    if (!converted) return nullptr;
    SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_BLEND);
    return SurfacePtr(converted, FreeSurface);
}

SurfacePtr LoadPng(const std::filesystem::path& file) {
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return nullptr;
    if (!IMG_isPNG(rw)) {
        SDL_RWclose(rw);
        return nullptr;
    }
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    // The loader leaves the stream open, so it is closed here whether or not decoding worked.
    SDL_RWclose(rw);
    return AdoptSurface(loaded);
}

bool SavePng(SDL_Surface& surface, const std::filesystem::path& file) {
    return IMG_SavePNG(&surface, file.string().c_str()) == 0;
}

Rgba8 ReadPixel(const SDL_Surface& surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface.w || y >= surface.h) return {};
    Uint32 value = 0;
    // Pitch counts bytes per row and may include padding: with pitch 40 and 4-byte pixels, (3, 2)
    // starts at byte 2 * 40 + 3 * 4 = 92.
    const auto* row = static_cast<const Uint8*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch;
    int bpp = surface.format->BytesPerPixel;
    SDL_memcpy(&value, row + x * bpp, std::size_t(bpp));
    Rgba8 c;
    SDL_GetRGBA(value, surface.format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Overwrites the pixel, alpha included; the surface's blend mode plays no part here.
void WritePixel(SDL_Surface& surface, int x, int y, Rgba8 color) {
    if (x < 0 || y < 0 || x >= surface.w || y >= surface.h) return;
    Uint32 value = SDL_MapRGBA(surface.format, color.r, color.g, color.b, color.a);
    auto* row = static_cast<Uint8*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch;
    int bpp = surface.format->BytesPerPixel;
    SDL_memcpy(row + x * bpp, &value, std::size_t(bpp));
}

} // namespace engine
