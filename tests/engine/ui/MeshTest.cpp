/*
 * Checks the vertices, texture coordinates and index counts that BuildImageMesh produces for
 * simple, sliced and filled images. The cases share one atlas sprite and pass rectangles straight
 * to the builder, so no canvas is involved. The last test takes a finished mesh through
 * TransformMeshToWindow, which changes the vertices in place.
 */
#include "engine/ui/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace engine;

namespace {

Sprite Bordered() {
    Sprite s;
    s.texture = "atlas";
    s.textureWidth = 200;
    s.textureHeight = 100;
    s.region = {100, 0, 40, 40}; // top-right part of the atlas
    s.border = {10, 10, 10, 10};
    return s;
}

// A set drops repeated coordinates and the vertex order, leaving just the column edges to compare.
std::set<float> Xs(const UiMesh& m) {
    std::set<float> xs;
    for (const auto& v : m.vertices) xs.insert(v.position.x);
    return xs;
}

TEST(ImageMesh, SimpleQuadMapsTheSpriteRegion) {
    const Sprite s = Bordered();
    const UiMesh m = BuildImageMesh({-50, -25, 100, 50}, &s, {}, Color::White());
    ASSERT_EQ(m.vertices.size(), 4u);
    ASSERT_EQ(m.indices.size(), 6u);
    // bottom-left vertex: the region's bottom-left pixel (100, 40) of the 200 × 100 texture
    EXPECT_FLOAT_EQ(m.vertices[0].uv.x, 0.5f);
    // Region rows count down from the top of the texture, so the bottom edge is (0 + 40) / 100.
    EXPECT_FLOAT_EQ(m.vertices[0].uv.y, 0.4f);
    EXPECT_FLOAT_EQ(m.vertices[2].uv.x, 0.7f);
    EXPECT_FLOAT_EQ(m.vertices[2].uv.y, 0.0f);
}

TEST(ImageMesh, SlicedKeepsBordersAndShrinksThemWhenTooSmall) {
    const Sprite s = Bordered();
    ImageMeshSettings st;
    st.type = ImageType::Sliced;
    const UiMesh m = BuildImageMesh({0, 0, 200, 60}, &s, st, Color::White());
    EXPECT_EQ(m.indices.size(), 9u * 6u);
    EXPECT_EQ(Xs(m), (std::set<float>{0, 10, 190, 200}));
    const UiMesh small = BuildImageMesh({0, 0, 10, 60}, &s, st, Color::White());
    EXPECT_EQ(Xs(small), (std::set<float>{0, 5, 10})); // borders halved, centre column empty
    // Without the centre, eight of the nine cells remain.
    st.fillCenter = false;
    EXPECT_EQ(BuildImageMesh({0, 0, 200, 60}, &s, st, Color::White()).indices.size(), 8u * 6u);
}

TEST(ImageMesh, FillAmountCutsFromTheOrigin) {
    const Sprite s = Bordered();
    ImageMeshSettings st;
    st.type = ImageType::Filled;
    st.fillAmount = 0.25f;
    UiMesh m = BuildImageMesh({0, 0, 100, 10}, &s, st, Color::White());
    EXPECT_EQ(Xs(m), (std::set<float>{0, 25}));
    // A quarter of the 40 pixel region is 10 pixels: the texture is cut, not squeezed.
    EXPECT_FLOAT_EQ(m.vertices[2].uv.x, (100 + 10) / 200.0f);
    st.fillOrigin = FillOrigin::End;
    EXPECT_EQ(Xs(BuildImageMesh({0, 0, 100, 10}, &s, st, Color::White())), (std::set<float>{75, 100}));
    st.fillAmount = 0;
    EXPECT_TRUE(BuildImageMesh({0, 0, 100, 10}, &s, st, Color::White()).Empty());
}

TEST(ImageMesh, WindowTransformFlipsY) {
    UiMesh m = BuildImageMesh({0, 0, 10, 10}, nullptr, {}, Color::White());
    TransformMeshToWindow(m, Matrix2D::Translation({5, 5}), 100);
    // Height 100 minus the moved y: 100 - (0 + 5) = 95.
    EXPECT_EQ(m.vertices[0].position, (Vector2{5, 95}));
    EXPECT_EQ(m.vertices[2].position, (Vector2{15, 85}));
}

} // namespace
