// The software rasterizer on its own: a frame drawn in bands on the worker threads (and with the
// wide span loop) gives exactly the pixels of one plain pass, clear texels change nothing, and the
// ink bounds of an image hold all of its texels that are not clear.
#include "engine/render/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace RasterDetail;

// xorshift64: the scene must come out the same on every machine (its pixels' hash is pinned), so
// no standard distributions and no libm.
struct Random {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 32);
    }
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    float Float(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 65537) / 65536.f; }
    uint8_t Byte() { return static_cast<uint8_t>(Next() >> 24); }
};

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    Rgba(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
};

// A frame with every kind of drawing in it, on a target tall enough for many bands, with padding
// at the end of each row that nothing may touch.
struct Scene {
    static constexpr int WIDTH = 600, HEIGHT = 1000, PITCH = 613;
    static constexpr uint32_t CLEAR = 0xFF203040u, PADDING = 0x5A5A5A5Au;
    enum { ATLAS, LABEL, GRADIENT, CLEAR_IMAGE, TINY, ODD, IMAGES };

    std::vector<Image> images;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<DrawCommand> commands;

    Scene() {
        Random random;
        images.resize(IMAGES);
        // Sixteen 32 x 32 rounded tiles, opaque or half-transparent, with clear corners and gaps.
        Rgba atlas(128, 128);
        for (int i = 0; i < 16; i++)
            for (int y = 2; y < 30; y++)
                for (int x = 2; x < 30; x++) {
                    float dx = std::max(0.f, std::abs(x - 15.5f) - 9),
                          dy = std::max(0.f, std::abs(y - 15.5f) - 9);
                    if (dx * dx + dy * dy > 25) continue;
                    const uint8_t shade = i == 6 ? 0 : 1; // a black shadow tile
                    atlas.Set(i % 4 * 32 + x, i / 4 * 32 + y, static_cast<uint8_t>(shade * (40 + i * 13)),
                              static_cast<uint8_t>(shade * (250 - i * 9)),
                              static_cast<uint8_t>(shade * x * 8), i % 3 ? 255 : 140);
                }
        // A text block: mostly clear, ink in the middle, soft edges.
        Rgba label(150, 60);
        for (int y = 18; y < 44; y++)
            for (int x = 30; x < 121; x++)
                if ((x / 3 + y / 5) % 3 != 0)
                    label.Set(x, y, 255, 255, 255, static_cast<uint8_t>(x * 11 + y * 7));
        Rgba gradient(64, 64);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                gradient.Set(x, y, static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                             static_cast<uint8_t>(255 - x * 2), static_cast<uint8_t>(x * 2 + y * 2));
        Rgba clearImage(32, 32), tiny(1, 1), odd(3, 5);
        tiny.Set(0, 0, 250, 20, 90, 255);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 3; x++)
                odd.Set(x, y, random.Byte(), random.Byte(), random.Byte(), random.Byte());
        const Rgba* sources[IMAGES] = {&atlas, &label, &gradient, &clearImage, &tiny, &odd};
        for (int i = 0; i < IMAGES; i++)
            images[i] = FromRgba(sources[i]->bytes.data(), sources[i]->width, sources[i]->height);

        const SDL_Rect everything{0, 0, WIDTH, HEIGHT};
        auto randomClip = [&]() -> SDL_Rect {
            switch (random.Int(0, 5)) {
            case 0:
                return {random.Int(-50, 300), random.Int(-50, 600), random.Int(50, 400), random.Int(50, 500)};
            case 1:
                return {random.Int(0, 500), random.Int(0, 900), 0, random.Int(0, 50)}; // empty
            case 2:
                return {-100, -100, WIDTH + 200, HEIGHT + 200};
            default:
                return everything;
            }
        };
        auto color = [&](bool identity) -> SDL_Color {
            if (identity) return {255, 255, 255, 255};
            const uint8_t alphas[] = {255, 255, 230, 128, 40, 1, 0};
            return {random.Byte(), random.Byte(), random.Byte(), alphas[random.Int(0, 6)]};
        };
        // A rotated, scaled quad centred at (cx, cy) showing [u0, u1] x [v0, v1] of its image.
        auto quad = [&](float cx, float cy, float w, float h, float u0, float v0, float u1, float v1,
                        SDL_Color c0, bool gradientCorners) {
            float rx = random.Float(-1, 1), ry = random.Float(-1, 1);
            float len = std::sqrt(rx * rx + ry * ry);
            float cs = len > 0.01f ? rx / len : 1, sn = len > 0.01f ? ry / len : 0;
            if (random.Int(0, 3) == 0) cs = 1, sn = 0; // axis-aligned
            const float corners[4][4] = {{-w / 2, -h / 2, u0, v0},
                                         {w / 2, -h / 2, u1, v0},
                                         {w / 2, h / 2, u1, v1},
                                         {-w / 2, h / 2, u0, v1}};
            int base = static_cast<int>(vertices.size());
            for (const auto& k : corners) {
                SDL_Color c = gradientCorners ? color(false) : c0;
                vertices.push_back(
                    {{cx + k[0] * cs - k[1] * sn, cy + k[0] * sn + k[1] * cs}, c, {k[2], k[3]}});
            }
            for (int i : {0, 1, 2, 0, 2, 3})
                indices.push_back(base + i);
        };
        auto command = [&](int image, int first, SDL_Rect clip) {
            commands.push_back({image >= 0 ? &images[image] : nullptr, first,
                                static_cast<int>(indices.size()) - first, clip});
        };

        // Plain triangles: opaque and half-transparent, slivers, ones far past the target (see-through),
        // and degenerate ones.
        int first = static_cast<int>(indices.size());
        for (int i = 0; i < 40; i++) {
            SDL_Color c = color(false);
            int base = static_cast<int>(vertices.size());
            const bool huge = i % 8 == 0;
            if (huge) c.a = 90;
            float spread = huge ? 2000.f : 150.f;
            float cx = random.Float(0, WIDTH), cy = random.Float(0, HEIGHT);
            for (int k = 0; k < 3; k++)
                vertices.push_back(
                    {{cx + random.Float(-spread, spread), cy + random.Float(-spread, spread)}, c, {0, 0}});
            if (i % 13 == 0) vertices.back().position = vertices[base].position;
            for (int k = 0; k < 3; k++)
                indices.push_back(base + k);
        }
        command(-1, first, everything);
        // A half-transparent mesh of shared edges, vertices on pixel centres and corners and in
        // between: every pixel under it is blended exactly once.
        first = static_cast<int>(indices.size());
        const int cols = 9, rows = 14;
        int base = static_cast<int>(vertices.size());
        for (int y = 0; y <= rows; y++)
            for (int x = 0; x <= cols; x++) {
                float jitter = (x + y) % 3 == 0 ? 0.5f : (x + y) % 3 == 1 ? 0 : random.Float(-9, 9);
                vertices.push_back(
                    {{70.f + x * 50 + jitter, 160.f + y * 50 + jitter}, {240, 200, 40, 120}, {0, 0}});
            }
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < cols; x++) {
                int a = base + y * (cols + 1) + x, b = a + 1, c = a + cols + 1, d = c + 1;
                for (int i : {a, b, d, a, d, c})
                    indices.push_back(i);
            }
        command(-1, first, {40, 100, 500, 700});
        // One batch of sprites from the atlas: drawn small (smaller copies), at size and large.
        first = static_cast<int>(indices.size());
        for (int i = 0; i < 120; i++) {
            int tile = random.Int(0, 15);
            float size = random.Float(6, 110);
            float u = tile % 4 * 0.25f, v = tile / 4 * 0.25f;
            quad(random.Float(-40, WIDTH + 40), random.Float(-40, HEIGHT + 40), size,
                 size * random.Float(0.5f, 1.5f), u, v, u + 0.25f, v + 0.25f, color(random.Int(0, 4) == 0),
                 false);
        }
        command(ATLAS, first, everything);
        // Labels, each its own batch, some clipped.
        for (int i = 0; i < 14; i++) {
            first = static_cast<int>(indices.size());
            quad(random.Float(0, WIDTH), random.Float(0, HEIGHT), random.Float(60, 300),
                 random.Float(24, 120), 0, 0, 1, 1, color(i % 2 == 0), false);
            command(LABEL, first, randomClip());
        }
        // Gradient colours over a gradient image, and without an image; texture coordinates past
        // the image's edges.
        for (int i = 0; i < 12; i++) {
            first = static_cast<int>(indices.size());
            quad(random.Float(0, WIDTH), random.Float(0, HEIGHT), random.Float(20, 260),
                 random.Float(20, 260), -0.3f, -0.2f, 1.4f, 1.1f, color(false), true);
            command(i % 3 == 0 ? -1 : GRADIENT, first, randomClip());
        }
        // Clear, tiny and odd-sized images, tinted and not.
        const int others[] = {CLEAR_IMAGE, TINY, ODD};
        for (int i = 0; i < 9; i++) {
            first = static_cast<int>(indices.size());
            quad(random.Float(0, WIDTH), random.Float(0, HEIGHT), random.Float(5, 200), random.Float(5, 200),
                 0, 0, 1, 1, color(i % 2 == 0), false);
            command(others[i % 3], first, randomClip());
        }
    }

    // Pixels of the frame drawn with `options`, padding included.
    std::vector<uint32_t> Draw(const FrameOptions& options) const { return Draw(commands, options); }
    std::vector<uint32_t> Draw(const std::vector<DrawCommand>& list, const FrameOptions& options) const {
        std::vector<uint32_t> pixels(static_cast<size_t>(PITCH) * HEIGHT, PADDING);
        Target target{pixels.data(), WIDTH, HEIGHT, PITCH};
        DrawFrame(target, CLEAR, vertices.data(), indices.data(), list, options);
        return pixels;
    }
};

const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// "" when the frames are the same, else where they first differ and how many pixels do.
std::string Difference(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual) {
    size_t count = 0, firstAt = 0;
    for (size_t i = 0; i < expected.size(); i++)
        if (expected[i] != actual[i] && count++ == 0) firstAt = i;
    if (count == 0) return "";
    char text[160];
    std::snprintf(text, sizeof text, "%zu pixels differ, the first at (%zu, %zu): %08X instead of %08X",
                  count, firstAt % Scene::PITCH, firstAt / Scene::PITCH, actual[firstAt], expected[firstAt]);
    return text;
}

// Ink bounds back to their defaults: every texel is sampled.
void ForgetInk(Image& image) {
    image.inkX0 = image.inkY0 = 0;
    image.inkX1 = image.inkY1 = 1 << 30;
    for (Image& level : image.smaller)
        ForgetInk(level);
}

uint64_t Hash(const std::vector<uint32_t>& pixels) {
    uint64_t h = 0xCBF29CE484222325ull; // FNV-1a
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8)
            h = (h ^ ((p >> shift) & 255)) * 0x100000001B3ull;
    return h;
}

} // namespace

TEST(RasterizerTest, BandsThreadsAndTheWideLoopDrawWhatOnePassDraws) {
    const Scene& scene = TheScene();
    const std::vector<uint32_t> reference = scene.Draw({1, false});
    for (int y = 0; y < Scene::HEIGHT; y++)
        for (int x = Scene::WIDTH; x < Scene::PITCH; x++)
            ASSERT_EQ(reference[static_cast<size_t>(y) * Scene::PITCH + x], Scene::PADDING)
                << "row padding " << y;
    if (UsableCores() > 1) {
        ASSERT_GT(ThreadsFor(Scene::WIDTH, Scene::HEIGHT), 1) << "the automatic split is to use the threads";
    }
    const struct {
        const char* name;
        FrameOptions options;
    } cases[] = {
        {"one pass, wide loop", {1, true}},
        {"automatic", {0, true}},
        {"automatic, narrow loop", {0, false}},
        {"2 bands", {2, true}},
        {"7 bands", {7, true}},
        {"64 bands, narrow loop", {64, false}},
        {"a band per row", {Scene::HEIGHT, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Difference(reference, scene.Draw(c.options)), "") << c.name;
}

// The pixels the scene was drawn with before frames were split into bands, pinned: a change to the
// rounding, the fill rule or the sampling shows here even when every way of splitting agrees.
TEST(RasterizerTest, TheSceneKeepsItsPixels) {
    EXPECT_EQ(Hash(TheScene().Draw({1, false})), 0xA670E71F3E7D33FBull);
}

TEST(RasterizerTest, ClearTexelsChangeNothing) {
    const Scene& scene = TheScene();
    const std::vector<uint32_t> reference = scene.Draw({});

    // After every batch, quads of the clear image and of the label's clear top strip (its ink
    // starts at texel row 18), slanted, stretched, tinted or not, opaque or not. At 150 px wide or
    // more the label is sampled at full size, so the strip stays clear.
    std::vector<SDL_Vertex> vertices = scene.vertices;
    std::vector<int> indices = scene.indices;
    std::vector<DrawCommand> commands;
    Random random;
    for (const DrawCommand& c : scene.commands) {
        commands.push_back(c);
        for (int image : {Scene::CLEAR_IMAGE, Scene::LABEL}) {
            const int first = static_cast<int>(indices.size());
            const float v1 = image == Scene::LABEL ? 17.5f / 60 : 1;
            for (int i = 0; i < 3; i++) {
                float cx = random.Float(-50, Scene::WIDTH), cy = random.Float(-50, Scene::HEIGHT);
                float w = random.Float(150, 500), h = random.Float(10, 300), slant = random.Float(-80, 80);
                SDL_Color color{random.Byte(), random.Byte(), random.Byte(),
                                i == 0 ? uint8_t{255} : random.Byte()};
                if (i == 1) color = {255, 255, 255, 255};
                const int base = static_cast<int>(vertices.size());
                vertices.push_back({{cx, cy}, color, {0, 0}});
                vertices.push_back({{cx + w, cy + slant}, color, {1, 0}});
                vertices.push_back({{cx + w - slant, cy + h + slant}, color, {1, v1}});
                vertices.push_back({{cx - slant, cy + h}, color, {0, v1}});
                for (int k : {0, 1, 2, 0, 2, 3})
                    indices.push_back(base + k);
            }
            commands.push_back({&scene.images[image],
                                first,
                                static_cast<int>(indices.size()) - first,
                                {0, 0, Scene::WIDTH, Scene::HEIGHT}});
        }
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(Scene::PITCH) * Scene::HEIGHT, Scene::PADDING);
    Target target{pixels.data(), Scene::WIDTH, Scene::HEIGHT, Scene::PITCH};
    DrawFrame(target, Scene::CLEAR, vertices.data(), indices.data(), commands);
    EXPECT_EQ(Difference(reference, pixels), "") << "clear quads drawn over the scene";

    // Sampling every texel of the label, ink bounds forgotten, draws what leaving out the texels
    // beyond them draws.
    Image label = scene.images[Scene::LABEL];
    ForgetInk(label);
    std::vector<DrawCommand> withoutInk = scene.commands;
    for (DrawCommand& c : withoutInk)
        if (c.image == &scene.images[Scene::LABEL]) c.image = &label;
    EXPECT_EQ(Difference(reference, scene.Draw(withoutInk, {})), "") << "the label sampled whole";
}

TEST(RasterizerTest, InkBoundsHoldEveryTexelThatIsNotClear) {
    const struct {
        const char* name;
        int width, height;
        std::vector<std::pair<int, int>> ink; // texels set
    } cases[] = {
        {"nothing", 40, 24, {}},
        {"one texel", 40, 24, {{17, 9}}},
        {"corners", 64, 32, {{0, 0}, {63, 31}}},
        {"a row", 33, 17, {{3, 16}, {30, 16}}},
        {"a column", 20, 50, {{19, 4}, {19, 40}}},
    };
    for (const auto& c : cases) {
        Rgba rgba(c.width, c.height);
        for (auto [x, y] : c.ink)
            rgba.Set(x, y, 10, 20, 30, 200);
        Image image = FromRgba(rgba.bytes.data(), c.width, c.height);
        std::vector<const Image*> levels{&image};
        for (const Image& level : image.smaller)
            levels.push_back(&level);
        for (const Image* level : levels) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(level->width) + " x " +
                         std::to_string(level->height));
            int x0 = level->width, y0 = level->height, x1 = 0, y1 = 0;
            for (int y = 0; y < level->height; y++)
                for (int x = 0; x < level->width; x++)
                    if (level->texels[static_cast<size_t>(y) * level->width + x] != 0) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y);
                        x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                    }
            if (x1 == 0) {
                EXPECT_TRUE(level->inkX0 >= level->inkX1 || level->inkY0 >= level->inkY1) << "no ink";
                continue;
            }
            EXPECT_EQ(level->inkX0, x0);
            EXPECT_EQ(level->inkY0, y0);
            EXPECT_EQ(level->inkX1, x1);
            EXPECT_EQ(level->inkY1, y1);
        }
    }
}
