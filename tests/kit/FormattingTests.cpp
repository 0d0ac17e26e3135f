/*
 * Checks how numbers, colours and durations are turned into text or reshaped, and when optional or
 * delayed actions run. The number tests walk tables of exact expected strings, so a change in
 * rounding, trimming or unit names shows up as a failed row. The big integer helpers cut surplus
 * digits, while the double formatter rounds them. The activation test steps an engine by hand,
 * because the delay is counted in that engine's time.
 */
#include "engine/core/Engine.h"
#include "kit/utils/Extensions.h"
#include "kit/utils/NumberFormatting.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(BigIntegerFormatting, Postfixes) {
    // The count is the number of three-digit groups left out. From 5 on the postfix is a doubled
    // small letter (5 + 25 = 30 is zz), from 31 a capital with a small letter (31 + 26 = 57 is
    // Ba), and from 707 three letters that count like digits, the last one fastest, so 707 + 26 =
    // 733 is aba.
    const std::pair<int, const char*> cases[] = {{0, ""},     {1, "k"},     {2, "M"},     {3, "B"},    {4, "T"},
                                                 {5, "aa"},   {6, "bb"},    {30, "zz"},   {31, "Aa"},  {57, "Ba"},
                                                 {706, "Zz"}, {707, "aaa"}, {708, "aab"}, {733, "aba"}};
    for (auto [count, postfix] : cases) {
        EXPECT_EQ(BigIntegerHandler::Instance().GetPostfix(count), postfix) << count;
        EXPECT_EQ(BigIntegerHandler::ComputePostfix(count), postfix) << count;
    }
    EXPECT_EQ(BigIntegerHandler::Instance().postfixes.size(), 1000u);
    // 1500 lies past the 1000 stored postfixes, so the lookup must agree with the computed value
    // there too.
    EXPECT_EQ(BigIntegerHandler::Instance().GetPostfix(1500), BigIntegerHandler::ComputePostfix(1500));
}

TEST(BigIntegerFormatting, ShortenTextAndShorten) {
    // Digits past the third decimal are cut, not rounded: 1234567 gives 1.234 M. The last row has
    // 21 digits, 123 in front of six groups, hence bb. The second form also trims trailing zeros,
    // and the point if nothing follows it.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // value, ToStringShortenText, ToStringShorten
        {"0", "0", "0"},
        {"999", "999", "999"},
        {"1000", "1.000 k", "1 k"},
        {"1234", "1.234 k", "1.234 k"},
        {"999999", "999.999 k", "999.999 k"},
        {"1000000", "1.000 M", "1 M"},
        {"1200000", "1.200 M", "1.2 M"},
        {"1234567", "1.234 M", "1.234 M"},
        {"12345678", "12.345 M", "12.345 M"},
        {"1000000000000000", "1.000 aa", "1 aa"},
        {"123456789012345678901", "123.456 bb", "123.456 bb"},
    };
    for (auto [value, text, shorten] : cases) {
        EXPECT_EQ(BigIntegerFormatterHelper::ToStringShortenText(value), text) << value;
        EXPECT_EQ(BigIntegerFormatterHelper::ToStringShorten(value), shorten) << value;
    }
    EXPECT_EQ(BigIntegerFormatterHelper::ToStringShorten("-5000"), "-5000");
    auto big = BigInteger::Parse("123456789012345678901");
    ASSERT_TRUE(big);
    EXPECT_EQ(BigIntegerFormatterHelper::ToStringShorten(*big), "123.456 bb");
    EXPECT_EQ(BigIntegerFormatterHelper::ToStringShortenText(BigInteger(1234)), "1.234 k");
}

TEST(NumbersShortening, LettersAndRounding) {
    // Three significant digits are kept, and the unit is chosen before rounding: 999999 is 999.999
    // K and ends as 1000K, not 1M. Past Y the units stack, so 1e54 is 10^6 times 10^24 twice, MYY.
    // A value that rounds to 0 gives an empty text.
    const std::pair<double, const char*> cases[] = {
        {0, ""},        {0.4, ""},       {1, "1"},         {999.4, "999"},      {2.5, "3"},        {1000, "1K"},
        {1500, "1.5K"}, {1234, "1.23K"}, {25300, "25.3K"}, {123456789, "123M"}, {999999, "1000K"}, {1e9, "1G"},
        {1e24, "1Y"},   {1e27, "1KY"},   {1e54, "1MYY"},   {1e57, "1x10^57"},   {-1500, "-1500"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(NumbersShorteningExt::ToStringShorten(value), text) << value;
    EXPECT_EQ(NumbersShorteningExt::ToStringShorten(25300), "25.3K");
}

TEST(MathfExt, ClampLerpGrow) {
    EXPECT_EQ(MathfExt::Clamp(5, 0, 3), 3);
    EXPECT_EQ(MathfExt::Clamp(-1, 0, 3), 0);
    EXPECT_DOUBLE_EQ(MathfExt::Clamp(1.5, 0.0, 3.0), 1.5);
    // The factor is not clamped to 1: 2 + (4 - 2) * 1.5 = 5.
    EXPECT_DOUBLE_EQ(MathfExt::Lerp(2, 4, 1.5), 5);
    EXPECT_EQ(MathfExt::Grow(10, 2, 1.15), 14); // 10 -> ceil(11.5)=12 -> ceil(13.8)=14
    EXPECT_EQ(MathfExt::Grow(10, 0, 2.0), 10);
    EXPECT_DOUBLE_EQ(MathfExt::Grow(2.0, 2, 1.1, true), 4.0); // increases 0.2 and 0.3 raised to 1
    EXPECT_DOUBLE_EQ(MathfExt::Grow(2.0, 1, 1.1, false), 2.2);
}

TEST(MotionExt, VectorsColoursAndDurations) {
    auto v = MotionExt::Rotate({1, 0}, 90);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    // Leading zero units are dropped, lower ones stay and are not padded: 3600 seconds read 1:0:0.
    EXPECT_EQ(MotionExt::ToStringFormatted(std::chrono::seconds(3723)), "1:2:3");
    EXPECT_EQ(MotionExt::ToStringFormatted(std::chrono::seconds(45)), "45");
    EXPECT_EQ(MotionExt::ToStringFormatted(std::chrono::seconds(3600)), "1:0:0");
    EXPECT_EQ(MotionExt::ToStringFormatted(std::chrono::seconds(60)), "1:0");
    EXPECT_EQ(MotionExt::Inverted({0.25f, 0.5f, 1, 0.3f}), engine::Color(0.75f, 0.5f, 0, 1));
    EXPECT_EQ(MotionExt::InvertedBW({1, 1, 1, 0}), engine::Color::Black());
    EXPECT_EQ(MotionExt::InvertedBW({0.1f, 0.1f, 0.1f, 1}), engine::Color::White());
}

TEST(RandomExt, BothOutcomesAndColoursInRange) {
    bool seen[2] = {false, false};
    // The bool indexes the array. With a fair draw, 200 equal results have a chance of 2^-199.
    for (int i = 0; i < 200; ++i) seen[RandomExt::RandomBool()] = true;
    EXPECT_TRUE(seen[0] && seen[1]);
    auto c = RandomExt::RandomColor();
    EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
    EXPECT_EQ(c.a, 1.0f);
}

TEST(EventActionExt, SafeInvokeSkipsEmptyActions) {
    int hits = 0;
    // Calling an empty std::function throws std::bad_function_call, so the helper has to test it
    // first.
    EventActionExt::SafeInvoke(std::function<void()>());
    EventActionExt::SafeInvoke(std::function<void()>([&] { ++hits; }));
    EventActionExt::SafeInvoke<int>(std::function<void(int)>([&](int v) { hits += v; }), 5);
    EventActionExt::SafeInvoke<int>(std::function<void(int)>(), 5);
    EXPECT_EQ(hits, 6);
}

TEST(MotionExt, SetActiveAfterDelayOnGameTime) {
    engine::Engine engine;
    auto* object = engine.CreateObject("panel");
    auto* gone = engine.CreateObject("gone");
    MotionExt::SetActive(object, false, 1.0f);
    MotionExt::SetActive(gone, false, 1.0f);
    // Destroyed while its delay is still running: the step past one second must cope with the
    // missing object.
    engine.Destroy(gone);
    engine.Step(0.9);
    EXPECT_TRUE(object->ActiveSelf());
    engine.Step(0.2);
    EXPECT_FALSE(object->ActiveSelf());
    // A zero delay still waits for the next step, even one that adds no time.
    MotionExt::SetActive(object, true, 0);
    EXPECT_FALSE(object->ActiveSelf());
    engine.Step(0);
    EXPECT_TRUE(object->ActiveSelf());
}

namespace {
struct PanelSettings {
    int width = 1;
    std::string title = "a";
};
// Shares the field width with PanelSettings, so a copy by field name would turn its 7 into 5.
struct OtherSettings {
    int width = 7;
};
} // namespace

TEST(MotionExt, CopyConvertedToCopiesOnlyTheSameType) {
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    PanelSettings source{5, "b"}, target;
    MotionExt::CopyConvertedTo(source, target);
    EXPECT_EQ(target.width, 5);
    EXPECT_EQ(target.title, "b");
    EXPECT_TRUE(errors.empty());
    OtherSettings other;
    MotionExt::CopyConvertedTo(source, other);
    EXPECT_EQ(other.width, 7);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Settings type is invalid! (Need PanelSettings)");
}
