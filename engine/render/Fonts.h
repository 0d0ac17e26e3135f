#pragma once
// TTF fonts by name on SDL_ttf, and text measurement with their real metrics.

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
    // The font at a pixel size, opened once; null when it cannot be found (logged once).
    TTF_Font* Get(const std::string& name, int pixelSize);

    float MeasureWidth(const std::string& font, int fontSize, std::string_view utf8) const override;
    float LineHeight(const std::string& font, int fontSize) const override;

private:
    std::vector<std::filesystem::path> _folders;
    bool _ready = false;
    // Measuring is logically const; opening a font on first use is a cache fill.
    mutable std::map<std::pair<std::string, int>, TTF_Font*> _open;
    mutable std::map<std::string, bool> _missing;
    TTF_Font* Open(const std::string& name, int pixelSize) const;
};

} // namespace engine
