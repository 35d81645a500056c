// The showcase's sprites, drawn into one texture with anti-aliased edges: shapes are signed
// distance functions (negative inside), coverage is 0.5 - distance clamped to 0..1.
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/showcase/Showcase.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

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

// Distance-like value for a five-pointed star (exact enough for edge coverage).
float Star(float px, float py, float cx, float cy, float r) {
    constexpr float PI = std::numbers::pi_v<float>;
    float x = px - cx, y = cy - py; // y up
    float a = std::atan2(x, y);     // 0 at the top
    float seg = 2 * PI / 5;
    float local = std::fmod(std::abs(a) + seg / 2, seg) - seg / 2;
    float d = std::hypot(x, y);
    float qx = std::abs(std::sin(local)) * d, qy = std::cos(local) * d;
    // The edge from the tip (0, r) to the inner corner at angle seg / 2 and radius 0.45 r.
    float ix = std::sin(seg / 2) * r * 0.45f, iy = std::cos(seg / 2) * r * 0.45f;
    float ex = ix, ey = iy - r;
    float t = std::clamp((qx * ex + (qy - r) * ey) / (ex * ex + ey * ey), 0.f, 1.f);
    float dx = qx - ex * t, dy = qy - r - ey * t;
    float side = ex * (qy - r) - ey * qx; // > 0 outside
    return (side > 0 ? 1 : -1) * std::hypot(dx, dy);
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
void Button(Painter& p, int x, int y, int size, uint32_t face, uint32_t lip) {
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
    Button(p, 128, 0, 128, 0x5CC85A, 0x3E9A3C);
    atlas->Add("ButtonGreen", {128, 0, 128, 128}, {40, 40, 40, 40});
    Button(p, 256, 0, 128, 0x4AA3F0, 0x2F7CC4);
    atlas->Add("ButtonBlue", {256, 0, 128, 128}, {40, 40, 40, 40});

    // A tile: cream face on its lip.
    p.Fill(0, 128, 160, 160, Hex(0x000000, 0.25f),
           [](float x, float y) { return RoundedBox(x, y, 80, 128 + 84, 74, 74, 26) - 2; });
    p.Fill(0, 128, 160, 160, Hex(0xE2C9A0),
           [](float x, float y) { return RoundedBox(x, y, 80, 128 + 80, 72, 72, 26); });
    p.Fill(0, 128, 160, 160, Hex(0xFFF6E4),
           [](float x, float y) { return RoundedBox(x, y, 80, 128 + 74, 70, 66, 24); });
    atlas->Add("Tile", {0, 128, 160, 160});

    // Star, coin, heart and the red dot.
    p.Fill(160, 128, 128, 128, Hex(0xE0A100), [](float x, float y) { return Star(x, y, 224, 128 + 66, 60); });
    p.Fill(160, 128, 128, 128, Hex(0xFFD23F),
           [](float x, float y) { return Star(x, y, 224, 128 + 66, 60) + 7; });
    atlas->Add("Star", {160, 128, 128, 128});
    p.Fill(288, 128, 128, 128, Hex(0xE0A100),
           [](float x, float y) { return Circle(x, y, 352, 128 + 64, 58); });
    p.Fill(288, 128, 128, 128, Hex(0xFFD23F),
           [](float x, float y) { return Circle(x, y, 352, 128 + 64, 46); });
    p.Fill(288, 128, 128, 128, Hex(0xE0A100),
           [](float x, float y) { return RoundedBox(x, y, 352, 128 + 64, 10, 26, 6); });
    atlas->Add("Coin", {288, 128, 128, 128});
    p.Fill(0, 288, 128, 128, Hex(0xF25C5C), [](float x, float y) {
        // Two circles over a turned square.
        float l = Circle(x, y, 42, 288 + 48, 28), r = Circle(x, y, 86, 288 + 48, 28);
        float u = (x - 64) * 0.7071f + (y - 288 - 62) * 0.7071f,
              v = -(x - 64) * 0.7071f + (y - 288 - 62) * 0.7071f;
        float diamond = std::max(std::abs(u), std::abs(v)) - 40;
        return std::min({l, r, y < 288 + 56 ? 1e9f : diamond});
    });
    atlas->Add("Heart", {0, 288, 128, 128});
    p.Fill(128, 288, 64, 64, Hex(0xFFFFFF), [](float x, float y) { return Circle(x, y, 160, 288 + 32, 30); });
    p.Fill(128, 288, 64, 64, Hex(0xFF3B30), [](float x, float y) { return Circle(x, y, 160, 288 + 32, 24); });
    atlas->Add("Dot", {128, 288, 64, 64});
    return atlas;
}

} // namespace Showcase
