#include "engine/render/DrawList.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1; // v0 top, v1 bottom
};

UvRect UvOf(const Sprite* s) {
    if (!s || !s->texture()) return {};
    return {s->u0(), s->v0(), s->u1(), s->v1()};
}

} // namespace

// The top-right corner is not read, since three corners settle a parallelogram. Unrotated, with
// local x -50 and width 100, a bottom-left at x 200 and a bottom-right at x 400 give axisX.x = 2
// and origin.x = 200 - 2 * -50 = 300.
Affine2D Affine2D::FromCorners(const Vector3 (&corners)[4], Rect local) {
    Affine2D a;
    // Avoids dividing by zero below; with zero axes every point lands on the bottom-left corner.
    if (local.width == 0 || local.height == 0) {
        a.origin = Vector2(corners[0]);
        a.axisX = a.axisY = {0, 0};
        return a;
    }
    Vector2 bl(corners[0]), tl(corners[1]), br(corners[3]);
    a.axisX = (br - bl) / local.width;
    a.axisY = (tl - bl) / local.height;
    // origin + axisX * local.x + axisY * local.y == bl
    a.origin = bl - a.axisX * local.x - a.axisY * local.y;
    return a;
}

// The reference points into `items`, so it holds only until another item is pushed; callers grow
// just the vertex and index arrays while using it.
DrawList::Item& DrawList::TrianglesFor(const Texture* texture) {
    if (!items.empty() && items.back().kind == DrawItemKind::Triangles && items.back().texture == texture)
        return items.back();
    Item item;
    item.kind = DrawItemKind::Triangles;
    item.texture = texture;
    item.firstVertex = static_cast<int>(verts.size());
    item.firstIndex = static_cast<int>(idx.size());
    items.push_back(item);
    return items.back();
}

void DrawList::AddQuad(const Texture* texture, const Vector2 (&corners)[4], float u0, float v0, float u1,
                       float v1, Color color) {
    Item& item = TrianglesFor(texture);
    int base = static_cast<int>(verts.size());
    // Corners run bottom-left, top-left, top-right, bottom-right; v1 goes with the bottom ones
    // because v grows downward.
    verts.push_back({corners[0], color, {u0, v1}});
    verts.push_back({corners[1], color, {u0, v0}});
    verts.push_back({corners[2], color, {u1, v0}});
    verts.push_back({corners[3], color, {u1, v1}});
    for (int i : {0, 1, 2, 0, 2, 3})
        idx.push_back(base + i);
    item.vertexCount += 4;
    item.indexCount += 6;
}

void DrawList::AddSprite(const Sprite* sprite, const Affine2D& m, Rect r, Color color) {
    UvRect uv = UvOf(sprite);
    Vector2 corners[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                          m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
    AddQuad(sprite ? sprite->texture() : nullptr, corners, uv.u0, uv.v0, uv.u1, uv.v1, color);
}

void DrawList::AddSliced(const Sprite* sprite, const Affine2D& m, Rect r, Color color, bool fillCenter) {
    if (!sprite || !sprite->texture() || sprite->border().IsZero()) {
        AddSprite(sprite, m, r, color);
        return;
    }
    SpriteBorder b = sprite->border();
    const Texture* tex = sprite->texture();
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    UvRect uv = UvOf(sprite);
    // Borders are divided by the texture's size, not the sprite's: a left border of 16 on a
    // texture 64 wide moves u by 0.25.
    float us[4] = {uv.u0, uv.u0 + b.left / tw, uv.u1 - b.right / tw, uv.u1};
    float vs[4] = {uv.v1, uv.v1 - b.bottom / th, uv.v0 + b.top / th, uv.v0}; // bottom to top
    // A rect too small for the corners shrinks them together, keeping their proportions.
    float sx = std::min(1.f, b.left + b.right > 0 ? std::abs(r.width) / (b.left + b.right) : 1.f);
    // With top and bottom borders of 20 each and a rect 30 high, sy is 0.75: both become 15 and
    // the middle row has no height left.
    float sy = std::min(1.f, b.bottom + b.top > 0 ? std::abs(r.height) / (b.bottom + b.top) : 1.f);
    float xs[4] = {r.xMin(), r.xMin() + b.left * sx, r.xMax() - b.right * sx, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + b.bottom * sy, r.yMax() - b.top * sy, r.yMax()};
    Item& item = TrianglesFor(tex);
    // The cells share a 4 x 4 grid stored row by row from the bottom, so i0 + 4 is the point above
    // i0. All 16 points are stored even when cells are skipped.
    int base = static_cast<int>(verts.size());
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            verts.push_back({m.Apply({xs[x], ys[y]}), color, {us[x], vs[y]}});
    item.vertexCount += 16;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            int i0 = base + y * 4 + x, i1 = i0 + 4, i2 = i0 + 5, i3 = i0 + 1;
            for (int i : {i0, i1, i2, i0, i2, i3})
                idx.push_back(i);
            item.indexCount += 6;
        }
}

void DrawList::AddFilledHorizontal(const Sprite* sprite, const Affine2D& m, Rect r, Color color, float amount,
                                   bool fromRight) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount <= 0) return;
    UvRect uv = UvOf(sprite);
    // Rect and u range shrink by the same share, so the sprite is cropped, not squeezed: 0.25 of a
    // rect 200 wide, from the right, draws its last 50 units with the last quarter of the u range.
    float w = r.width * amount, du = (uv.u1 - uv.u0) * amount;
    Rect part = fromRight ? Rect{r.xMax() - w, r.y, w, r.height} : Rect{r.x, r.y, w, r.height};
    float u0 = fromRight ? uv.u1 - du : uv.u0, u1 = fromRight ? uv.u1 : uv.u0 + du;
    Vector2 corners[4] = {m.Apply({part.xMin(), part.yMin()}), m.Apply({part.xMin(), part.yMax()}),
                          m.Apply({part.xMax(), part.yMax()}), m.Apply({part.xMax(), part.yMin()})};
    AddQuad(sprite ? sprite->texture() : nullptr, corners, u0, uv.v0, u1, uv.v1, color);
}

void DrawList::AddFilledRadial(const Sprite* sprite, const Affine2D& m, Rect r, Color color, float amount,
                               bool clockwise) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount <= 0 || r.width == 0 || r.height == 0) return;
    UvRect uv = UvOf(sprite);
    Vector2 c = r.center();
    float hw = r.width / 2, hh = r.height / 2;
    constexpr float TAU = 2 * std::numbers::pi_v<float>;
    float sweep = amount * TAU;
    // Angles clockwise from straight up; the rect's corners break the edge into straight pieces.
    float corner = std::atan2(hw, hh);
    std::vector<float> angles{0};
    // The corners come in rising order and strictly below the sweep, so the fan stays sorted and
    // its end is not added twice.
    for (float a : {corner, TAU / 2 - corner, TAU / 2 + corner, TAU - corner})
        if (a < sweep) angles.push_back(a);
    angles.push_back(sweep);
    auto edgePoint = [&](float a) {
        Vector2 d{std::sin(a), std::cos(a)};
        if (!clockwise) d.x = -d.x;
        // The side the ray meets first sets the distance; 1e30 rules out a side the ray runs
        // almost parallel to.
        float k = std::min(std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f,
                           std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f);
        return c + d * k;
    };
    auto vertex = [&](Vector2 p) {
        float fx = (p.x - r.x) / r.width, fy = (p.y - r.y) / r.height;
        return DrawVertex{m.Apply(p), color, {uv.u0 + (uv.u1 - uv.u0) * fx, uv.v1 + (uv.v0 - uv.v1) * fy}};
    };
    Item& item = TrianglesFor(sprite ? sprite->texture() : nullptr);
    int base = static_cast<int>(verts.size());
    verts.push_back(vertex(c));
    for (float a : angles)
        verts.push_back(vertex(edgePoint(a)));
    int n = static_cast<int>(angles.size());
    item.vertexCount += n + 1;
    for (int i = 0; i + 1 < n; i++) {
        for (int k : {0, i + 1, i + 2})
            idx.push_back(base + k);
        item.indexCount += 3;
    }
}

void DrawList::AddTriangles(const Texture* texture, std::span<const DrawVertex> vertices,
                            std::span<const int> indices) {
    if (vertices.empty() || indices.size() < 3) return;
    Item& item = TrianglesFor(texture);
    int base = static_cast<int>(verts.size());
    // Vertices of dropped triangles are kept too, so base + index still finds the right one.
    verts.insert(verts.end(), vertices.begin(), vertices.end());
    int n = static_cast<int>(vertices.size());
    // Leftover indices that make no full triangle are ignored: of 8, the first 6 are used.
    size_t usable = indices.size() - indices.size() % 3;
    for (size_t i = 0; i < usable; i += 3) {
        // A triangle with an index outside the vertices would read past them: drop it.
        if (indices[i] < 0 || indices[i] >= n || indices[i + 1] < 0 || indices[i + 1] >= n ||
            indices[i + 2] < 0 || indices[i + 2] >= n)
            continue;
        for (int k = 0; k < 3; k++)
            idx.push_back(base + indices[i + k]);
        item.indexCount += 3;
    }
    item.vertexCount += n;
}

void DrawList::AddText(TextDraw text) {
    if (text.settings.text.empty()) return;
    text.settings.rectSize = text.localRect.size();
    NextText() = std::move(text);
}

TextDraw& DrawList::NextText() {
    if (textCount == textItems.size()) textItems.emplace_back();
    TextDraw& slot = textItems[textCount];
    std::string storage = std::move(slot.settings.text);
    storage.clear();
    slot = TextDraw{};
    slot.settings.text = std::move(storage);
    Item item;
    item.kind = DrawItemKind::Text;
    item.text = static_cast<int>(textCount++);
    items.push_back(item);
    return slot;
}

void DrawList::PushClip(Rect canvasRect) {
    Item item;
    item.kind = DrawItemKind::PushClip;
    item.clip = canvasRect;
    items.push_back(item);
}

void DrawList::PopClip() {
    Item item;
    item.kind = DrawItemKind::PopClip;
    items.push_back(item);
}

void DrawList::Clear() {
    items.clear();
    verts.clear();
    idx.clear();
    textCount = 0;
}
