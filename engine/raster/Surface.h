#pragma once
// CPU images of the engine's own: RGBA, 8 bits a channel, rows from the top, without padding.
// Painted art, PNG sprites, text pictures and screenshots are surfaces; the render backends make
// their GPU copies from them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

class Surface {
public:
    // A transparent picture; sizes below 1 make an empty one.
    Surface(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Bytes from one row to the next.
    int Pitch() const { return _width * 4; }
    // Bytes r, g, b, a of each pixel, row by row from the top.
    std::uint8_t* Pixels() { return _pixels.data(); }
    const std::uint8_t* Pixels() const { return _pixels.data(); }
    std::uint8_t* PixelAt(int x, int y) { return _pixels.data() + (std::ptrdiff_t(y) * _width + x) * 4; }
    const std::uint8_t* PixelAt(int x, int y) const { return _pixels.data() + (std::ptrdiff_t(y) * _width + x) * 4; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }

    // Puts src with its top-left corner at (x, y), replacing what is there (alpha included); the
    // part outside this surface is cut off.
    void CopyFrom(const Surface& src, int x = 0, int y = 0);

private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _pixels;
};

using SurfacePtr = std::shared_ptr<Surface>;

// A transparent surface; null when the size is not positive.
SurfacePtr CreateSurface(int width, int height);
SurfacePtr CopySurface(const Surface& surface);
// Reads a PNG file; null when it is missing or not a PNG.
SurfacePtr LoadPng(const std::filesystem::path& file);
bool SavePng(const Surface& surface, const std::filesystem::path& file);

// Pixel access for painting and probing (no bounds errors: outside reads give zero, writes nothing).
Rgba8 ReadPixel(const Surface& surface, int x, int y);
void WritePixel(Surface& surface, int x, int y, Rgba8 color);

} // namespace engine
