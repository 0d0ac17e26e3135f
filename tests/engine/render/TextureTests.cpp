#include "engine/render/Fonts.h"
#include "engine/render/TextureStore.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::filesystem::path DataDir() {
    const char* dir = std::getenv("TX_DATA_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

TEST(TextureStore, PngSpritesByNameAndVersions) {
    auto root = DataDir() / "sprites";
    std::filesystem::create_directories(root / "ui");
    auto picture = engine::CreateSurface(8, 4);
    engine::WritePixel(*picture, 1, 2, {10, 20, 30, 255});
    ASSERT_TRUE(engine::SavePng(*picture, root / "ui" / "dot.png"));

    engine::TextureStore store(root);
    auto loaded = store.LoadPng("ui/dot");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w, 8);
    EXPECT_EQ(engine::ReadPixel(*loaded, 1, 2), (engine::Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(store.LoadPng("ui/dot"), loaded); // once
    std::uint64_t v1 = store.Version("ui/dot");
    EXPECT_GT(v1, 0u);
    store.Add("ui/dot", engine::CreateSurface(2, 2));
    EXPECT_GT(store.Version("ui/dot"), v1);

    auto sprite = store.MakeSprite("ui/dot", engine::Rect(0, 0, 4, 4), engine::RectOffset{1, 1, 1, 1}, 2.0f);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->textureWidth, 2);
    EXPECT_EQ(sprite->NativeSize(), engine::Vector2(2, 2));
    EXPECT_TRUE(sprite->HasBorder());
    EXPECT_EQ(store.MakeSprite("nothing"), nullptr);

    for (const char* bad : {"../sprites/ui/dot", "/etc/hosts", "ui//dot", "missing"})
        EXPECT_EQ(store.LoadPng(bad), nullptr) << bad;
}

TEST(Fonts, RealMetricsWithTheDejaVuFontAndFixedOnesWithoutAFont) {
    engine::Fonts fonts;
    ASSERT_TRUE(fonts.Ready());
    ASSERT_NE(fonts.Get(engine::Fonts::kDefaultFont, 20), nullptr) << "fonts-dejavu-core is installed by the setup";
    float wide = fonts.MeasureWidth("", 20, "WWWW"), narrow = fonts.MeasureWidth("", 20, "iiii");
    EXPECT_GT(wide, narrow * 2);
    EXPECT_GT(fonts.MeasureWidth("", 40, "WWWW"), wide * 1.8f);
    EXPECT_GE(fonts.LineHeight("", 20), 20.0f);
    // Text of other scripts is measured too (UTF-8).
    EXPECT_GT(fonts.MeasureWidth("", 20, "Ärger €"), 0.0f);

    engine::Fonts none(std::vector<std::filesystem::path>{DataDir() / "no-fonts"});
    const auto& fixed = engine::FixedTextMeasurer::Instance();
    EXPECT_EQ(none.MeasureWidth("Any", 20, "abc"), fixed.MeasureWidth("Any", 20, "abc"));
    EXPECT_EQ(none.LineHeight("Any", 20), fixed.LineHeight("Any", 20));
    EXPECT_EQ(fonts.Get("../../etc/passwd", 12), nullptr);
}

} // namespace

#include "engine/render/Assets.h"

namespace {

// The sound settings asset as the game reads it: a record by name.
struct SoundLists {
    std::vector<std::string> up, down, win, claps;
    std::string touchCard = "unset";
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
    EXPECT_FALSE(engine::LoadRecord<SoundLists>(resources, "../assets/SoundSettings"));

    auto root = DataDir() / "assets";
    std::filesystem::create_directories(root / "Sprites");
    ASSERT_TRUE(engine::SavePng(*engine::CreateSurface(30, 20), root / "Sprites" / "panel.png"));
    engine::Textures().SetAssetsRoot(root);
    auto sprite = engine::LoadSprite("Sprites/panel", engine::RectOffset{5, 5, 5, 5});
    engine::Textures().SetAssetsRoot({});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->NativeSize(), engine::Vector2(30, 20));
    EXPECT_TRUE(sprite->HasBorder());
    EXPECT_EQ(engine::LoadSprite("Sprites/none"), nullptr);
}

} // namespace
