/*
 * Paints cards, tables and medals into pixel surfaces from geometric shapes and rendered text,
 * with y growing downwards. PaintAll runs through the styles, calls the painting methods, puts
 * their surfaces into the texture store by name and collects the resulting sprites in an ArtSet.
 * Face composes a card from a copy of the blank one, the rank text, suit shapes and, for the top
 * three ranks, a court picture. The blank card and the court pictures are painted when Face first
 * needs them and are then kept in the painter for later faces.
 */
#include "game/ui/art/CardArt.h"

#include "game/ui/art/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gameui {

using engine::Color;
using engine::Rect;
using engine::SurfacePtr;
using engine::Vector2;

namespace {

const Color kRed(0.80f, 0.08f, 0.12f);
const Color kBlack(0.10f, 0.10f, 0.12f);
const Color kDeepRed(0.70f, 0.0f, 0.35f); // the second style tells red suits apart by hue
const Color kDeepBlack(0.05f, 0.15f, 0.40f);
// The four-colour style gives every suit a colour of its own: diamonds, hearts, clubs, spades.
const Color kFourColours[4] = {Color(0.05f, 0.35f, 0.80f), Color(0.80f, 0.08f, 0.12f), Color(0.05f, 0.50f, 0.15f),
                               Color(0.10f, 0.10f, 0.12f)};

// A repeatable per-pixel hash in [0, 1) for the felt's grain.
float Grain(int x, int y, int seed) {
    // Unsigned arithmetic wraps, so large products are well defined and the same inputs give the
    // same grain. The low 16 bits divided by 65536 reach at most 65535/65536, which keeps the
    // result below 1.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65536.0f;
}

// Standard pip places (fractions of the card), upper half first; pips below the middle are
// drawn upside down.
std::vector<Vector2> PipPlaces(int count) {
    // The outer columns lie 0.18 on either side of the middle one, so the layouts are symmetric
    // from left to right. Seven has its odd pip in the upper half alone and therefore looks
    // different when the card is turned.
    const float L = 0.32f, M = 0.5f, R = 0.68f;
    switch (count) {
    case 2:
        return {{M, 0.2f}, {M, 0.8f}};
    case 3:
        return {{M, 0.2f}, {M, 0.5f}, {M, 0.8f}};
    case 4:
        return {{L, 0.2f}, {R, 0.2f}, {L, 0.8f}, {R, 0.8f}};
    case 5:
        return {{L, 0.2f}, {R, 0.2f}, {M, 0.5f}, {L, 0.8f}, {R, 0.8f}};
    case 6:
        return {{L, 0.2f}, {R, 0.2f}, {L, 0.5f}, {R, 0.5f}, {L, 0.8f}, {R, 0.8f}};
    case 7:
        return {{L, 0.2f}, {R, 0.2f}, {M, 0.35f}, {L, 0.5f}, {R, 0.5f}, {L, 0.8f}, {R, 0.8f}};
    case 8:
        return {{L, 0.2f}, {R, 0.2f}, {M, 0.35f}, {L, 0.5f}, {R, 0.5f}, {M, 0.65f}, {L, 0.8f}, {R, 0.8f}};
    case 9:
        return {{L, 0.2f}, {R, 0.2f}, {L, 0.4f}, {R, 0.4f}, {M, 0.5f}, {L, 0.6f}, {R, 0.6f}, {L, 0.8f}, {R, 0.8f}};
    case 10:
        return {{L, 0.2f}, {R, 0.2f}, {M, 0.3f}, {L, 0.4f}, {R, 0.4f},
                {L, 0.6f}, {R, 0.6f}, {M, 0.7f}, {L, 0.8f}, {R, 0.8f}};
    default:
        // The ace arrives here with a count of 1 and gets a single place in the centre.
        return {{M, 0.5f}};
    }
}

} // namespace

std::string CardArtPainter::RankText(int rank) {
    switch (rank) {
    case 0:
        return "A";
    case 10:
        return "J";
    case 11:
        return "Q";
    case 12:
        return "K";
    default:
        // Ranks count from zero: 1 gives "2" and 9 gives "10".
        return std::to_string(rank + 1);
    }
}

Color CardArtPainter::SuitColor(int style, int suit) const {
    if (style == 1) return IsRed(suit) ? kDeepRed : kDeepBlack;
    // The clamp keeps a suit outside 0 to 3 within the table. Styles other than 1 and 2 fall
    // through to the classic pair.
    if (style == 2) return kFourColours[std::clamp(suit, 0, 3)];
    return IsRed(suit) ? kRed : kBlack;
}

SurfacePtr CardArtPainter::Blank() const {
    SurfacePtr s = engine::CreateSurface(kCardWidth, kCardHeight);
    Painter p(*s);
    const float w = kCardWidth, h = kCardHeight;
    // The grey shape covers the whole card and the light one on top is inset by 2 pixels, which
    // leaves a thin grey rim. Its radius is 2 smaller as well, so both corner arcs share a centre.
    p.Fill(RoundedRect(Rect(0, 0, w, h), 14), Color(0.55f, 0.55f, 0.58f));
    p.FillVertical(RoundedRect(Rect(2, 2, w - 4, h - 4), 12), Color(1, 1, 1), Color(0.93f, 0.93f, 0.90f));
    return s;
}

SurfacePtr CardArtPainter::SuitPicture(int suit, int size) const {
    SurfacePtr s = engine::CreateSurface(size, size);
    // White, so that multiplying by a tint yields exactly the tint colour.
    Painter(*s).Fill(Suit(suit, Rect(0, 0, float(size), float(size))), Color::White());
    return s;
}

SurfacePtr CardArtPainter::RankPicture(int rank, Color color, int pixelSize) const {
    SurfacePtr glyphs = _fonts.RenderText("DejaVuSans-Bold", pixelSize, RankText(rank));
    if (!glyphs) glyphs = _fonts.RenderText(engine::Fonts::kDefaultFont, pixelSize, RankText(rank));
    // With neither font available the caller still gets a surface to measure and blit, an empty
    // one.
    if (!glyphs) return engine::CreateSurface(pixelSize / 2 + 1, pixelSize);
    SurfacePtr s = engine::CreateSurface(glyphs->Width(), glyphs->Height());
    Painter(*s).Blit(*glyphs, 0, 0, color);
    return s;
}

SurfacePtr CardArtPainter::Court(int index) const {
    // Narrow enough to leave the corner indexes of a card free on both sides.
    const int w = 96, h = 150;
    const float mid = w * 0.5f, top = 12.0f; // the headwear's highest point
    SurfacePtr s = engine::CreateSurface(w, h);
    Painter p(*s);
    // Both tones are neutral so that Face can tint the picture: white parts take the full suit
    // colour and the grey ones 82% of it.
    const Color line(1, 1, 1), shade(0.82f, 0.82f, 0.82f);
    // Frame
    p.Fill(Subtract(RoundedRect(Rect(0, 0, w, h), 10), RoundedRect(Rect(5, 5, w - 10, h - 10), 7)), line);
    // Head and shoulders
    p.Fill(Circle(mid, top + 56, 20), shade);
    // The shoulders end at y = 12 + 128 = 140, which stays clear of the frame, whose inner edge is
    // at 145.
    p.Fill(Polygon({{16, top + 128}, {w - 16.0f, top + 128}, {w - 27.0f, top + 86}, {27, top + 86}}), line);
    // Headwear by rank: a cap with a feather, a tiara, a crown.
    if (index == 0) {
        p.Fill(Polygon({{mid - 24, top + 40}, {mid + 24, top + 40}, {mid + 18, top + 24}, {mid - 18, top + 24}}), line);
        p.Fill(Polygon({{mid + 18, top + 26}, {mid + 38, top}, {mid + 24, top + 28}}), shade);
    } else if (index == 1) {
        p.Fill(Polygon({{mid - 22, top + 38},
                        {mid + 22, top + 38},
                        {mid + 16, top + 22},
                        {mid, top + 30},
                        {mid - 16, top + 22}}),
               line);
        for (float x : {mid - 16, mid, mid + 16}) p.Fill(Circle(x, top + 20, 5), line);
    } else {
        p.Fill(Polygon({{mid - 26, top + 40},
                        {mid + 26, top + 40},
                        {mid + 30, top + 8},
                        {mid + 14, top + 24},
                        {mid, top + 2},
                        {mid - 14, top + 24},
                        {mid - 30, top + 8}}),
               line);
    }
    return s;
}

SurfacePtr CardArtPainter::Face(int style, int suit, int rank) const {
    // Face draws on a copy, because drawing on the kept blank card would show through on the faces
    // painted after it.
    if (!_blank) _blank = Blank();
    SurfacePtr s = engine::CopySurface(*_blank);
    Painter p(*s);
    const Color color = SuitColor(style, suit);
    const float w = kCardWidth, h = kCardHeight;
    if (style == 1) {
        // Large index: a big rank top-left and a big suit in the middle.
        SurfacePtr index = RankPicture(rank, color, 64);
        p.Blit(*index, 10, 4);
        p.Fill(Suit(suit, Rect(w - 62, 14, 46, 46)), color);
        // The suit is 180 * 0.62 = 111.6 pixels wide and starts at y = 90, so it ends near 202 on
        // the 250 pixel card.
        float size = w * 0.62f;
        p.Fill(Suit(suit, Rect((w - size) / 2, h * 0.36f, size, size)), color);
        return s;
    }
    // Classic: the index in two corners, pips or a court picture in the middle.
    SurfacePtr index = RankPicture(rank, color, 36);
    // Centres the rank in a column 28 pixels wide that starts at x = 8. A text 20 wide lands at
    // 12, and one wider than 28 stays at 8 and grows to the right.
    int ix = 8 + std::max(0, (28 - index->Width()) / 2);
    p.Blit(*index, ix, 6);
    p.Fill(Suit(suit, Rect(10, 48, 24, 24)), color);
    // The same margins measured from the opposite corner, with the text turned by half a circle.
    // For a 20 pixel text at x = 12 this gives 180 - 12 - 20 = 148.
    p.BlitTurned(*index, kCardWidth - ix - index->Width(), kCardHeight - 6 - index->Height());
    p.Fill(Suit(suit, Rect(w - 34, h - 72, 24, 24), true), color);
    if (rank >= 10) {
        // Rank 10 to 12 maps to court 0 to 2, so a rank above 12 would run past the array. The
        // picture is kept untinted and therefore serves both styles that use courts.
        SurfacePtr& court = _courts[std::size_t(rank - 10)];
        if (!court) court = Court(rank - 10);
        p.Blit(*court, (kCardWidth - court->Width()) / 2, (kCardHeight - court->Height()) / 2, color);
        return s;
    }
    const int count = rank + 1;
    // The lone pip of the ace is 90 pixels wide, the others 32.4. In the left column, centred at
    // 57.6, a pip begins at about 41 and clears the corner suit, which ends at 34.
    const float pip = count == 1 ? w * 0.5f : w * 0.18f;
    for (Vector2 at : PipPlaces(count)) {
        // The places are spread over the height less 20 pixels at either end, so 0.2 becomes 62,
        // 0.5 becomes 125 and 0.8 becomes 188. A pip exactly in the middle stays upright.
        float cx = at.x * w, cy = 20 + at.y * (h - 40);
        p.Fill(Suit(suit, Rect(cx - pip / 2, cy - pip / 2, pip, pip), at.y > 0.5f), color);
    }
    return s;
}

SurfacePtr CardArtPainter::Back(int style) const {
    SurfacePtr s = engine::CreateSurface(kCardWidth, kCardHeight);
    Painter p(*s);
    const float w = kCardWidth, h = kCardHeight;
    const Color colors[kBackStyles] = {Color(0.10f, 0.25f, 0.65f), Color(0.70f, 0.10f, 0.12f),
                                       Color(0.08f, 0.45f, 0.25f)};
    // The double remainder keeps the index in range for a negative style too, since % keeps the
    // sign in C++. Style 4 gives colour 1.
    const Color base = colors[((style % kBackStyles) + kBackStyles) % kBackStyles];
    const Color light(std::min(1.0f, base.r + 0.25f), std::min(1.0f, base.g + 0.25f), std::min(1.0f, base.b + 0.25f));
    p.Fill(RoundedRect(Rect(0, 0, w, h), 14), Color(0.55f, 0.55f, 0.58f));
    p.Fill(RoundedRect(Rect(2, 2, w - 4, h - 4), 12), Color::White());
    Rect inner(10, 10, w - 20, h - 20);
    p.Fill(RoundedRect(inner, 8), base);
    // The patterns below test this outline as well, since their bounds are the plain rectangle and
    // would otherwise spill over the rounded corners.
    auto insideInner = RoundedRect(inner, 8).inside;
    if (style % kBackStyles == 0) { // lattice
        p.Fill({inner,
                [=](float x, float y) {
                    // Two sets of diagonal stripes, repeating every 20 pixels. x - y can be as low
                    // as -230 and fmod keeps the sign, so 1000 is added to make it positive; being
                    // a multiple of 20, it does not shift the pattern.
                    float a = std::fmod(x + y, 20.0f), b = std::fmod(x - y + 1000.0f, 20.0f);
                    return insideInner(x, y) && (a < 2.5f || b < 2.5f);
                }},
               light);
    } else if (style % kBackStyles == 1) { // rows of diamonds
        p.Fill({inner,
                [=](float x, float y) {
                    // Folds the position into tiles of 24 by 30 pixels with the origin in their
                    // centre. The diamond reaches 9 pixels sideways and 12 up or down, which
                    // leaves gaps of 6 between neighbours.
                    float u = std::fmod(x - inner.x, 24.0f) - 12.0f, v = std::fmod(y - inner.y, 30.0f) - 15.0f;
                    return insideInner(x, y) && std::fabs(u) / 9.0f + std::fabs(v) / 12.0f <= 1.0f;
                }},
               light);
    } else { // rings
        p.Fill({inner,
                [=](float x, float y) {
                    float dx = x - w / 2, dy = y - h / 2;
                    // The distance from the card's centre repeats every 16 pixels and its first 4
                    // are painted, so the innermost ring is a solid disc.
                    float r = std::fmod(std::sqrt(dx * dx + dy * dy), 16.0f);
                    return insideInner(x, y) && r < 4.0f;
                }},
               light);
    }
    p.Fill(Subtract(RoundedRect(inner, 8),
                    RoundedRect(Rect(inner.x + 4, inner.y + 4, inner.width - 8, inner.height - 8), 6)),
           Color::White().WithAlpha(0.8f));
    return s;
}

SurfacePtr CardArtPainter::Background(int style, bool portrait) const {
    // Small and smooth: the renderer stretches it over the screen.
    const int w = portrait ? 270 : 480, h = portrait ? 480 : 270;
    SurfacePtr s = engine::CreateSurface(w, h);
    const Color colors[kBackgroundStyles] = {Color(0.05f, 0.42f, 0.18f), Color(0.06f, 0.22f, 0.45f),
                                             Color(0.38f, 0.07f, 0.12f)};
    const Color base = colors[((style % kBackgroundStyles) + kBackgroundStyles) % kBackgroundStyles];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Scaled so that the left and right edges lie at about -1 and 1 whatever the
            // orientation. The brightest point sits a little above the middle, at 45% of the
            // height.
            float dx = (x - w * 0.5f) / (w * 0.5f), dy = (y - h * 0.45f) / (h * 0.5f);
            // Brightness falls from 1.15 at the bright point to 0.70 at distance 1 and stays there
            // towards the corners; the grain then shifts it by at most 0.03.
            float light = 1.15f - 0.45f * std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            light += (Grain(x, y, style) - 0.5f) * 0.06f;
            // The clamp comes before the conversion, as a factor above 1 could push a channel past
            // 255 and wrap it in the byte.
            auto ch = [&](float c) { return std::uint8_t(std::lround(std::clamp(c * light, 0.0f, 1.0f) * 255.0f)); };
            engine::WritePixel(*s, x, y, {ch(base.r), ch(base.g), ch(base.b), 255});
        }
    return s;
}

SurfacePtr CardArtPainter::Medal(int type) const {
    const int size = 96;
    SurfacePtr s = engine::CreateSurface(size, size);
    Painter p(*s);
    const Color metals[kMedals] = {Color(0.6f, 0.6f, 0.6f, 0.5f), Color(0.72f, 0.45f, 0.20f),
                                   Color(0.78f, 0.80f, 0.84f), Color(0.95f, 0.76f, 0.15f)};
    const Color metal = metals[std::clamp(type, 0, kMedals - 1)];
    if (type <= 0) { // no medal yet: an empty ring
        p.Fill(Subtract(Circle(48, 52, 38), Circle(48, 52, 32)), metal);
        return s;
    }
    // The ribbons go first, because the disc, whose top is at y = 24, has to cover their lower
    // ends at y = 30.
    p.Fill(Polygon({{30, 0}, {46, 0}, {58, 30}, {42, 30}}), Color(0.15f, 0.3f, 0.75f));
    p.Fill(Polygon({{66, 0}, {50, 0}, {38, 30}, {54, 30}}), Color(0.85f, 0.15f, 0.2f));
    // A darker disc 5 pixels larger than the metal one painted over it, which remains visible as a
    // rim.
    p.Fill(Circle(48, 58, 34), Color(metal.r * 0.75f, metal.g * 0.75f, metal.b * 0.75f));
    p.Fill(Circle(48, 58, 29), metal);
    std::vector<Vector2> star;
    // Ten corners, 36 degrees apart, alternate between radius 20 and 8.5 to form five points. The
    // first angle is -90 degrees, which is straight up as y grows downwards.
    for (int i = 0; i < 10; ++i) {
        float angle = -1.5707963f + float(i) * 3.14159265f / 5.0f;
        float r = i % 2 == 0 ? 20.0f : 8.5f;
        star.push_back({48 + r * std::cos(angle), 58 + r * std::sin(angle)});
    }
    p.Fill(Polygon(star), Color(1, 1, 1, 0.85f));
    return s;
}

ArtSet CardArtPainter::PaintAll(engine::TextureStore& store) const {
    ArtSet art;
    auto add = [&store](const std::string& name, SurfacePtr surface) {
        store.Add(name, std::move(surface));
        return store.MakeSprite(name);
    };
    SurfacePtr blank = Blank();
    for (int style = 0; style < kFaceStyles; ++style) {
        CardFaceArt face;
        const std::string prefix = "art/faces" + std::to_string(style) + "/";
        face.nameGroup = style == 0 ? "Classic" : style == 1 ? "Large" : "FourColours";
        face.font = "DejaVuSans-Bold";
        // Diamonds and spades stand for the two colours of a style. In the four-colour style
        // colorRed is therefore the diamonds' blue, while the composed faces below still get a
        // colour per suit. Both must be set before the rank pictures are painted.
        face.colorRed = SuitColor(style, 0);
        face.colorBlack = SuitColor(style, 3);
        face.useImageTextNumber = style == 1;
        // A copy per style, so that the store entries do not share one surface.
        face.blankCard = add(prefix + "blank", engine::CopySurface(*blank));
        for (int suit = 0; suit < 4; ++suit)
            face.suitLarge[std::size_t(suit)] = add(prefix + "suit" + std::to_string(suit), SuitPicture(suit, 96));
        for (int rank = 0; rank < 13; ++rank) {
            face.numbersRed[std::size_t(rank)] =
                add(prefix + "red" + std::to_string(rank), RankPicture(rank, face.colorRed, 40));
            face.numbersBlack[std::size_t(rank)] =
                add(prefix + "black" + std::to_string(rank), RankPicture(rank, face.colorBlack, 40));
        }
        for (int i = 0; i < 3; ++i) face.courts[std::size_t(i)] = add(prefix + "court" + std::to_string(i), Court(i));
        for (int suit = 0; suit < 4; ++suit)
            for (int rank = 0; rank < 13; ++rank)
                face.faces[std::size_t(suit * 13 + rank)] =
                    add(prefix + "card" + std::to_string(suit) + "_" + std::to_string(rank), Face(style, suit, rank));
        // The ace of spades shows a style, the four-colour one the ace of diamonds.
        art.cardFacesIcon.push_back(face.faces[(style == 2 ? 0 : 3) * 13 + 0]);
        // Moving comes last, since the icon above still reads from face.
        art.cardFaceGroups.push_back(std::move(face));
    }
    for (int style = 0; style < kBackStyles; ++style)
        art.cardbackHiResolurion.push_back(add("art/back" + std::to_string(style), Back(style)));
    for (int style = 0; style < kBackgroundStyles; ++style) {
        art.background.push_back(add("art/table" + std::to_string(style), Background(style, false)));
        art.backgroundPortrait.push_back(add("art/tableportrait" + std::to_string(style), Background(style, true)));
    }
    for (int type = 0; type < kMedals; ++type)
        art.medal.push_back(add("art/medal" + std::to_string(type), Medal(type)));
    return art;
}

} // namespace gameui
