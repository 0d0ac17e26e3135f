/*
 * Turns UTF-8 text into positioned lines. Text is split into paragraphs at newlines, each is
 * optionally wrapped to the width, and the resulting lines are cut to the height, trimmed,
 * measured and aligned. The preferred-size functions reuse the same line breaking, so their line
 * counts agree with the layout before truncation. Widths and line heights come from the measurer
 * passed in; the fixed one here derives them from the font size alone. Wrapping works on decoded
 * code points, so a line never ends inside a character.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

float FixedTextMeasurer::MeasureWidth(const std::string&, int fontSize, std::string_view utf8) const {
    // Every code point is half the font size wide, whatever the font: four of them at size 20
    // measure 40.
    return static_cast<float>(Utf8Length(utf8)) * static_cast<float>(fontSize) * 0.5f;
}

float FixedTextMeasurer::LineHeight(const std::string&, int fontSize) const {
    return static_cast<float>(fontSize) * 1.25f;
}

const FixedTextMeasurer& FixedTextMeasurer::Instance() {
    static const FixedTextMeasurer instance;
    return instance;
}

// Malformed input does not stop decoding: a bad byte becomes U+FFFD and decoding resumes at the
// next byte. Bytes E2 82 AC give 2, then 0x82, then 0x20AC, as each continuation byte adds six
// bits.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            extra = 1;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            extra = 2;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last byte of the sequence must lie inside the string, so a sequence cut off at the
        // end counts as malformed and the loop never reads past it.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto bk = static_cast<unsigned char>(s[i + k]);
            if ((bk & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (bk & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character right after a broken sequence is
            // kept.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::size_t Utf8Length(std::string_view s) {
    return DecodeUtf8(s).size();
}

void AppendUtf8(std::string& out, char32_t cp) {
    // The value's range picks one to four bytes, the top bits going into the lead byte. U+00E9
    // becomes C3 A9.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

std::string Encode(const std::vector<char32_t>& cps, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to; ++i) AppendUtf8(s, cps[i]);
    return s;
}

// Splits one paragraph (no '\n') into lines no wider than maxWidth.
void WrapParagraph(const TextMeasurer& m, const TextSettings& st, const std::vector<char32_t>& cps, float maxWidth,
                   std::vector<std::string>& lines) {
    // Measures the whole run from the line start each time instead of adding up word widths, so
    // the result is what the measurer reports for that run.
    auto width = [&](std::size_t a, std::size_t b) { return m.MeasureWidth(st.font, st.fontSize, Encode(cps, a, b)); };
    std::size_t start = 0;
    const std::size_t n = cps.size();
    if (n == 0) {
        // An empty paragraph still yields one line, which keeps blank lines in the text.
        lines.emplace_back();
        return;
    }
    while (start < n) {
        // Greedy: extend word by word while the line (without trailing spaces) fits.
        std::size_t end = start; // end of the accepted line content
        std::size_t scan = start;
        while (scan < n) {
            // A step takes the spaces before a word together with the word. With the fixed
            // measurer at size 20 and a width of 50, "aa bb cc" accepts "aa" (20) and " bb" (50),
            // then breaks before " cc" (80).
            std::size_t wordEnd = scan;
            while (wordEnd < n && cps[wordEnd] == U' ') ++wordEnd;
            while (wordEnd < n && cps[wordEnd] != U' ') ++wordEnd;
            // The small tolerance keeps rounding from rejecting a word that fits exactly.
            if (width(start, wordEnd) <= maxWidth + 1e-4f) {
                end = wordEnd;
                scan = wordEnd;
            } else {
                break;
            }
        }
        if (end == start) {
            // The first word alone is too wide: break it between code points (at least one per line).
            std::size_t k = start + 1;
            while (k < n && cps[k] != U' ' && width(start, k + 1) <= maxWidth + 1e-4f) ++k;
            // At least one code point past start, so the outer loop advances even when the width
            // is zero. At 10 per code point and a width of 25, "abcdef" becomes "ab", "cd", "ef".
            end = k;
        }
        lines.push_back(Encode(cps, start, end));
        start = end;
        while (start < n && cps[start] == U' ') ++start; // spaces at a break vanish
    }
}

std::vector<std::string> BreakLines(const TextMeasurer& m, std::string_view utf8, const TextSettings& st, float width,
                                    bool wrap) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t nl = utf8.find('\n', pos);
        std::string_view para = utf8.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Drops the carriage return of a CRLF line end.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (wrap)
            WrapParagraph(m, st, DecodeUtf8(para), width, lines);
        else
            lines.emplace_back(para);
        if (nl == std::string_view::npos) break;
        // May equal the text's length after a final newline; the next pass then adds an empty last
        // line, so "a\n" gives two lines.
        pos = nl + 1;
    }
    return lines;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

TextLayout LayoutText(const TextMeasurer& m, std::string_view utf8, const TextSettings& st, float width, float height) {
    TextLayout out;
    // Set before the empty-text return, because the input field sizes its caret from it even when
    // there are no lines.
    out.lineHeight = m.LineHeight(st.font, st.fontSize) * st.lineSpacing;
    if (utf8.empty()) return out;
    const bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<std::string> lines = BreakLines(m, utf8, st, width, wrap);
    if (st.verticalOverflow == VerticalWrapMode::Truncate && out.lineHeight > 0) {
        // Counts whole lines only: height 60 with lines of 25 keeps two. The slack absorbs
        // rounding, and the lower bound of 0 keeps a negative height from being converted to an
        // unsigned count.
        const auto fit = static_cast<std::size_t>(std::max(0.0f, std::floor((height + 1e-3f) / out.lineHeight)));
        if (lines.size() > fit) lines.resize(fit);
    }
    out.blockHeight = out.lineHeight * static_cast<float>(lines.size());
    const float ax = AlignmentOnAxis(st.alignment, 0), ay = AlignmentOnAxis(st.alignment, 1);
    // Spare height is shared out by the alignment factor: 100 high with a block of 50 and a factor
    // of 0.5 starts at 25. A block taller than the box makes this negative for factors above 0.
    const float top = (height - out.blockHeight) * ay;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TextLine line;
        // Trimmed before measuring, so trailing spaces do not shift centred or right-aligned
        // lines.
        line.text = TrimRight(std::move(lines[i]));
        line.width = m.MeasureWidth(st.font, st.fontSize, line.text);
        line.x = (width - line.width) * ax;
        line.top = top + out.lineHeight * static_cast<float>(i);
        out.blockWidth = std::max(out.blockWidth, line.width);
        out.lines.push_back(std::move(line));
    }
    return out;
}

float PreferredTextWidth(const TextMeasurer& m, std::string_view utf8, const TextSettings& st) {
    float w = 0;
    // Without wrapping the width argument is unused, so 0 is passed; the widest paragraph decides.
    for (const std::string& line : BreakLines(m, utf8, st, 0, false))
        w = std::max(w, m.MeasureWidth(st.font, st.fontSize, TrimRight(line)));
    return w;
}

float PreferredTextHeight(const TextMeasurer& m, std::string_view utf8, const TextSettings& st, float width) {
    // Empty text prefers no height at all, although LayoutText still reports a line height for it.
    if (utf8.empty()) return 0;
    const bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    const auto lines = BreakLines(m, utf8, st, width, wrap);
    return m.LineHeight(st.font, st.fontSize) * st.lineSpacing * static_cast<float>(lines.size());
}

} // namespace engine
