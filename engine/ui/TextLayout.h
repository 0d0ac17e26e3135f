#pragma once
// Text measurement and line layout.
//
// Measuring goes through TextMeasurer so that the same layout code runs with real font metrics in a
// window (the render backend implements it on the TTF font) and with fixed metrics headless, where
// every machine must produce the same sizes. Sizes are in canvas units; a font size is the height
// of the font in canvas units.

#include "engine/ui/LayoutMath.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of a single line of UTF-8 text (no line breaks) at the given font size.
    virtual float MeasureWidth(const std::string& font, int fontSize, std::string_view utf8) const = 0;
    // Distance from one line's top to the next at line spacing 1.
    virtual float LineHeight(const std::string& font, int fontSize) const = 0;
};

// Metrics that depend on nothing but the code points: every code point advances fontSize / 2 and a
// line is 1.25 × fontSize high. Used headless and by tests.
class FixedTextMeasurer final : public TextMeasurer {
public:
    float MeasureWidth(const std::string& font, int fontSize, std::string_view utf8) const override;
    float LineHeight(const std::string& font, int fontSize) const override;
    static const FixedTextMeasurer& Instance();
};

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD and decoding goes on.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);
// Number of code points (malformed bytes count one each).
std::size_t Utf8Length(std::string_view utf8);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

enum class HorizontalWrapMode {
    Wrap,
    Overflow
};
enum class VerticalWrapMode {
    Truncate,
    Overflow
};

struct TextSettings {
    std::string font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
};

struct TextLine {
    std::string text;
    float x = 0;   // left edge, from the left edge of the text rectangle
    float top = 0; // top edge, downwards from the top edge of the text rectangle
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;  // per line, spacing included
    float blockWidth = 0;  // widest line
    float blockHeight = 0; // all lines
};

// Breaks text into lines for a rectangle of width × height and aligns them. With Wrap, lines break
// at spaces, and a word longer than the width breaks between code points; "\n" always breaks. With
// Truncate, lines that do not fit the height entirely are dropped.
TextLayout LayoutText(const TextMeasurer& measurer, std::string_view utf8, const TextSettings& settings, float width,
                      float height);

// The size the text wants: preferred width is its widest unwrapped line; preferred height is its
// height when wrapped at `width` (unwrapped when the settings do not wrap).
float PreferredTextWidth(const TextMeasurer& measurer, std::string_view utf8, const TextSettings& settings);
float PreferredTextHeight(const TextMeasurer& measurer, std::string_view utf8, const TextSettings& settings,
                          float width);

} // namespace engine
