// The showcase's sprites, drawn into one texture with anti-aliased edges: shapes are signed
// distance functions (negative inside), coverage is 0.5 - distance clamped to 0..1.
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/showcase/Showcase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr int ATLAS_SIZE = 512;

Color Hex(uint32_t rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}

float RoundedBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    float qx = std::abs(px - cx) - (hw - r), qy = std::abs(py - cy) - (hh - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float Circle(float px, float py, float cx, float cy, float r) {
    return std::hypot(px - cx, py - cy) - r;
}

// ---- The game's raised pictures (star, coin, heart) ----
// Drawn the way the asset baker's kit draws the game's star and coin (the same shapes, proportions
// and palette), on a premultiplied float canvas so shadows and gradients compose as they do there.

struct Shape {
    std::function<float(float, float)> d; // signed distance, negative inside, in pixels
    float x0, y0, x1, y1;                 // holds every pixel with coverage
};

Shape Polygon(std::vector<std::array<float, 2>> v) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& p : v)
        x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
    return {[v = std::move(v)](float px, float py) {
                size_t n = v.size();
                float d = (px - v[0][0]) * (px - v[0][0]) + (py - v[0][1]) * (py - v[0][1]), sign = 1;
                for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
                    float ex = v[j][0] - v[i][0], ey = v[j][1] - v[i][1], wx = px - v[i][0],
                          wy = py - v[i][1];
                    float ee = ex * ex + ey * ey;
                    float t = ee > 0 ? std::clamp((wx * ex + wy * ey) / ee, 0.f, 1.f) : 0;
                    float bx = wx - ex * t, by = wy - ey * t;
                    d = std::min(d, bx * bx + by * by);
                    bool c1 = py >= v[i][1], c2 = py<v[j][1], c3 = ex * wy> ey * wx;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
                }
                return sign * std::sqrt(d);
            },
            x0, y0, x1, y1};
}

Shape Grow(Shape a, float r) {
    return {[d = a.d, r](float x, float y) { return d(x, y) - r; }, a.x0 - r, a.y0 - r, a.x1 + r, a.y1 + r};
}
Shape Move(Shape a, float dx, float dy) {
    return {[d = a.d, dx, dy](float x, float y) { return d(x - dx, y - dy); }, a.x0 + dx, a.y0 + dy,
            a.x1 + dx, a.y1 + dy};
}
Shape Join(Shape a, Shape b) {
    return {[da = a.d, db = b.d](float x, float y) { return std::min(da(x, y), db(x, y)); },
            std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// The part of `a` that its copy moved by (dx, dy) does not cover.
Shape EdgeBand(Shape a, float dx, float dy) {
    return {[d = a.d, dx, dy](float x, float y) { return std::max(d(x, y), -d(x - dx, y - dy)); }, a.x0, a.y0,
            a.x1, a.y1};
}
Shape Ring(Shape a, float w) {
    return {[d = a.d, w](float x, float y) { return std::abs(d(x, y)) - w / 2; }, a.x0 - w, a.y0 - w,
            a.x1 + w, a.y1 + w};
}
Shape Disc(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r};
}
Shape Oval(float cx, float cy, float rx, float ry) {
    return {[=](float px, float py) {
                float x = px - cx, y = py - cy;
                float k0 = std::hypot(x / rx, y / ry), k1 = std::hypot(x / (rx * rx), y / (ry * ry));
                return k1 < 1e-6f ? -std::min(rx, ry) : k0 * (k0 - 1) / k1;
            },
            cx - rx, cy - ry, cx + rx, cy + ry};
}
// A star of n tips pointing up, its tips and dents rounded by `round`.
Shape StarShape(float cx, float cy, float outer, float inner, int n, float round) {
    std::vector<std::array<float, 2>> pts;
    for (int i = 0; i < 2 * n; i++) {
        float r = (i % 2 ? inner : outer) - round,
              a = (-90 + i * 180.f / n) * std::numbers::pi_v<float> / 180;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Grow(Polygon(std::move(pts)), round);
}
// A heart `width` wide whose point is at (cx, bottom): two round lobes on a square turned by 45
// degrees, the lobes' circles meeting its upper sides where they touch.
Shape HeartShape(float cx, float bottom, float width) {
    float s = width / 1.2071f; // the unit heart is 2 (0.25 + sqrt(2) / 4) wide
    return {[=](float px, float py) {
                float x = std::abs(px - cx) / s, y = (bottom - py) / s;
                if (x + y > 1) return (std::hypot(x - 0.25f, y - 0.75f) - std::sqrt(2.f) / 4) * s;
                float a = x * x + (y - 1) * (y - 1), m = 0.5f * std::max(x + y, 0.f);
                float b = (x - m) * (x - m) + (y - m) * (y - m);
                return std::sqrt(std::min(a, b)) * (x > y ? 1.f : -1.f) * s;
            },
            cx - width / 2 - 1, bottom - 1.104f * s - 1, cx + width / 2 + 1, bottom + 1};
}

using Paint = std::function<Color(float, float)>;
Paint Solid(Color c) {
    return [c](float, float) { return c; };
}
// Top-to-bottom gradient between two rows (clamped beyond them).
Paint Vertical(float y0, Color c0, float y1, Color c1) {
    return [=](float, float y) {
        float t = std::clamp((y - y0) / (y1 - y0), 0.f, 1.f);
        return Color{c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t,
                     c0.a + (c1.a - c0.a) * t};
    };
}
Color Shade(Color c, float f) {
    return {std::min(1.f, c.r * f), std::min(1.f, c.g * f), std::min(1.f, c.b * f), c.a};
}
Color Tint(Color c, float t) {
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// A cell of the atlas in premultiplied float RGBA, put into the texture when finished.
struct AtlasCanvas {
    int w, h;
    std::vector<float> px;
    AtlasCanvas(int width, int height)
        : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0.f) {}

    void Over(int x, int y, Color c, float a) {
        float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        float k = 1 - a;
        p[0] = c.r * a + p[0] * k, p[1] = c.g * a + p[1] * k, p[2] = c.b * a + p[2] * k, p[3] = a + p[3] * k;
    }
    void Fill(const Shape& s, const Paint& paint, float opacity = 1) {
        int xa = std::max(0, static_cast<int>(s.x0) - 1),
            xb = std::min(w, static_cast<int>(std::ceil(s.x1)) + 1);
        int ya = std::max(0, static_cast<int>(s.y0) - 1),
            yb = std::min(h, static_cast<int>(std::ceil(s.y1)) + 1);
        for (int y = ya; y < yb; y++)
            for (int x = xa; x < xb; x++) {
                float cover = std::clamp(0.5f - s.d(x + 0.5f, y + 0.5f), 0.f, 1.f);
                if (cover <= 0) continue;
                Color c = paint(x + 0.5f, y + 0.5f);
                Over(x, y, c, c.a * cover * opacity);
            }
    }
    void Fill(const Shape& s, Color c, float opacity = 1) { Fill(s, Solid(c), opacity); }
    // A soft shadow of the shape moved by (dx, dy): its coverage blurred by three box passes.
    void Shadow(const Shape& s, float dx, float dy, float blur, Color c) {
        int r = std::max(1, static_cast<int>(std::lround(blur / 2)));
        std::vector<float> mask(static_cast<size_t>(w) * h), tmp;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                mask[static_cast<size_t>(y) * w + x] =
                    std::clamp(0.5f - s.d(x + 0.5f - dx, y + 0.5f - dy), 0.f, 1.f);
        auto line = [&](size_t start, int n, size_t stride) {
            tmp.resize(n);
            for (int i = 0; i < n; i++)
                tmp[i] = mask[start + i * stride];
            float sum = 0;
            for (int i = 0; i <= r && i < n; i++)
                sum += tmp[i];
            for (int i = 0; i < n; i++) {
                mask[start + i * stride] = sum / (2 * r + 1);
                if (i + r + 1 < n) sum += tmp[i + r + 1];
                if (i - r >= 0) sum -= tmp[i - r];
            }
        };
        for (int pass = 0; pass < 3; pass++) {
            for (int y = 0; y < h; y++)
                line(static_cast<size_t>(y) * w, w, 1);
            for (int x = 0; x < w; x++)
                line(static_cast<size_t>(x), h, static_cast<size_t>(w));
        }
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (float m = mask[static_cast<size_t>(y) * w + x]; m > 0) Over(x, y, c, m * c.a);
    }
    void Put(Texture& tex, int x0, int y0) const {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                float a = p[3];
                tex.SetPixel(
                    x0 + x, y0 + y,
                    Color32::FromColor(a > 0 ? Color{p[0] / a, p[1] / a, p[2] / a, a} : Color{0, 0, 0, 0}));
            }
    }
};

const Color WHITE{1, 1, 1, 1};

// A raised piece of the look: soft shadow, a darker lip under the face, a face lit from above and
// a thin white highlight along its top edge.
void Raised(AtlasCanvas& c, const Shape& face, float lip, Color faceC, Color lipC, float shadow, float hi) {
    float size = std::min(face.x1 - face.x0, face.y1 - face.y0);
    Shape body = Join(face, Move(face, 0, lip));
    c.Shadow(body, 0, std::max(1.5f, size * 0.035f) * shadow, std::max(2.f, size * 0.07f) * shadow,
             {0, 0, 0, 0.25f});
    c.Fill(body, Vertical(face.y0, lipC, body.y1, Shade(lipC, 0.9f)));
    c.Fill(face, Vertical(face.y0, Tint(faceC, 0.16f), face.y1, faceC));
    c.Fill(EdgeBand(face, 0, std::max(1.5f, size * 0.03f)), WHITE, hi);
}

// The game's star: five rounded tips, gold face on its lip, and a small shine.
void StarPicture(AtlasCanvas& c, float s) {
    float cx = c.w / 2.f, cy = c.h / 2.f;
    Shape star = StarShape(cx, cy + s * 0.02f - s * 0.03f, s * 0.45f, s * 0.22f, 5, s * 0.05f);
    Raised(c, star, s * 0.05f, Hex(0xFFD23F), Hex(0xE0A100), 0.8f, 0.7f);
    c.Fill(Oval(cx - s * 0.1f, cy - s * 0.12f, s * 0.07f, s * 0.04f), WHITE, 0.6f);
}

// The game's coin seen from the front: its edge below, an inner ring and an embossed star.
void CoinPicture(AtlasCanvas& c, float cx, float cy, float r) {
    float edge = std::max(2.f, r * 0.12f);
    Shape face = Disc(cx, cy, r), body = Join(face, Move(face, 0, edge));
    c.Shadow(body, 0, r * 0.06f, r * 0.12f, {0, 0, 0, 0.22f});
    c.Fill(body, Vertical(cy, Hex(0xE0A100), cy + r + edge, Hex(0xC88A00)));
    c.Fill(face, Vertical(cy - r, Hex(0xFFE680), cy, Hex(0xFFD23F)));
    c.Fill(Ring(Disc(cx, cy, r * 0.74f), std::max(1.5f, r * 0.07f)), Hex(0xF0B400));
    Shape star = StarShape(cx, cy + r * 0.02f, r * 0.42f, r * 0.19f, 5, r * 0.04f);
    c.Fill(Move(star, 0, r * 0.04f), Hex(0xFFF1B0));
    c.Fill(star, Hex(0xE8A800));
    c.Fill(EdgeBand(face, r * 0.05f, r * 0.09f), WHITE, 0.55f);
}

// A heart in the danger red of the palette, raised like the star.
void HeartPicture(AtlasCanvas& c, float s) {
    Shape heart = HeartShape(c.w / 2.f, c.h / 2.f + s * 0.35f, s * 0.86f);
    Raised(c, heart, s * 0.05f, Hex(0xF25C5C), Hex(0xC43C3C), 0.8f, 0.6f);
    c.Fill(Oval(c.w / 2.f - s * 0.24f, c.h / 2.f - s * 0.24f, s * 0.07f, s * 0.045f), WHITE, 0.6f);
}

struct Painter {
    Texture& tex;
    // Paints `color` where `shape` (distance at a pixel centre) is inside, over what is there.
    void Fill(int x0, int y0, int w, int h, Color color, const std::function<float(float, float)>& shape) {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) {
                float cover = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.f, 1.f);
                if (cover <= 0) continue;
                Color d = tex.GetPixel(x, y).ToColor();
                float sa = color.a * cover, oa = sa + d.a * (1 - sa);
                auto mix = [&](float s, float t) {
                    return oa > 0 ? (s * sa + t * d.a * (1 - sa)) / oa : 0.f;
                };
                tex.SetPixel(
                    x, y, Color32::FromColor({mix(color.r, d.r), mix(color.g, d.g), mix(color.b, d.b), oa}));
            }
    }
};

// A rounded button face with its darker lip below and a thin highlight along the top.
void PaintButton(Painter& p, int x, int y, int size, uint32_t face, uint32_t lip) {
    float s = static_cast<float>(size), r = s / 4, cx = x + s / 2;
    float lipH = s * 0.1f;
    p.Fill(x, y, size, size, Hex(lip),
           [&](float px, float py) { return RoundedBox(px, py, cx, y + s / 2, s / 2 - 1, s / 2 - 1, r); });
    p.Fill(x, y, size, size, Hex(face), [&](float px, float py) {
        return RoundedBox(px, py, cx, y + (s - lipH) / 2, s / 2 - 1, (s - lipH) / 2 - 1, r);
    });
    p.Fill(x, y, size, size, Hex(0xFFFFFF, 0.35f), [&](float px, float py) {
        return RoundedBox(px, py, cx, y + s * 0.12f, s / 2 - r * 0.8f, s * 0.03f, s * 0.03f);
    });
}

} // namespace

namespace Showcase {

std::shared_ptr<SpriteAtlas> MakeAtlas() {
    auto tex = Texture::Create(ATLAS_SIZE, ATLAS_SIZE, {}, ATLAS_PATH);
    Painter p{*tex};
    auto atlas = std::make_shared<SpriteAtlas>(tex, ATLAS_PATH);

    // Row 1: 9-sliced panel and buttons, 128 px, borders 40 px (corners of radius 32 stay round).
    p.Fill(0, 0, 128, 128, Hex(0xE2C9A0),
           [](float x, float y) { return RoundedBox(x, y, 64, 64, 63, 63, 32); });
    p.Fill(0, 0, 128, 128, Hex(0xFFF6E4),
           [](float x, float y) { return RoundedBox(x, y, 64, 62, 59, 59, 28); });
    atlas->Add("Panel", {0, 0, 128, 128}, {40, 40, 40, 40});
    PaintButton(p, 128, 0, 128, 0x5CC85A, 0x3E9A3C);
    atlas->Add("ButtonGreen", {128, 0, 128, 128}, {40, 40, 40, 40});
    PaintButton(p, 256, 0, 128, 0x4AA3F0, 0x2F7CC4);
    atlas->Add("ButtonBlue", {256, 0, 128, 128}, {40, 40, 40, 40});

    // A tile: cream face on its lip.
    p.Fill(0, 128, 160, 160, Hex(0x000000, 0.25f),
           [](float x, float y) { return RoundedBox(x, y, 80, 128 + 84, 74, 74, 26) - 2; });
    p.Fill(0, 128, 160, 160, Hex(0xE2C9A0),
           [](float x, float y) { return RoundedBox(x, y, 80, 128 + 80, 72, 72, 26); });
    p.Fill(0, 128, 160, 160, Hex(0xFFF6E4),
           [](float x, float y) { return RoundedBox(x, y, 80, 128 + 74, 70, 66, 24); });
    atlas->Add("Tile", {0, 128, 160, 160});

    // Star, coin and heart as the game draws them, and the red dot.
    {
        AtlasCanvas star(128, 128);
        StarPicture(star, 120);
        star.Put(*tex, 160, 128);
        atlas->Add("Star", {160, 128, 128, 128});
        AtlasCanvas coin(128, 128);
        CoinPicture(coin, 64, 59, 51);
        coin.Put(*tex, 288, 128);
        atlas->Add("Coin", {288, 128, 128, 128});
        AtlasCanvas heart(128, 128);
        HeartPicture(heart, 120);
        heart.Put(*tex, 0, 288);
        atlas->Add("Heart", {0, 288, 128, 128});
    }
    p.Fill(128, 288, 64, 64, Hex(0xFFFFFF), [](float x, float y) { return Circle(x, y, 160, 288 + 32, 30); });
    p.Fill(128, 288, 64, 64, Hex(0xFF3B30), [](float x, float y) { return Circle(x, y, 160, 288 + 32, 24); });
    atlas->Add("Dot", {128, 288, 64, 64});
    return atlas;
}

} // namespace Showcase
