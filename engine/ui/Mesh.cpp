/*
 * Builds the quads of a UI image in the space of its rectangle and then maps them to the window.
 * BuildImageMesh emits a grid of up to nine quads for a sliced sprite with borders, and otherwise
 * one quad, cropped when the type is filled. Positions and region pixels are cut side by side, and
 * UvMap turns the pixels into texture coordinates. TransformMeshToWindow overwrites the positions
 * in place, so it must run once per built mesh.
 */
#include "engine/ui/Mesh.h"

#include <algorithm>

namespace engine {

void UiMesh::AddQuad(Vector2 lo, Vector2 hi, Vector2 uvLo, Vector2 uvHi, const Color& c) {
    // Drops quads without area, such as the slices of a border that is zero on one side.
    if (hi.x - lo.x == 0 || hi.y - lo.y == 0) return;
    // Taken before the vertices are added, so the indices stay right when several quads share the
    // mesh.
    const int base = static_cast<int>(vertices.size());
    // Most meshes are one quad: allocate for it once instead of growing 1, 2, 4.
    if (vertices.capacity() < vertices.size() + 4)
        vertices.reserve(vertices.size() + 4 > 4 ? vertices.size() * 2 + 4 : 4);
    // Reserving only the exact need would reallocate for each further quad; from 6 indices this
    // goes to 18.
    if (indices.capacity() < indices.size() + 6) indices.reserve(indices.size() + 6 > 6 ? indices.size() * 2 + 6 : 6);
    vertices.push_back({{lo.x, lo.y}, c, {uvLo.x, uvLo.y}});
    vertices.push_back({{lo.x, hi.y}, c, {uvLo.x, uvHi.y}});
    vertices.push_back({{hi.x, hi.y}, c, {uvHi.x, uvHi.y}});
    vertices.push_back({{hi.x, lo.y}, c, {uvHi.x, uvLo.y}});
    // Two triangles that share the lo-hi diagonal.
    indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

namespace {

// Texture coordinates of a point of the sprite region given in region pixels from its bottom-left.
struct UvMap {
    const Sprite* sprite;
    Vector2 operator()(float px, float py) const {
        // Without a texture size the coordinates span the region itself from 0 to 1. Without a
        // sprite the point is used as it is, which fits the 1 by 1 region BuildImageMesh assumes
        // then.
        if (!sprite || sprite->textureWidth <= 0 || sprite->textureHeight <= 0)
            return {sprite && sprite->region.width > 0 ? px / sprite->region.width : px,
                    sprite && sprite->region.height > 0 ? 1 - py / sprite->region.height : 1 - py};
        // Region x 64, px 16 and a texture 256 wide give 80 / 256 = 0.3125.
        const float u = (sprite->region.x + px) / static_cast<float>(sprite->textureWidth);
        // region pixels grow downwards from the region's top edge
        const float v = (sprite->region.y + sprite->region.height - py) / static_cast<float>(sprite->textureHeight);
        return {u, v};
    }
};

} // namespace

UiMesh BuildImageMesh(const Rect& r, const Sprite* sprite, const ImageMeshSettings& st, const Color& color) {
    UiMesh mesh;
    const float rw = sprite ? sprite->region.width : 1.0f;
    const float rh = sprite ? sprite->region.height : 1.0f;
    const UvMap uv{sprite};

    if (st.type == ImageType::Sliced && sprite && sprite->HasBorder()) {
        // The lower limit keeps a zero or negative multiplier from reaching the divisions below.
        const float ppu = sprite->pixelsPerUnit * std::max(0.0001f, st.pixelsPerUnitMultiplier);
        float bl = sprite->border.left / ppu, br = sprite->border.right / ppu;
        float bb = sprite->border.bottom / ppu, bt = sprite->border.top / ppu;
        // Borders larger than the rectangle shrink in proportion so the corners still meet.
        if (bl + br > r.width && bl + br > 0) {
            // Borders of 20 and 40 in a width of 30 give k = 0.5, so they become 10 and 20 and the
            // middle column has no width left.
            const float k = r.width / (bl + br);
            bl *= k;
            br *= k;
        }
        if (bb + bt > r.height && bb + bt > 0) {
            const float k = r.height / (bb + bt);
            bb *= k;
            bt *= k;
        }
        const float xs[4] = {r.XMin(), r.XMin() + bl, r.XMax() - br, r.XMax()};
        const float ys[4] = {r.YMin(), r.YMin() + bb, r.YMax() - bt, r.YMax()};
        // The source cuts keep the full borders in region pixels, so shrunken borders squeeze
        // their picture instead of cropping it.
        const float pxs[4] = {0, sprite->border.left, rw - sprite->border.right, rw};
        const float pys[4] = {0, sprite->border.bottom, rh - sprite->border.top, rh};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && !st.fillCenter) continue;
                mesh.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, uv(pxs[i], pys[j]), uv(pxs[i + 1], pys[j + 1]),
                             color);
            }
        return mesh;
    }

    // A sliced image whose sprite is missing or has no border also ends up here and is drawn as
    // one stretched quad.
    float x0 = r.XMin(), x1 = r.XMax(), y0 = r.YMin(), y1 = r.YMax();
    float p0 = 0, p1 = rw, q0 = 0, q1 = rh;
    if (st.type == ImageType::Filled) {
        const float f = std::clamp(st.fillAmount, 0.0f, 1.0f);
        if (f <= 0) return mesh;
        if (st.fillMethod == FillMethod::Horizontal) {
            if (st.fillOrigin == FillOrigin::Start) {
                x1 = x0 + (x1 - x0) * f;
                // Cutting the pixels by the same fraction crops the picture instead of squashing
                // it. At f = 0.25 a width of 200 becomes 50 and 64 region pixels become 16.
                p1 = rw * f;
            } else {
                x0 = x1 - (x1 - x0) * f;
                p0 = rw * (1 - f);
            }
        } else {
            // Start keeps the YMin edge fixed and the other origin keeps YMax.
            if (st.fillOrigin == FillOrigin::Start) {
                y1 = y0 + (y1 - y0) * f;
                q1 = rh * f;
            } else {
                y0 = y1 - (y1 - y0) * f;
                q0 = rh * (1 - f);
            }
        }
    }
    mesh.AddQuad({x0, y0}, {x1, y1}, uv(p0, q0), uv(p1, q1), color);
    return mesh;
}

void TransformMeshToWindow(UiMesh& mesh, const Matrix2D& m, float screenHeight) {
    for (UiVertex& v : mesh.vertices) {
        const Vector2 p = m.MultiplyPoint(v.position);
        // Flips y after the transform: at screen height 720, y 100 becomes 620. The flip also
        // reverses the winding of the triangles.
        v.position = {p.x, screenHeight - p.y};
    }
}

} // namespace engine
