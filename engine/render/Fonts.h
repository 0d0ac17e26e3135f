#pragma once
// TTF fonts by name on SDL_ttf: text measurement with their real metrics, and text drawn into the
// engine's surfaces.

#include "engine/raster/Surface.h"
#include "engine/ui/TextLayout.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Fonts : public TextMeasurer {
public:
    // The font used when a text names none.
    static constexpr const char* kDefaultFont = "DejaVuSans";

    // Fonts are looked up as "<folder>/<name>.ttf" in the given folders, in order.
    explicit Fonts(std::vector<std::filesystem::path> folders = DefaultFolders());
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The assets' Fonts folder (of Paths::AssetsDir at construction), then the system's DejaVu
    // folder (fonts-dejavu-core).
    static std::vector<std::filesystem::path> DefaultFolders();

    bool Ready() const { return _ready; }
    // Whether the font can be opened at that pixel size (a missing one is logged once).
    bool Has(const std::string& name, int pixelSize) const { return Open(name, pixelSize) != nullptr; }
    // One line of text in white, anti-aliased, as tall as the font's line; null when the font is
    // missing or the text is empty.
    SurfacePtr RenderText(const std::string& name, int pixelSize, const std::string& utf8) const;

    float MeasureWidth(const std::string& font, int fontSize, std::string_view utf8) const override;
    float LineHeight(const std::string& font, int fontSize) const override;

private:
    std::vector<std::filesystem::path> _folders;
    bool _ready = false;
    // Measuring is logically const; opening a font on first use is a cache fill.
    mutable std::map<std::pair<std::string, int>, TTF_Font*> _open;
    mutable std::map<std::string, bool> _missing;
    // The font at a pixel size, opened once; null when it cannot be found.
    TTF_Font* Open(const std::string& name, int pixelSize) const;
};

} // namespace engine
