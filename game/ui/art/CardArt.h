#pragma once
// The game's pictures, drawn by code: card faces (whole and in the pieces a face style is made
// of), card backs, table backgrounds, face-style previews and calendar medals. No image files.

#include "engine/core/Math.h"
#include "engine/render/Fonts.h"
#include "engine/raster/Surface.h"
#include "engine/raster/TextureStore.h"
#include "engine/ui/Sprite.h"

#include <array>
#include <string>
#include <vector>

namespace gameui {

// Painted card size in pixels; one pixel is one canvas unit of the board.
inline constexpr int kCardWidth = 180;
inline constexpr int kCardHeight = 250;
inline constexpr int kFaceStyles = 3; // classic, large index, four colours
inline constexpr int kBackStyles = 3;
inline constexpr int kBackgroundStyles = 3;
inline constexpr int kMedals = 4; // None, Bronze, Silver, Gold

// One card-face style: the pieces a card picture is composed of, and the 52 composed faces.
// Suits: 0 diamonds, 1 hearts, 2 clubs, 3 spades; ranks 0 (ace) to 12 (king).
struct CardFaceArt {
    std::string nameGroup;
    std::string font;
    engine::SpritePtr blankCard;
    std::array<engine::SpritePtr, 4> suitLarge;
    std::array<engine::SpritePtr, 13> numbersRed;
    std::array<engine::SpritePtr, 13> numbersBlack;
    std::array<engine::SpritePtr, 3> courts; // J, Q, K in white, tinted by suit colour
    engine::Color colorRed;
    engine::Color colorBlack;
    bool useImageTextNumber = false;
    bool useIconColor = true;
    std::vector<int> cardsRankHasIcon{10, 11, 12};
    std::array<engine::SpritePtr, 52> faces; // [suit * 13 + rank]
};

// Everything painted, as sprites of the texture store.
struct ArtSet {
    std::vector<CardFaceArt> cardFaceGroups;
    std::vector<engine::SpritePtr> background;         // landscape tables
    std::vector<engine::SpritePtr> backgroundPortrait; // portrait tables
    std::vector<engine::SpritePtr> cardbackHiResolurion;
    std::vector<engine::SpritePtr> cardFacesIcon;
    std::vector<engine::SpritePtr> medal;
};

class CardArtPainter {
public:
    explicit CardArtPainter(engine::Fonts& fonts) : _fonts(fonts) {}

    static bool IsRed(int suit) { return suit == 0 || suit == 1; }
    engine::Color SuitColor(int style, int suit) const;

    engine::SurfacePtr Blank() const;
    engine::SurfacePtr SuitPicture(int suit, int size) const;
    // The rank as a picture ("A", "2" ... "10", "J", "Q", "K") in the colour.
    engine::SurfacePtr RankPicture(int rank, engine::Color color, int pixelSize) const;
    engine::SurfacePtr Court(int index) const; // 0 J, 1 Q, 2 K
    engine::SurfacePtr Face(int style, int suit, int rank) const;
    engine::SurfacePtr Back(int style) const;
    engine::SurfacePtr Background(int style, bool portrait) const;
    engine::SurfacePtr Medal(int type) const;

    // Paints everything and adds it to the store under names starting with "art/".
    ArtSet PaintAll(engine::TextureStore& store) const;

    static std::string RankText(int rank);

private:
    engine::Fonts& _fonts;
    mutable engine::SurfacePtr _blank; // every face starts as a copy of it
    mutable std::array<engine::SurfacePtr, 3> _courts;
};

} // namespace gameui
