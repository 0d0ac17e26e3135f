#pragma once
// CPU images: SDL surfaces in one pixel format (RGBA, 8 bits a channel), shared by the backends
// and by code that paints its own pictures.

#include <cstdint>
#include <filesystem>
#include <memory>

struct SDL_Surface;

namespace engine {

using SurfacePtr = std::shared_ptr<SDL_Surface>;

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// A transparent surface; null when the size is not positive or memory runs out.
SurfacePtr CreateSurface(int width, int height);
// Takes ownership of a surface SDL made, converted to the common format (null stays null).
SurfacePtr AdoptSurface(SDL_Surface* surface);
// Reads a PNG file; null when it is missing or not a PNG.
SurfacePtr LoadPng(const std::filesystem::path& file);
bool SavePng(SDL_Surface& surface, const std::filesystem::path& file);

// Pixel access for painting and probing (no bounds errors: outside reads give zero, writes nothing).
Rgba8 ReadPixel(const SDL_Surface& surface, int x, int y);
void WritePixel(SDL_Surface& surface, int x, int y, Rgba8 color);

} // namespace engine
