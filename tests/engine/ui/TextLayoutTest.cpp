/*
 * Checks UTF-8 counting, line breaking, alignment, truncation and preferred sizes of laid out
 * text. The fixed measurer gives each code point the same width, so the expected numbers follow
 * from counting: at font size 10, a line of n code points is 5n wide and 12.5 high.
 */
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

const TextMeasurer& M() {
    return FixedTextMeasurer::Instance();
}

TextSettings Size10(TextAnchor a = TextAnchor::UpperLeft) {
    TextSettings s;
    s.fontSize = 10; // 5 units per code point, 12.5 per line
    s.alignment = a;
    return s;
}

std::vector<std::string> Lines(const TextLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines) out.push_back(line.text);
    return out;
}

TEST(TextLayout, Utf8CountsCodePointsAndSurvivesMalformedBytes) {
    EXPECT_EQ(Utf8Length("h\xC3\xA9llo"), 5u); // é is two bytes
    EXPECT_EQ(Utf8Length("\xE2\x99\xA5"), 1u); // ♥
    // The literal is split because a hex escape takes in as many hex digits as follow, and b is
    // one.
    EXPECT_EQ(Utf8Length("a\xFF"
                         "b"),
              3u);                         // stray byte counts as one replacement
    // Each byte of the unfinished sequence counts separately.
    EXPECT_EQ(Utf8Length("\xE2\x99"), 2u); // truncated sequence
    std::string s;
    AppendUtf8(s, U'\x2663');
    EXPECT_EQ(s, "\xE2\x99\xA3");
    // Five code points × 5; counting the six bytes would give 30.
    EXPECT_FLOAT_EQ(M().MeasureWidth("", 10, "h\xC3\xA9llo"), 25);
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
    const auto s = Size10();
    // Width 60 holds 12 code points: "hello world" takes 55, and adding " foo" would take 75.
    EXPECT_EQ(Lines(LayoutText(M(), "hello world foo", s, 60, 1000)), (std::vector<std::string>{"hello world", "foo"}));
    // With no space to break at, the word is cut every 20 / 5 = 4 code points.
    EXPECT_EQ(Lines(LayoutText(M(), "abcdefghij", s, 20, 1000)), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(Lines(LayoutText(M(), "one\ntwo three", s, 1000, 1000)), (std::vector<std::string>{"one", "two three"}));
    auto over = s;
    over.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Lines(LayoutText(M(), "hello world foo", over, 20, 1000)), (std::vector<std::string>{"hello world foo"}));
}

TEST(TextLayout, AlignsLinesInTheRectangle) {
    const TextLayout l = LayoutText(M(), "ab\nabcd", Size10(TextAnchor::MiddleCenter), 100, 100);
    ASSERT_EQ(l.lines.size(), 2u);
    // Each line is centred by its own width: (100 - 10) / 2 = 45.
    EXPECT_FLOAT_EQ(l.lines[0].x, 45);
    EXPECT_FLOAT_EQ(l.lines[1].x, 40);
    EXPECT_FLOAT_EQ(l.lines[0].top, (100 - 25) / 2.0f);
    EXPECT_FLOAT_EQ(l.lines[1].top, (100 - 25) / 2.0f + 12.5f);
    const TextLayout r = LayoutText(M(), "ab", Size10(TextAnchor::LowerRight), 100, 100);
    EXPECT_FLOAT_EQ(r.lines[0].x, 90);
    EXPECT_FLOAT_EQ(r.lines[0].top, 87.5f);
}

TEST(TextLayout, TruncateDropsLinesThatDoNotFit) {
    auto s = Size10();
    // Two lines need 25 and three need 37.5, so 26 holds two.
    EXPECT_EQ(LayoutText(M(), "a\nb\nc", s, 100, 26).lines.size(), 2u);
    // Less than one line high, so even the first is dropped.
    EXPECT_EQ(LayoutText(M(), "a\nb\nc", s, 100, 10).lines.size(), 0u);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(LayoutText(M(), "a\nb\nc", s, 100, 10).lines.size(), 3u);
}

TEST(TextLayout, PreferredSizes) {
    const auto s = Size10();
    // The widest line counts: 11 × 5.
    EXPECT_FLOAT_EQ(PreferredTextWidth(M(), "hello world\nab", s), 55);
    EXPECT_FLOAT_EQ(PreferredTextHeight(M(), "hello world foo", s, 60), 25);
    EXPECT_FLOAT_EQ(PreferredTextHeight(M(), "", s, 60), 0);
}

} // namespace
