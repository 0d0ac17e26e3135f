/*
 * Checks the painted cards and widgets by sampling pixels, with no stored reference pictures. The
 * colour helpers sort a pixel into red, dark or whitish with some tolerance, and the fixture gives
 * each card test a fresh painter and the card's centre point. The card tests go from single faces
 * and suit shapes to the full set registered in a TextureStore, then to repeated painting. A last
 * test covers the stretchable widget panels and small icons.
 */
#include "game/ui/art/CardArt.h"
#include "game/ui/art/Raster.h"

#include <gtest/gtest.h>

namespace {

using engine::ReadPixel;
using engine::Rgba8;

// The ranges of the three helpers leave gaps between them, so a blended edge pixel belongs to
// none: an opaque (200, 120, 120) is too pale for red and too dim for whitish.
bool IsRed(Rgba8 p) {
    return p.a > 200 && p.r > 150 && p.g < 80 && p.b < 90;
}
bool IsDark(Rgba8 p) {
    return p.a > 200 && p.r < 60 && p.g < 60 && p.b < 70;
}
bool IsWhitish(Rgba8 p) {
    return p.a > 200 && p.r > 220 && p.g > 220 && p.b > 210;
}

struct CardArtFixture : ::testing::Test {
    engine::Fonts fonts;
    // Built from fonts, which therefore has to be declared before it.
    gameui::CardArtPainter painter{fonts};
    int cx = gameui::kCardWidth / 2, cy = gameui::kCardHeight / 2;
};

TEST_F(CardArtFixture, FacesShowSuitColourInTheMiddleOnWhiteWithRoundCorners) {
    struct Case {
        int suit, rank;
        bool red;
    };
    // Suits count diamonds, hearts, clubs, spades from 0, and ranks start at 0 with the ace, so
    // the first two cases are red and the last two dark.
    for (const Case& c : {Case{1, 0, true}, Case{0, 0, true}, Case{3, 0, false}, Case{2, 0, false}}) {
        auto face = painter.Face(0, c.suit, c.rank);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->Width(), gameui::kCardWidth);
        EXPECT_EQ(face->Height(), gameui::kCardHeight);
        Rgba8 middle = ReadPixel(*face, cx, cy);
        EXPECT_TRUE(c.red ? IsRed(middle) : IsDark(middle)) << c.suit;
        EXPECT_EQ(ReadPixel(*face, 0, 0).a, 0) << "corner is rounded off";
        // Eight rows below the top edge at mid-width, the sample should meet bare card and no part
        // of the suit.
        EXPECT_TRUE(IsWhitish(ReadPixel(*face, cx, 8))) << c.suit;
    }
}

TEST_F(CardArtFixture, TheFourColourStyleGivesEverySuitItsOwnColour) {
    auto diamonds = ReadPixel(*painter.Face(2, 0, 0), cx, cy);
    auto hearts = ReadPixel(*painter.Face(2, 1, 0), cx, cy);
    auto clubs = ReadPixel(*painter.Face(2, 2, 0), cx, cy);
    auto spades = ReadPixel(*painter.Face(2, 3, 0), cx, cy);
    // Comparing channels with each other leaves the exact shade free: blue 200 over red 90 passes,
    // since 200 is more than 190.
    EXPECT_GT(diamonds.b, diamonds.r + 100);
    EXPECT_TRUE(IsRed(hearts));
    EXPECT_GT(clubs.g, clubs.r + 60);
    EXPECT_TRUE(IsDark(spades));
}

TEST_F(CardArtFixture, RankIndexIsInTheTopLeftCornerOnlyWhereTheRankIs) {
    auto face = painter.Face(0, 1, 7); // the eight of hearts
    int redTopLeft = 0, redTopRight = 0;
    // The window covers columns 6 to 39 and rows 6 to 43, and the second count reads its mirror
    // image at the right edge. More than 60 red pixels prove an index on the left, while a single
    // one on the right fails the test.
    for (int y = 6; y < 44; ++y)
        for (int x = 6; x < 40; ++x) {
            redTopLeft += IsRed(ReadPixel(*face, x, y));
            redTopRight += IsRed(ReadPixel(*face, gameui::kCardWidth - 1 - x, y));
        }
    EXPECT_GT(redTopLeft, 60);
    EXPECT_EQ(redTopRight, 0);
}

// A court picture stays clear of the corner indexes: the columns between the index (rank and
// suit) and the picture are card white all the way down, on both sides.
TEST_F(CardArtFixture, CourtPictureLeavesTheCornerIndexesFree) {
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 10; rank <= 12; ++rank) {
            auto face = painter.Face(0, suit, rank);
            int touched = 0;
            // Six rows at the top and bottom are left out, so the card's edge cannot count as a
            // touched column.
            for (int y = 6; y < gameui::kCardHeight - 6; ++y)
                for (int x : {38, 39, gameui::kCardWidth - 1 - 38, gameui::kCardWidth - 1 - 39})
                    touched += !IsWhitish(ReadPixel(*face, x, y));
            EXPECT_EQ(touched, 0) << "suit " << suit << " rank " << rank;
        }
}

// The suits point the right way: a diamond and a spade have a tip at the top middle, a heart
// has its dip there; a spade's foot reaches the bottom middle, a heart's tip too.
TEST_F(CardArtFixture, SuitShapesAreUpright) {
    struct Case {
        int suit;
        bool topMiddle;
    };
    const int size = 96;
    // Row 4 lies just under the top edge of the 96 pixel picture. A tip covers its middle there,
    // while the heart is still open between its two lobes.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}}) {
        auto pic = painter.SuitPicture(c.suit, size);
        EXPECT_EQ(ReadPixel(*pic, size / 2, 4).a > 128, c.topMiddle) << c.suit;
        EXPECT_GT(ReadPixel(*pic, size / 2, size / 2).a, 200) << c.suit;
        // The alpha limit is lower than at the centre because a narrow tip may cover only part of
        // a pixel this near the edge.
        EXPECT_GT(ReadPixel(*pic, size / 2, size - 3).a, 100) << c.suit;
        EXPECT_EQ(ReadPixel(*pic, 1, 1).a, 0) << c.suit;
    }
    auto flipped = gameui::Suit(1, engine::Rect(0, 0, 96, 96), true);
    EXPECT_TRUE(flipped.inside(48, 8));   // the tip is at the top now
    EXPECT_FALSE(flipped.inside(48, 93)); // and the dip at the bottom
}

TEST_F(CardArtFixture, PaintAllRegistersEveryPictureAsASprite) {
    engine::TextureStore store;
    gameui::ArtSet art = painter.PaintAll(store);
    ASSERT_EQ(art.cardFaceGroups.size(), std::size_t(gameui::kFaceStyles));
    EXPECT_EQ(art.cardbackHiResolurion.size(), std::size_t(gameui::kBackStyles));
    // Landscape and portrait lists must have equal length, so one index can pick a background in
    // both orientations.
    EXPECT_EQ(art.background.size(), art.backgroundPortrait.size());
    EXPECT_EQ(art.medal.size(), std::size_t(gameui::kMedals));
    EXPECT_EQ(art.cardFacesIcon.size(), art.cardFaceGroups.size());
    for (const auto& group : art.cardFaceGroups) {
        for (const auto& face : group.faces) {
            ASSERT_TRUE(face);
            // The sprite refers to its picture by a texture key, so a face that exists could still
            // have nothing to draw if the key were not in the store.
            EXPECT_TRUE(store.Has(face->texture)) << face->texture;
            EXPECT_EQ(face->NativeSize(), engine::Vector2(gameui::kCardWidth, gameui::kCardHeight));
        }
        for (const auto& sprite : group.numbersRed) ASSERT_TRUE(sprite && store.Has(sprite->texture));
        for (const auto& sprite : group.courts) ASSERT_TRUE(sprite && store.Has(sprite->texture));
    }
    auto landscape = art.background[0], portrait = art.backgroundPortrait[0];
    EXPECT_GT(landscape->region.width, landscape->region.height);
    EXPECT_LT(portrait->region.width, portrait->region.height);
    // Backs differ by style and are opaque inside.
    Rgba8 b0 = ReadPixel(*store.Find(art.cardbackHiResolurion[0]->texture), 30, 30);
    Rgba8 b1 = ReadPixel(*store.Find(art.cardbackHiResolurion[1]->texture), 30, 30);
    EXPECT_EQ(b0.a, 255);
    EXPECT_GT(b0.b, b0.r);
    EXPECT_GT(b1.r, b1.b);
}

TEST_F(CardArtFixture, PaintingIsDeterministic) {
    auto a = painter.Background(0, false), b = painter.Background(0, false);
    auto c = painter.Face(1, 2, 11), d = painter.Face(1, 2, 11);
    // The points include both ends of the diagonal of a 480 by 270 area and its middle, (240,
    // 135).
    for (auto [x, y] : {std::pair{0, 0}, {100, 100}, {479, 269}, {240, 135}})
        EXPECT_EQ(ReadPixel(*a, x, y), ReadPixel(*b, x, y));
    // Steps of 7 rows and 5 columns read about one pixel in 35, enough to notice a change without
    // comparing the whole face. The assertion ends the test at the first difference.
    for (int y = 0; y < c->Height(); y += 7)
        for (int x = 0; x < c->Width(); x += 5) ASSERT_EQ(ReadPixel(*c, x, y), ReadPixel(*d, x, y));
}

} // namespace

#include "game/ui/art/WidgetArt.h"

namespace {

TEST(WidgetArt, StretchablePanelsAndASoftSpark) {
    engine::TextureStore store;
    gameui::WidgetArt art = gameui::PaintWidgetArt(store);
    for (const auto& sliced : {art.panel, art.button, art.bar}) {
        // Has to stop the test on null, because the next lines read through the pointer.
        ASSERT_TRUE(sliced);
        EXPECT_TRUE(sliced->HasBorder()) << sliced->name;
        // The border stays inside the picture, with a stretchable middle.
        EXPECT_LT(sliced->border.left + sliced->border.right, sliced->region.width) << sliced->name;
        EXPECT_LT(sliced->border.top + sliced->border.bottom, sliced->region.height) << sliced->name;
    }
    auto spark = store.Find(art.spark->texture);
    // The spark is nearly solid in the middle and almost gone at row 1, so it fades out before the
    // picture's edge.
    EXPECT_GT(ReadPixel(*spark, 16, 16).a, 200);
    EXPECT_LT(ReadPixel(*spark, 16, 1).a, 20);
    auto check = store.Find(art.check->texture);
    EXPECT_GT(ReadPixel(*check, 20, 36).a, 200); // the foot of the tick
    EXPECT_EQ(ReadPixel(*check, 40, 40).a, 0);
}

} // namespace
