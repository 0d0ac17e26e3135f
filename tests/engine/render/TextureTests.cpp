/*
 * Follows pictures, text and records from disk to the objects the engine uses, without a renderer.
 * The tests write their own PNG files below the data directory and load them back by name, while
 * the record test reads an asset from the source tree. The font tests set a real font against an
 * instance pointed at a directory without fonts, which must fall back to fixed metrics and draw
 * nothing. The sprite part of the assets test changes the root of the shared texture store and has
 * to put it back.
 */
#include "engine/render/Fonts.h"
#include "engine/raster/TextureStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::filesystem::path DataDir() {
    const char* dir = std::getenv("TX_DATA_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

TEST(TextureStore, PngSpritesByNameAndVersions) {
    // Names are relative to this root and carry no extension: "ui/dot" stands for ui/dot.png below
    // it.
    auto root = DataDir() / "sprites";
    std::filesystem::create_directories(root / "ui");
    auto picture = engine::CreateSurface(8, 4);
    engine::WritePixel(*picture, 1, 2, {10, 20, 30, 255});
    ASSERT_TRUE(engine::SavePng(*picture, root / "ui" / "dot.png"));

    engine::TextureStore store(root);
    auto loaded = store.LoadPng("ui/dot");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Width(), 8);
    EXPECT_EQ(engine::ReadPixel(*loaded, 1, 2), (engine::Rgba8{10, 20, 30, 255}));
    // A second load returns the very same surface, not an equal copy.
    EXPECT_EQ(store.LoadPng("ui/dot"), loaded); // once
    std::uint64_t v1 = store.Version("ui/dot");
    EXPECT_GT(v1, 0u);
    // Adding under a loaded name replaces the picture and raises the version, which lets a holder
    // of the old one notice the change.
    store.Add("ui/dot", engine::CreateSurface(2, 2));
    EXPECT_GT(store.Version("ui/dot"), v1);

    // The texture width comes from the 2 × 2 replacement, not from the 8 × 4 file. The native size
    // comes from the rectangle divided by the scale: 4 / 2 = 2 on both sides.
    auto sprite = store.MakeSprite("ui/dot", engine::Rect(0, 0, 4, 4), engine::RectOffset{1, 1, 1, 1}, 2.0f);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->textureWidth, 2);
    EXPECT_EQ(sprite->NativeSize(), engine::Vector2(2, 2));
    EXPECT_TRUE(sprite->HasBorder());
    EXPECT_EQ(store.MakeSprite("nothing"), nullptr);

    // The first and third names would lead to the existing dot.png if they were simply joined to
    // the root, so null shows that the form of the name is refused. The last is well formed but
    // has no file.
    for (const char* bad : {"../sprites/ui/dot", "/etc/hosts", "ui//dot", "missing"})
        EXPECT_EQ(store.LoadPng(bad), nullptr) << bad;
}

TEST(Fonts, RealMetricsWithTheDejaVuFontAndFixedOnesWithoutAFont) {
    engine::Fonts fonts;
    ASSERT_TRUE(fonts.Ready());
    ASSERT_TRUE(fonts.Has(engine::Fonts::kDefaultFont, 20)) << "fonts-dejavu-core is installed by the setup";
    float wide = fonts.MeasureWidth("", 20, "WWWW"), narrow = fonts.MeasureWidth("", 20, "iiii");
    // Four wide letters measuring more than twice as much as four narrow ones rules out one fixed
    // width per character.
    EXPECT_GT(wide, narrow * 2);
    // Twice the size should give about twice the width; the factor 1.8 leaves room for rounding of
    // glyph widths.
    EXPECT_GT(fonts.MeasureWidth("", 40, "WWWW"), wide * 1.8f);
    EXPECT_GE(fonts.LineHeight("", 20), 20.0f);
    // Text of other scripts is measured too (UTF-8).
    EXPECT_GT(fonts.MeasureWidth("", 20, "Ärger €"), 0.0f);

    engine::Fonts none(std::vector<std::filesystem::path>{DataDir() / "no-fonts"});
    const auto& fixed = engine::FixedTextMeasurer::Instance();
    EXPECT_EQ(none.MeasureWidth("Any", 20, "abc"), fixed.MeasureWidth("Any", 20, "abc"));
    EXPECT_EQ(none.LineHeight("Any", 20), fixed.LineHeight("Any", 20));
    // A font name that climbs out of its directory is simply not found.
    EXPECT_FALSE(fonts.Has("../../etc/passwd", 12));
}

// Text drawn into an engine surface: white glyphs on a clear ground, as wide as measured and as
// tall as a line; nothing for an empty text or a missing font.
TEST(Fonts, RenderTextDrawsWhiteGlyphsIntoASurface) {
    engine::Fonts fonts;
    auto text = fonts.RenderText("", 40, "Win");
    ASSERT_TRUE(text);
    EXPECT_NEAR(float(text->Width()), fonts.MeasureWidth("", 40, "Win"), 1.0f);
    EXPECT_NEAR(float(text->Height()), fonts.LineHeight("", 40), 2.0f);
    int opaque = 0, clearCorners = 0;
    for (int y = 0; y < text->Height(); ++y)
        for (int x = 0; x < text->Width(); ++x) {
            const engine::Rgba8 p = engine::ReadPixel(*text, x, y);
            // Smoothed glyph edges have partial alpha, so the colour is checked on fully opaque
            // pixels. A sum of 765 is possible only when all three channels are 255.
            if (p.a == 255) {
                ++opaque;
                EXPECT_EQ(p.r + p.g + p.b, 3 * 255);
            }
        }
    // Counts the two upper corners that are clear; the letters start below the top of the line.
    for (auto [x, y] : {std::pair{0, 0}, {text->Width() - 1, 0}}) clearCorners += engine::ReadPixel(*text, x, y).a == 0;
    EXPECT_GT(opaque, 40);
    EXPECT_EQ(clearCorners, 2);
    EXPECT_EQ(fonts.RenderText("", 40, ""), nullptr);
    engine::Fonts none(std::vector<std::filesystem::path>{DataDir() / "no-fonts"});
    EXPECT_EQ(none.RenderText("Any", 40, "Win"), nullptr);
}

} // namespace

#include "engine/render/Assets.h"

namespace {

// The sound settings asset as the game reads it: a record by name.
struct SoundLists {
    std::vector<std::string> up, down, win, claps;
    std::string touchCard = "unset";
    // The two defaults test opposite things: "unset" must be overwritten by the asset, while
    // "kept" must survive because the asset has no such entry.
    std::string absent = "kept";
};
TX_JSON_RECORD(SoundLists, up, down, win, claps, touchCard, absent)

TEST(Assets, RecordsAndSpritesByName) {
    engine::Resources resources(std::filesystem::path(TX_SOURCE_DIR) / "assets");
    std::string error;
    auto sounds = engine::LoadRecord<SoundLists>(resources, "SoundSettings", &error);
    ASSERT_TRUE(sounds) << error;
    EXPECT_EQ(sounds->up.size(), 2u);
    EXPECT_EQ(sounds->touchCard, "touchCard");
    EXPECT_EQ(sounds->absent, "kept");
    EXPECT_FALSE(engine::LoadRecord<SoundLists>(resources, "NoSuchAsset", &error));
    EXPECT_FALSE(error.empty());
    // The path would lead back into the same assets directory, yet the name is refused for its
    // form.
    EXPECT_FALSE(engine::LoadRecord<SoundLists>(resources, "../assets/SoundSettings"));

    auto root = DataDir() / "assets";
    std::filesystem::create_directories(root / "Sprites");
    ASSERT_TRUE(engine::SavePng(*engine::CreateSurface(30, 20), root / "Sprites" / "panel.png"));
    engine::Textures().SetAssetsRoot(root);
    auto sprite = engine::LoadSprite("Sprites/panel", engine::RectOffset{5, 5, 5, 5});
    // Textures() is shared by the whole process. The root is reset before the assertion, so a
    // failure there cannot leave later tests with this directory.
    engine::Textures().SetAssetsRoot({});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->NativeSize(), engine::Vector2(30, 20));
    EXPECT_TRUE(sprite->HasBorder());
    EXPECT_EQ(engine::LoadSprite("Sprites/none"), nullptr);
}

} // namespace
