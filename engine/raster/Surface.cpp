/*
 * Builds, copies and clips RGBA pictures held in one tightly packed byte array, and reads and
 * writes them as PNG through libpng's simplified API. Surfaces are sized once in the constructor.
 * The factories and the loader answer failure with null, so a caller that gets a pointer has at
 * least one pixel.
 */
#include "engine/raster/Surface.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace engine {

Surface::Surface(int width, int height)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _pixels(std::size_t(_width) * std::size_t(_height) * 4, 0) {}

// Clips the target range first, then shifts it back by (x, y) to find the source pixels. With x =
// -3, a 10 wide source and a 5 wide target, x0 = 0 and x1 = 5, and each row is read from source
// column 3.
void Surface::CopyFrom(const Surface& src, int x, int y) {
    const int x0 = std::max(0, x), x1 = std::min(_width, x + src.Width());
    const int y0 = std::max(0, y), y1 = std::min(_height, y + src.Height());
    if (x0 >= x1) return;
    // When the vertical ranges do not meet, y0 >= y1 and the loop does not run.
    for (int row = y0; row < y1; ++row)
        std::memcpy(PixelAt(x0, row), src.PixelAt(x0 - x, row - y), std::size_t(x1 - x0) * 4);
}

SurfacePtr CreateSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_shared<Surface>(width, height);
}

SurfacePtr CopySurface(const Surface& surface) {
    return std::make_shared<Surface>(surface);
}

SurfacePtr LoadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.string().c_str())) return nullptr;
    // Set between the two read steps, this makes libpng convert gray, palette or 16-bit files to
    // the four bytes a pixel that Surface holds.
    image.format = PNG_FORMAT_RGBA;
    SurfacePtr surface = CreateSurface(int(image.width), int(image.height));
    if (!surface || !png_image_finish_read(&image, nullptr, surface->Pixels(), surface->Pitch(), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return surface;
}

bool SavePng(const Surface& surface, const std::filesystem::path& file) {
    if (surface.Width() <= 0 || surface.Height() <= 0) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(surface.Width());
    image.height = png_uint_32(surface.Height());
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, file.string().c_str(), 0, surface.Pixels(), surface.Pitch(), nullptr) != 0;
}

Rgba8 ReadPixel(const Surface& surface, int x, int y) {
    if (!surface.Contains(x, y)) return {};
    const std::uint8_t* p = surface.PixelAt(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void WritePixel(Surface& surface, int x, int y, Rgba8 color) {
    if (!surface.Contains(x, y)) return;
    std::uint8_t* p = surface.PixelAt(x, y);
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

} // namespace engine
