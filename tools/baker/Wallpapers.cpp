/*
 * Paints a vertical 9:16 scene from a numeric ID and writes it as three PNG pictures. RecipeFor
 * turns the ID into a scene kind, colours and picture code points; PaintScene then draws that
 * scene back to front through a Painter. Most shapes go straight into a base image, while
 * scattered pictures go into two overlay layers, one for the full form and one for the calm form.
 * PaintWallpaperBands repeats the whole drawing for each band with a freshly seeded generator, so
 * the bands join only if each run draws the same random numbers. BakeWallpaper streams those bands
 * into two PNG writers and a quarter-size accumulator for the blurred form.
 */
#include "Wallpapers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace baker {

namespace {

// A small deterministic generator, so every bake draws the same picture.
struct Rng {
    // Must never be zero: the shifts and xors would leave it at zero for good. The constant added
    // in the constructor keeps seed 0 usable.
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // A xorshift step followed by a multiplication. The top 32 bits of the product are returned,
    // as they are better mixed than the low ones.
    uint32_t Next() {
        s ^= s >> 12, s ^= s << 25, s ^= s >> 27;
        return static_cast<uint32_t>((s * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // Runs from 0 to 1 with both ends possible: the largest 32-bit values round up to 4294967296
    // when converted to float.
    float F() { return Next() / 4294967296.f; }
    float R(float a, float b) { return a + (b - a) * F(); }
};

// Picks the case in PaintScene. Several IDs share a scene and differ in colours and pictures, and
// some scenes share a case and branch inside it.
enum class Scene {
    Meadow,
    Ocean,
    Candy,
    Night,
    Sakura,
    Sunset,
    Bokeh,
    Rainbow,
    FruitGrid,
    Autumn,
    Waves,
    Balloons,
    Lavender,
    Hearts,
    Snow,
    Confetti
};

// Filled by position in RecipeFor, so the order of the fields matters. What a, b and c colour
// depends on the scene: in Ocean a and b shade the sea bed and c the bubbles, in Snow c is the
// trees, and in Night the red of c also decides between moon and northern lights.
struct Recipe {
    Scene scene;
    Col top, bottom;            // sky or background
    Col a, b, c;                // scene colours
    std::vector<char32_t> pics; // scattered pictures
};

Recipe RecipeFor(int id) {
    auto H = [](uint32_t v) { return Hex(v); };
    switch (id) {
    case 1001:
        return {Scene::Meadow,
                H(0x8FD3F7),
                H(0xFFF3D6),
                H(0xA8DE8C),
                H(0x7CC86E),
                H(0x5DB45A),
                {0x1F33C, 0x1F338, 0x1F337}};
    case 1002:
        return {Scene::Ocean,
                H(0x7FDBEA),
                H(0x2E86C8),
                H(0xF6E3B4),
                H(0xE8CF98),
                H(0xFFFFFF),
                {0x1F420, 0x1F41A, 0x1F42C}};
    case 1003:
        return {Scene::Candy,
                H(0xFFD6E4),
                H(0xFFEFD9),
                H(0xFFC2D6),
                H(0xFFFFFF),
                H(0xFFE3A3),
                {0x1F36C, 0x1F36D, 0x1F9C1, 0x1F369}};
    case 1004:
        return {Scene::Night, H(0x1E2A5A), H(0x6C5BA8), H(0x2F3F78), H(0x3E4E8C), H(0xFFF1A0), {}};
    case 1005:
        return {Scene::Sakura, H(0xFFE4EC), H(0xFFF8F0), H(0xFFB7CB), H(0xF58FAF), H(0x8A5A44), {0x1F338}};
    case 1006:
        return {Scene::Sunset, H(0xFF9A76), H(0xFFE0A3), H(0xC97BA8), H(0x9C5D9A), H(0x6E4A8A), {}};
    case 1007:
        return {Scene::Bokeh, H(0x6BA8F0), H(0xB9A6F2), H(0xFFFFFF), H(0xBFE3FF), H(0xF3D4FF), {}};
    case 1008:
        return {Scene::Rainbow, H(0xA8E0FF), H(0xF1FAFF), H(0xFFFFFF), H(0xA8DE8C), H(0x86CC78), {}};
    case 1009:
        return {Scene::FruitGrid,
                H(0xFFF3D6),
                H(0xFFE2B8),
                H(0xFFFFFF),
                H(0xF7D9A8),
                H(0xFFFFFF),
                {0x1F34E, 0x1F34B, 0x1F347, 0x1F349, 0x1F351}};
    case 1010:
        return {Scene::Autumn, H(0xFFD58A), H(0xFFF1D6),       H(0xE8A15A),
                H(0xD17F3E),   H(0xB5652E), {0x1F341, 0x1F342}};
    case 1011:
        return {Scene::Waves, H(0xC9F2E3), H(0x7FD6C2), H(0xFFFFFF), H(0xA6E8D5), H(0x5CC0A8), {}};
    case 1012:
        return {Scene::Balloons, H(0x9AD8FF), H(0xFFF0DA), H(0xFFFFFF), H(0xA8DE8C), H(0x7CC86E), {0x1F388}};
    case 1013:
        return {Scene::Lavender, H(0xC8B6F2), H(0xFFE9D6), H(0xA98BE0), H(0x8C6BD0), H(0x7CC86E), {}};
    case 1014:
        return {Scene::Hearts, H(0xFFC9D6), H(0xFFE9EE), H(0xFF8FAB), H(0xFFFFFF), H(0xFFB3C6), {}};
    case 1015:
        return {Scene::Meadow, H(0xBFE8FF), H(0xFFF8DC),       H(0xF3DD6A),
                H(0xB9D96A),   H(0x8CC25A), {0x1F33B, 0x1F33C}};
    case 1016:
        return {Scene::Ocean,
                H(0x3AA6D8),
                H(0x12345E),
                H(0x2D5C7A),
                H(0x23485F),
                H(0xBFE3FF),
                {0x1F420, 0x1F433, 0x1F41A}};
    case 1017:
        return {Scene::Bokeh, H(0xFFB88A), H(0xFFE6A8), H(0xFFFFFF), H(0xFFF1C2), H(0xFFCFB0), {}};
    case 1018:
        return {Scene::FruitGrid,
                H(0xE6F4FF),
                H(0xD4E8FF),
                H(0xFFFFFF),
                H(0xC4DDF7),
                H(0xFFFFFF),
                {0x1F9C1, 0x1F36D, 0x1F366, 0x1F36A, 0x1F369}};
    case 1019:
        return {Scene::Waves, H(0xFFE2CC), H(0xFFB899), H(0xFFFFFF), H(0xFFD1B8), H(0xF79A7A), {}};
    case 1020:
        return {Scene::Night, H(0x0F2A3F), H(0x2E6F78), H(0x1E4A52), H(0x275C62), H(0x9CF2C8), {}};
    case 1021:
        return {Scene::Sakura, H(0xDDF0FF), H(0xFFF6FA),       H(0xFFC7D8),
                H(0xF7A1BE),   H(0x7A5A4A), {0x1F338, 0x1F33A}};
    case 1022:
        return {Scene::Sunset, H(0xB59BEB), H(0xFFD1C2), H(0x8E78C9), H(0x6E5AAE), H(0x52428C), {}};
    case 1023:
        return {Scene::Rainbow, H(0xFFE1F0), H(0xFFF8E6), H(0xFFFFFF), H(0xF8C9E0), H(0xE9A6C8), {}};
    case 1024:
        return {Scene::Snow, H(0xBFE3FF), H(0xF4FAFF),      H(0xFFFFFF),
                H(0xE3F0FA), H(0x5CB06A), {0x26C4, 0x1F381}};
    case 1025:
        return {Scene::Snow,
                H(0x1E2F5E),
                H(0x5A6FB0),
                H(0xEAF3FF),
                H(0xCFDDF2),
                H(0x3F9A55),
                {0x1F381, 0x1F384, 0x1F31F}};
    case 1026:
        return {Scene::Lavender, H(0xFFD9B0), H(0xFFF3E0), H(0xF0B86A), H(0xD99A4E), H(0xA0C26A), {}};
    case 1027:
        return {Scene::Confetti, H(0xFFF6E4), H(0xFFE8C7), H(0x5CC85A), H(0x4AA3F0), H(0xFFA629), {}};
    default: {
        // The double remainder keeps negative IDs in range: -1 gives 26 and so recipe 1027, while
        // 1028 gives 2 and so 1003. Each result from 1001 to 1027 has its own case, so the
        // recursion goes one level deep. The generator is still seeded with the original ID, so
        // random placement differs from that of the borrowed recipe. Adding a recipe means
        // changing 27 here too.
        Recipe r = RecipeFor(1001 + (id % 27 + 27) % 27);
        return r;
    }
    }
}

// Draws a scene into a band of the picture: every band runs the whole drawing (with the same
// random numbers), and the images keep to their rows.
struct Painter {
    // The base image, shared by the full and the calm form. Both layers are drawn over it later,
    // so a scattered picture ends up above anything painted here, even what is painted after it.
    Image& img;
    const Glyphs& glyphs;
    float k; // pixels per reference unit (the reference is 1080 x 1920)
    // Scattered pictures go into these instead: `layer` for the full picture, `calmLayer` for the
    // calm form, which fades each picture as a whole by where its centre lies, so none is cut.
    Image& layer;
    Image& calmLayer;
    // Advances with each random choice, so adding, removing or reordering a draw changes
    // everything random that follows in the scene. The number of draws must never depend on which
    // band is being painted.
    Rng rng;
    float W, H; // the whole picture's size in pixels

    // Converts reference units to pixels. It serves for rows and sizes as well as columns, since
    // one factor scales both directions.
    float X(float v) const { return v * k; }

    void Background(Col top, Col bottom) {
        // The gradient spans the whole picture's height rather than the band's, so its colours run
        // on from one band to the next.
        img.Fill(RoundRect(0, 0, W, H, 0), VerticalStops(0, H, {{0, top}, {1, bottom}}));
    }
    // A rolling hill: the ground below a sum of two waves.
    Shape HillShape(float base, float amp, float freq, float phase) const {
        // Local copies let the lambdas below hold plain values instead of this Painter, so the
        // returned Shape does not depend on its lifetime.
        float Hh = H, kk = k;
        auto yAt = [=](float x) {
            // The wave is computed in reference units and scaled afterwards, so a hill has the
            // same outline at any picture size.
            float u = x / kk;
            return kk * (base + amp * std::sin(u * freq + phase) +
                         amp * 0.45f * std::sin(u * freq * 2.3f + phase * 1.7f));
        };
        // The distance is negative below the edge, which is the inside. Dividing the vertical
        // distance by the length of the slope vector approximates the true distance, so edges stay
        // equally soft on steep parts. The two waves together reach at most 1.45 times amp, so the
        // upper bound at 1.6 times amp leaves a margin: base 1380 with amp 70 peaks no higher than
        // row 1278.5 and the bound is 1268.
        return Shape{[=](float x, float y) {
                         float y0 = yAt(x), slope = (yAt(x + 1) - yAt(x - 1)) / 2;
                         return (y0 - y) / std::sqrt(1 + slope * slope);
                     },
                     0, X(base - amp * 1.6f), W, Hh};
    }
    void Hill(float base, float amp, float freq, float phase, Paint paint) {
        img.Fill(HillShape(base, amp, freq, phase), paint);
    }
    // A thin light line along a hill's top edge.
    void Crest(float base, float amp, float freq, float phase, Col c, float opacity) {
        Shape s = HillShape(base, amp, freq, phase);
        // Ends the bounds just below the wave instead of at the picture's foot. With base 520 and
        // amp 22 only rows 484.8 to 555.2 remain, and the rectangle below cuts the outline to the
        // same strip, dropping the lines along the frame.
        s.y1 = X(base + amp * 1.6f);
        img.Fill(Intersect(Outline(s, X(6)), RoundRect(0, X(base - amp * 1.6f), W, X(amp * 3.2f), 0)), c,
                 opacity);
    }
    void Cloud(float cx, float cy, float s, float opacity = 1.f) {
        Shape c = Union(Circle(X(cx - s * 0.35f), X(cy + s * 0.05f), X(s * 0.3f)),
                        Circle(X(cx + s * 0.05f), X(cy - s * 0.12f), X(s * 0.38f)));
        // The puffs and the flat bar are joined into one shape before filling. Filled one by one
        // at partial opacity, their overlaps would show as denser patches.
        c = Union(c, Circle(X(cx + s * 0.42f), X(cy + s * 0.08f), X(s * 0.26f)));
        c = Union(c, RoundRect(X(cx - s * 0.62f), X(cy), X(s * 1.3f), X(s * 0.34f), X(s * 0.17f)));
        // The cloud's opacity is multiplied into the shadow colour, so a fainter cloud casts a
        // fainter shadow.
        img.Shadow(c, 0, X(8), X(10), Col{0.3f, 0.45f, 0.6f, 0.12f * opacity});
        // The gradient begins at the top of the middle puff (0.12 + 0.38 = 0.5 of s above cy) and
        // ends at the foot of the bar, 0.34 of s below it.
        img.Fill(c, Vertical(X(cy - s * 0.5f), Col{1, 1, 1, 1}, X(cy + s * 0.34f), Col{0.93f, 0.96f, 1, 1}),
                 opacity);
    }
    void Sun(float cx, float cy, float r, Col c) {
        // The glow comes first so that the disc covers its inner part. The disc's light centre is
        // moved up and left by 0.3 of the radius, which makes it look round.
        img.Glow(Circle(X(cx), X(cy), X(r)), X(r * 0.6f), WithAlpha(Tint(c, 0.3f), 0.55f));
        img.Fill(Circle(X(cx), X(cy), X(r)),
                 Radial({X(cx - r * 0.3f), X(cy - r * 0.3f)}, X(r * 1.3f), Tint(c, 0.5f), c));
    }
    // How much of a scattered picture centred at reference row cy the calm form keeps: none over
    // the board's area, fading in over 100 units above and below it; a picture that would be a
    // faint ghost is left out.
    static float Keep(float cy) {
        if (cy <= 380 || cy >= 1610) return 1.f;
        // At row 430 the value is 0.5 and the picture is drawn at half strength; at 450 it is 0.3,
        // below the 0.4 limit, and the picture is dropped. In effect nothing centred between rows
        // 440 and 1550 survives.
        float keep = cy < 480 ? (480 - cy) / 100 : cy > 1510 ? (cy - 1510) / 100 : 0.f;
        return keep < 0.4f ? 0.f : keep;
    }
    // Draws a scattered piece (centred at reference row cy) into both layers.
    void Scattered(float cy, float opacity, const std::function<void(Image&, float)>& draw) {
        // The callback runs once or twice depending on cy, so it must draw no random numbers: the
        // two layers would differ and the later sequence would shift.
        draw(layer, opacity);
        if (float keep = Keep(cy); keep > 0) draw(calmLayer, opacity * keep);
    }
    void Picture(char32_t cp, float cx, float cy, float size, float deg, float opacity = 1.f) {
        const Image& g = glyphs.Get(cp);
        // A glyph without width draws nothing. The callers have already taken their random numbers
        // by then, so the rest of the scene stays where it was.
        if (g.w == 0) return;
        // The longer side of the glyph becomes `size` reference units and its proportions are
        // kept.
        float scale = X(size) / std::max(g.w, g.h);
        Scattered(cy, opacity, [&](Image& to, float o) { to.DrawRotated(g, X(cx), X(cy), scale, deg, o); });
    }
    // `count` pictures between rows y0 and y1, whole inside the frame and evenly strewn: each goes
    // to the best of a few random spots, the one farthest from those already taken, so none
    // overlap and none clump.
    void Scatter(const std::vector<char32_t>& pics, int count, float y0, float y1, float s0, float s1,
                 float opacity) {
        if (pics.empty()) return;
        // A candidate's centre and size in reference units. For spacing, a picture counts as a
        // circle of diameter s.
        struct Spot {
            float x, y, s;
        };
        std::vector<Spot> placed;
        for (int i = 0; i < count; i++) {
            // Size, angle and picture are drawn before a spot is sought, so a picture that finds
            // no room still uses up its numbers.
            float s = rng.R(s0, s1), a = rng.R(-25, 25);
            char32_t cp = pics[rng.Next() % pics.size()];
            Spot best{0, 0, s};
            float bestGap = -1e9f;
            for (int attempt = 0; attempt < 16; attempt++) {
                // The braces fix the order of the draws, x before y. The x range keeps the
                // unrotated picture at least 12 units from the side edges: size 70 gives centres
                // from 47 to 1033. y0 and y1 limit only the centre, so the caller has to leave
                // room for half a picture above and below.
                Spot c{rng.R(s / 2 + 12, 1068 - s / 2), rng.R(y0, y1), s};
                // With nothing placed yet the gap stays at this huge value, so the first attempt
                // wins. Otherwise it becomes the clearance to the nearest neighbour: sizes 70 and
                // 90 with centres 100 apart leave 100 - 80 = 20.
                float gap = 1e9f;
                for (const Spot& o : placed)
                    gap = std::min(gap, std::hypot(o.x - c.x, o.y - c.y) - (o.s + c.s) * 0.5f);
                if (gap > bestGap) best = c, bestGap = gap;
            }
            // Even the best spot overlaps a neighbour, so this picture is skipped and `count` is
            // an upper limit rather than a promise.
            if (bestGap < 0) continue; // no room left without touching another
            placed.push_back(best);
            Picture(cp, best.x, best.y, s, a, opacity);
        }
    }
    // A snow scene's pictures set as a group rather than strewn: what stands on the snow (a tree, a
    // snowman) large on the ground with a soft shadow, gifts at its foot beside it, a star up in the
    // sky with a glow.
    void SnowGroup(const std::vector<char32_t>& pics) {
        std::vector<char32_t> standing, gifts;
        for (char32_t cp : pics) {
            if (cp == 0x1F31F || cp == 0x2B50) {
                // The glow goes into the base image, so it lies under the star. Row 250 is above
                // the cleared area, so the calm form keeps the star at full strength.
                img.Glow(Circle(X(840), X(250), X(38)), X(60), Col{1, 0.92f, 0.6f, 0.45f});
                Picture(cp, 840, 250, 120, 0);
            } else if (cp == 0x1F381) {
                gifts.push_back(cp);
            } else {
                standing.push_back(cp);
            }
        }
        // Ground spots: centre x, the row the picture stands on, its size.
        const V2 spots[] = {{270, 1830}, {830, 1790}};
        const float sizes[] = {250, 170};
        int gift = 0;
        // Takes the next gift in turn, starting over when the kinds run out, so one kind can fill
        // each place. The centre sits 0.45 of the size above the ground row, which lets a square
        // picture sink in slightly instead of hovering.
        auto Gift = [&](float x, float ground, float size) {
            if (gifts.empty()) return;
            Picture(gifts[gift++ % gifts.size()], x, ground - size * 0.45f, size, 0);
        };
        // One kind that stands is shown twice, a large one and a smaller one further back.
        if (standing.size() == 1) standing.push_back(standing[0]);
        // There are only two ground spots, so a third standing picture and those after it are not
        // drawn.
        for (size_t i = 0; i < standing.size() && i < 2; i++) {
            float x = spots[i].x, ground = spots[i].y, s = sizes[i];
            img.Fill(Ellipse(X(x), X(ground - 6), X(s * 0.42f), X(14)), Col{0.35f, 0.45f, 0.65f, 1}, 0.18f);
            Picture(standing[i], x, ground - s * 0.48f, s, 0);
            // Placed after the standing picture so the gift lies in front, with its ground row a
            // little lower to look nearer. For the large one at x 270 and size 250 this gives a
            // gift of size 100 at x 425.
            Gift(x + s * 0.62f, ground + 8, s * 0.4f);
            if (i == 0) Gift(x - s * 0.6f, ground + 14, s * 0.34f);
        }
        // With nothing standing on the snow, the gifts form a row of three across the middle.
        if (standing.empty())
            for (float x : {300.f, 540.f, 780.f})
                Gift(x, 1840, 110);
    }
    void Stars(int count, float y0, float y1, Col c) {
        for (int i = 0; i < count; i++) {
            // Separate declarators are evaluated from left to right, so the order of these draws
            // is fixed. The same holds for the similar lines in PaintScene.
            float x = rng.R(0, 1080), y = rng.R(y0, y1), s = rng.R(2, 5);
            // About 18 in 100 become four-pointed sparkles and the others dots. Both branches take
            // one more number for the opacity, so the choice does not shift the stars that follow.
            if (rng.F() < 0.18f)
                img.Fill(Star(X(x), X(y), X(s * 3.5f), X(s * 0.8f), 4, -90), c, rng.R(0.6f, 1));
            else
                img.Fill(Circle(X(x), X(y), X(s * 0.8f)), c, rng.R(0.4f, 0.9f));
        }
    }
};

// Within a case the order of the calls is the depth order for everything drawn into the base
// image. Positions are in reference units: Painter's helpers scale them themselves, while direct
// calls on p.img need p.X around each value.
void PaintScene(Painter& p, const Recipe& r) {
    float W = p.W;
    switch (r.scene) {
    case Scene::Meadow:
    case Scene::Autumn: {
        p.Background(r.top, r.bottom);
        p.Sun(820, 300, 110, r.scene == Scene::Autumn ? Hex(0xFFB347) : Hex(0xFFE27A));
        p.Cloud(260, 260, 260);
        p.Cloud(700, 520, 200, 0.9f);
        p.Cloud(180, 700, 150, 0.7f);
        // Three hills from far to near, each starting lower than the one before so that a strip of
        // the earlier one stays visible.
        p.Hill(1380, 70, 0.004f, 1.0f, Vertical(p.X(1300), Tint(r.a, 0.3f), p.X(1920), r.a));
        p.Hill(1520, 60, 0.005f, 2.4f, Vertical(p.X(1450), Tint(r.b, 0.2f), p.X(1920), r.b));
        p.Hill(1690, 50, 0.006f, 4.1f, Vertical(p.X(1620), Tint(r.c, 0.15f), p.X(1920), r.c));
        // Autumn leaves are strewn over the full height, so the calm form loses those in the
        // middle. Meadow flowers keep to rows 1580 and below, on the ground, where the calm form
        // keeps at least 0.7 of their strength.
        if (r.scene == Scene::Autumn)
            p.Scatter(r.pics, 22, 80, 1880, 50, 90, 0.85f);
        else
            p.Scatter(r.pics, 26, 1580, 1890, 46, 74, 1.f);
        break;
    }
    case Scene::Ocean: {
        p.Background(r.top, r.bottom);
        // Seven light rays that lean right and widen from 60 to 120 units on the way down. Their
        // alpha falls to zero at row 1300, so their lower edge does not show.
        for (int i = 0; i < 7; i++) {
            float x = 120 + i * 150.f;
            Shape ray = Polygon(
                {{p.X(x - 30), 0}, {p.X(x + 30), 0}, {p.X(x + 160), p.X(1300)}, {p.X(x + 40), p.X(1300)}});
            p.img.Fill(ray, Vertical(0, Col{1, 1, 1, 0.16f}, p.X(1300), Col{1, 1, 1, 0}));
        }
        for (int i = 0; i < 40; i++) {
            float x = p.rng.R(0, 1080), y = p.rng.R(100, 1700), s = p.rng.R(8, 30);
            p.img.Fill(Outline(Circle(p.X(x), p.X(y), p.X(s)), p.X(3)), r.c, 0.35f);
            p.img.Fill(Circle(p.X(x - s * 0.35f), p.X(y - s * 0.35f), p.X(s * 0.2f)), r.c, 0.35f);
        }
        // Painted after the bubbles, which can reach down to row 1730, so the low ones pass behind
        // the sea bed.
        p.Hill(1760, 40, 0.005f, 0.5f, Vertical(p.X(1700), r.a, p.X(1920), r.b));
        p.Scatter(r.pics, 9, 150, 1850, 70, 110, 0.9f);
        break;
    }
    case Scene::Candy:
    case Scene::Hearts:
    case Scene::FruitGrid:
    case Scene::Confetti: {
        p.Background(r.top, r.bottom);
        if (r.scene == Scene::Candy) {
            // The stripes shift 900 units to the right from top to bottom, so they must start well
            // left of the frame: the one starting at -840 arrives at 60 at the foot.
            for (int i = -8; i < 16; i++) {
                float x = i * 140.f;
                Shape band = Polygon({{p.X(x), 0},
                                      {p.X(x + 60), 0},
                                      {p.X(x + 60 + 900), p.X(1920)},
                                      {p.X(x + 900), p.X(1920)}});
                p.img.Fill(band, r.b, 0.28f);
            }
            p.Scatter(r.pics, 24, 60, 1880, 70, 110, 0.95f);
        } else if (r.scene == Scene::Hearts) {
            for (int i = 0; i < 40; i++) {
                // The hearts are part of the base image rather than scattered pictures, so the
                // calm form keeps them too.
                float x = p.rng.R(0, 1080), y = p.rng.R(0, 1920), s = p.rng.R(40, 120);
                Col c = p.rng.F() < 0.5f ? r.a : r.b;
                p.img.Fill(Rotate(Heart(p.X(x), p.X(y), p.X(s)), p.X(x), p.X(y), p.rng.R(-25, 25)), c,
                           p.rng.R(0.25f, 0.55f));
            }
        } else if (r.scene == Scene::FruitGrid) {
            // Plates in offset rows, each with its picture: the plates belong to the pictures, so the
            // calm form leaves both out together. Odd rows have one plate fewer and the rows span
            // the height evenly, which keeps every plate whole inside the frame.
            for (int row = 0; row < 11; row++)
                for (int col = 0; col < 6 - row % 2; col++) {
                    // Even rows have centres from 90 to 990 and odd ones from 180 to 900. With a
                    // radius of 62 the plates stay between 28 and 1052 across, and between 23 and
                    // 1897 down.
                    float x = 90 + col * 180.f + (row % 2) * 90.f, y = 85 + row * 175.f;
                    // The plate is drawn with the same row as its picture, so Keep treats both
                    // alike, and it comes first so that it lies underneath. Row 2 at y 435 keeps
                    // 0.45 of its strength, rows 3 to 8 vanish from the calm form, and the others
                    // stay whole.
                    p.Scattered(y, 0.55f, [&](Image& to, float o) {
                        to.Fill(Circle(p.X(x), p.X(y), p.X(62)), r.a, o);
                    });
                    if (!r.pics.empty())
                        p.Picture(r.pics[(row * 6 + col + row) % r.pics.size()], x, y, 82,
                                  (row + col) % 2 ? 10 : -10, 0.9f);
                }
        } else {
            Col cs[4] = {r.a, r.b, r.c, Hex(0xFF8FAB)};
            for (int i = 0; i < 140; i++) {
                // The angle is drawn for round pieces as well, though only the pills use it, so
                // each piece takes the same count of numbers.
                float x = p.rng.R(0, 1080), y = p.rng.R(0, 1920), s = p.rng.R(10, 22), a = p.rng.R(0, 180);
                Col c = cs[p.rng.Next() % 4];
                Shape sh = p.rng.F() < 0.5f ? Circle(p.X(x), p.X(y), p.X(s * 0.6f))
                                            : Rotate(RoundRect(p.X(x - s), p.X(y - s * 0.35f), p.X(s * 2),
                                                               p.X(s * 0.7f), p.X(s * 0.35f)),
                                                     p.X(x), p.X(y), a);
                p.img.Fill(sh, c, 0.55f);
            }
        }
        break;
    }
    case Scene::Night: {
        p.Background(r.top, r.bottom);
        p.Stars(160, 0, 1500, Hex(0xFFFFFF));
        // The recipe's c decides: 0xFFF1A0 (ID 1004) has full red and gives the moon, 0x9CF2C8 (ID
        // 1020) has too little and gives the lights. Changing that colour can therefore change the
        // whole scene.
        if (r.c.r > 0.9f) {
            // A crescent moon.
            Shape moon = Subtract(Circle(p.X(780), p.X(320), p.X(100)), Circle(p.X(830), p.X(285), p.X(90)));
            p.img.Glow(moon, p.X(40), Col{1, 0.95f, 0.7f, 0.5f});
            p.img.Fill(moon, r.c);
        } else {
            // Northern lights.
            for (int i = 0; i < 3; i++) {
                float base = 420 + i * 120.f;
                // A ribbon brightest along its middle line, fading out smoothly towards its edges.
                auto middle = [=, &p](float x) {
                    return p.X(base + 80 * std::sin(x / p.k * 0.006f + i * 1.3f));
                };
                // Half the ribbon's thickness, between 20 and 60 units. It never reaches zero,
                // which the division in the paint below relies on.
                auto half = [=, &p](float x) { return p.X(40 + 20 * std::sin(x / p.k * 0.011f + i)); };
                // Measured straight up and down rather than across the ribbon. The lowest ribbon
                // reaches row 660 + 80 + 60 = 800 at most, so the bound at 1000 cuts nothing off.
                Shape band{[=](float x, float y) { return std::fabs(y - middle(x)) - half(x); }, 0, 0, W,
                           p.X(1000)};
                Col glow = r.c;
                p.img.Fill(band, [=](float x, float y) {
                    // t is 0 on the middle line and 1 at the edge. Halfway out f is 0.75, so the
                    // alpha is 0.26 * 0.5625, about 0.15; at the edge it is zero and no outline
                    // shows.
                    float t = std::min(1.f, std::fabs(y - middle(x)) / half(x)), f = 1 - t * t;
                    return WithAlpha(glow, 0.26f * f * f);
                });
            }
        }
        p.Hill(1500, 60, 0.004f, 0.7f, Solid(r.a));
        p.Hill(1680, 50, 0.006f, 2.2f, Solid(r.b));
        break;
    }
    case Scene::Sakura: {
        p.Background(r.top, r.bottom);
        // A branch across the top corner with blossoms.
        std::vector<V2> branch{{-20, 260}, {200, 230}, {420, 300}, {600, 250}, {760, 320}};
        // Scales the points in place, because Polyline is given pixels. The blossom spots further
        // down stay in reference units, since Picture scales them itself.
        for (auto& v : branch)
            v = {p.X(v.x), p.X(v.y)};
        p.img.Fill(Polyline(branch, p.X(14)), r.c);
        p.img.Fill(Polyline({{p.X(200), p.X(230)}, {p.X(300), p.X(120)}, {p.X(360), p.X(90)}}, p.X(9)), r.c);
        p.img.Fill(Polyline({{p.X(600), p.X(250)}, {p.X(680), p.X(160)}}, p.X(8)), r.c);
        V2 at[] = {{120, 235}, {300, 120}, {360, 80},  {430, 295}, {520, 270},
                   {680, 160}, {760, 320}, {230, 250}, {610, 240}};
        // Only the first picture is used, so a Sakura recipe needs at least one. The blossoms are
        // centred above row 380, so the calm form keeps them whole, and being in a layer they lie
        // over the petals painted below.
        for (auto& v : at)
            p.Picture(r.pics[0], v.x, v.y, 96, p.rng.R(-30, 30));
        for (int i = 0; i < 60; i++) {
            float x = p.rng.R(0, 1080), y = p.rng.R(300, 1900), s = p.rng.R(14, 26);
            // Two circles moved apart by 0.8 of their radius overlap in a pointed lens, 1.2 s wide
            // and about 1.8 s tall, which is then turned about its own centre.
            Shape petal = Rotate(Intersect(Circle(p.X(x - s * 0.4f), p.X(y), p.X(s)),
                                           Circle(p.X(x + s * 0.4f), p.X(y), p.X(s))),
                                 p.X(x), p.X(y), p.rng.R(0, 180));
            p.img.Fill(petal, p.rng.F() < 0.5f ? r.a : r.b, p.rng.R(0.5f, 0.9f));
        }
        p.Hill(1740, 40, 0.005f, 1.5f, Vertical(p.X(1700), Tint(r.a, 0.4f), p.X(1920), r.a));
        break;
    }
    case Scene::Sunset:
    case Scene::Lavender: {
        p.Background(r.top, r.bottom);
        if (r.scene == Scene::Sunset) {
            // The sun's disc reaches down to row 1370, so the first hill, painted later, hides its
            // foot and the sun appears to be setting.
            p.Sun(540, 1180, 190, Hex(0xFFF0B0));
            p.Cloud(240, 420, 220, 0.55f);
            p.Cloud(820, 640, 180, 0.45f);
            p.Hill(1300, 60, 0.004f, 2.0f, Solid(r.a));
            p.Hill(1480, 60, 0.005f, 0.4f, Solid(r.b));
            p.Hill(1680, 50, 0.0065f, 3.3f, Solid(r.c));
        } else {
            p.Sun(260, 360, 90, Hex(0xFFF2C2));
            p.Cloud(760, 330, 220, 0.8f);
            p.Hill(1250, 40, 0.004f, 1.3f, Solid(Tint(r.c, 0.3f)));
            for (int i = 0; i < 8; i++) {
                float base = 1330 + i * 75.f;
                // Colours run from a in the farthest row to b in the nearest, darkened on odd rows
                // and lightened on even ones so that neighbouring rows stand apart.
                Col c = i % 2 ? Shade(Mix(r.a, r.b, i / 7.f), 0.88f) : Tint(Mix(r.a, r.b, i / 7.f), 0.1f);
                p.Hill(base, 18 + i * 3.f, 0.01f, i * 0.9f, Solid(c));
                // The flowers of a row are painted before the next hill, which then covers
                // whatever hangs down into it. 24 steps of 47 units span the width, with a little
                // random shift.
                for (int j = 0; j < 24; j++) {
                    float x = j * 47.f + p.rng.R(-8, 8), y = base + p.rng.R(-6, 10);
                    p.img.Fill(Ellipse(p.X(x), p.X(y), p.X(7), p.X(15)), Tint(c, 0.45f), 0.9f);
                }
            }
        }
        break;
    }
    case Scene::Bokeh: {
        p.Background(r.top, r.bottom);
        for (int i = 0; i < 34; i++) {
            // Centres may lie up to 60 units outside the frame, so that some discs are cut by its
            // edges.
            float x = p.rng.R(-60, 1140), y = p.rng.R(-60, 1980), s = p.rng.R(40, 190);
            // The second draw splits the remaining 0.67 in half, so each colour gets about a
            // third.
            Col c = p.rng.F() < 0.33f ? r.a : p.rng.F() < 0.5f ? r.b : r.c;
            Shape d = Circle(p.X(x), p.X(y), p.X(s));
            // More transparent in the middle than at the rim, like an out-of-focus light.
            p.img.Fill(d, Radial({p.X(x), p.X(y)}, p.X(s), WithAlpha(c, 0.1f), WithAlpha(c, 0.3f)));
            p.img.Fill(Outline(d, p.X(3)), c, 0.25f);
        }
        break;
    }
    case Scene::Rainbow: {
        p.Background(r.top, r.bottom);
        Col bands[6] = {Hex(0xFF8C8C), Hex(0xFFB870), Hex(0xFFE27A),
                        Hex(0x9EDB8A), Hex(0x86C6F5), Hex(0xB79CF0)};
        // The radius shrinks by the stroke width of 42 each time, so the bands touch without gaps
        // or overlaps, from 620 down to 410.
        for (int i = 0; i < 6; i++)
            p.img.Fill(Arc(p.X(540), p.X(1250), p.X(620 - i * 42.f), 180, 360, p.X(42)), bands[i], 0.75f);
        // The two large clouds come after the arcs and reach below row 1250, where the arcs end,
        // so they hide the feet of the rainbow.
        p.Cloud(150, 1180, 300);
        p.Cloud(930, 1190, 300);
        p.Cloud(760, 330, 160, 0.8f);
        p.Hill(1560, 50, 0.005f, 1.0f, Vertical(p.X(1500), Tint(r.b, 0.3f), p.X(1920), r.b));
        p.Hill(1720, 40, 0.006f, 3.0f, Vertical(p.X(1650), Tint(r.c, 0.2f), p.X(1920), r.c));
        break;
    }
    case Scene::Waves: {
        p.Background(r.top, r.bottom);
        p.Sun(780, 250, 120, Tint(r.c, 0.6f));
        for (int i = 0; i < 11; i++) {
            float base = 520 + i * 130.f;
            Col c = Mix(r.b, r.c, i / 10.f);
            // Each wave is translucent and runs to the foot of the picture, so the layers build up
            // and the colour deepens downwards. The crest must get the same base, amp, freq and
            // phase, or the line would leave the wave's edge.
            p.Hill(base, 22, 0.009f, i * 1.7f, Solid(WithAlpha(c, 0.55f)));
            p.Crest(base, 22, 0.009f, i * 1.7f, r.a, 0.55f);
        }
        for (int i = 0; i < 40; i++) {
            float x = p.rng.R(0, 1080), y = p.rng.R(560, 1900);
            p.img.Fill(Star(p.X(x), p.X(y), p.X(10), p.X(2.5f), 4, -90), r.a, p.rng.R(0.4f, 0.8f));
        }
        break;
    }
    case Scene::Balloons: {
        p.Background(r.top, r.bottom);
        p.Cloud(230, 300, 240);
        p.Cloud(850, 640, 200, 0.9f);
        p.Cloud(300, 1000, 160, 0.7f);
        Col cs[5] = {Hex(0xF25C5C), Hex(0xFFA629), Hex(0x4AA3F0), Hex(0x5CC85A), Hex(0xFF8FAB)};
        V2 at[] = {{180, 520}, {860, 260}, {640, 1500}, {960, 1200}, {110, 1380}};
        for (int i = 0; i < 5; i++) {
            // The sizes repeat every three balloons: 70, 88, 106, 70, 88.
            float x = at[i].x, y = at[i].y, s = 70 + (i % 3) * 18.f;
            // The string starts at 1.15 s, just inside the balloon's lower end at 1.2 s, and is
            // painted first so that the balloon covers the joint.
            p.img.Fill(Polyline({{p.X(x), p.X(y + s * 1.15f)},
                                 {p.X(x + 10), p.X(y + s * 1.8f)},
                                 {p.X(x - 6), p.X(y + s * 2.5f)}},
                                p.X(2)),
                       Hex(0x8A7A6A));
            Shape b = Ellipse(p.X(x), p.X(y), p.X(s), p.X(s * 1.2f));
            p.img.Fill(
                b, Radial({p.X(x - s * 0.35f), p.X(y - s * 0.4f)}, p.X(s * 1.6f), Tint(cs[i], 0.45f), cs[i]));
            p.img.Fill(Ellipse(p.X(x - s * 0.35f), p.X(y - s * 0.45f), p.X(s * 0.18f), p.X(s * 0.3f)),
                       Col{1, 1, 1, 1}, 0.5f);
        }
        p.Hill(1700, 45, 0.005f, 2.0f, Vertical(p.X(1650), Tint(r.b, 0.3f), p.X(1920), r.c));
        break;
    }
    case Scene::Snow: {
        p.Background(r.top, r.bottom);
        // Tells dark skies from light ones by the blue of the top colour: 0x1E2F5E (ID 1025) gets
        // stars, 0xBFE3FF (ID 1024) a cloud. The stars use up random numbers, so trees and flakes
        // also depend on this choice.
        bool night = r.top.b < 0.5f;
        if (night)
            p.Stars(120, 0, 1200, Hex(0xFFFFFF));
        else
            p.Cloud(760, 300, 220, 0.8f);
        p.Hill(1420, 60, 0.004f, 1.5f, Vertical(p.X(1350), r.a, p.X(1920), r.b));
        for (int i = 0; i < 7; i++) {
            float x = 80 + i * 155.f + p.rng.R(-20, 20), y = 1440 + p.rng.R(-30, 40), s = p.rng.R(150, 230);
            // Three overlapping triangles joined into one outline, from the tip at y - s to the
            // foot at y + 0.12 s. Joining them first lets the snow below follow the outer
            // silhouette only.
            Shape t = Union(Union(Polygon({{p.X(x), p.X(y - s)},
                                           {p.X(x + s * 0.3f), p.X(y - s * 0.45f)},
                                           {p.X(x - s * 0.3f), p.X(y - s * 0.45f)}}),
                                  Polygon({{p.X(x), p.X(y - s * 0.75f)},
                                           {p.X(x + s * 0.4f), p.X(y - s * 0.15f)},
                                           {p.X(x - s * 0.4f), p.X(y - s * 0.15f)}})),
                            Polygon({{p.X(x), p.X(y - s * 0.45f)},
                                     {p.X(x + s * 0.5f), p.X(y + s * 0.12f)},
                                     {p.X(x - s * 0.5f), p.X(y + s * 0.12f)}}));
            p.img.Fill(Offset(t, p.X(3)), r.c);
            // Uses the same enlarged shape as the green fill, so the snow ends exactly at the
            // tree's edge.
            p.img.Fill(TopBand(Offset(t, p.X(3)), p.X(10)), Hex(0xFFFFFF), 0.85f);
        }
        p.Hill(1640, 45, 0.006f, 3.5f, Vertical(p.X(1600), r.a, p.X(1920), r.b));
        for (int i = 0; i < 90; i++)
            p.img.Fill(Circle(p.X(p.rng.R(0, 1080)), p.X(p.rng.R(0, 1900)), p.X(p.rng.R(3, 9))),
                       Hex(0xFFFFFF), p.rng.R(0.5f, 0.95f));
        // Comes last because its ground shadows and the star's glow go into the base image, where
        // the front hill would paint over them.
        p.SnowGroup(r.pics);
        break;
    }
    }
}

} // namespace

bool PaintWallpaperBands(int id, int width, int height, int bandRows, const Glyphs& glyphs,
                         const std::function<bool(const Image& full, const Image& calm)>& sink) {
    const Recipe recipe = RecipeFor(id);
    // The scale comes from the width alone. A height that does not match 9:16 leaves the scene cut
    // off or ending early instead of stretching it.
    const float k = width / static_cast<float>(WALLPAPER_W), W = static_cast<float>(width),
                H = static_cast<float>(height);
    // bandRows must be positive, or the loop would never advance. With no rows to paint the sink
    // is not called and the result is true.
    for (int y0 = 0; y0 < height; y0 += bandRows) {
        // The last band holds what is left: 1000 rows in bands of 240 end with one of 40.
        int rows = std::min(bandRows, height - y0);
        Image base = Image::Band(width, rows, y0, height), layer = Image::Band(width, rows, y0, height),
              calmLayer = Image::Band(width, rows, y0, height);
        // A new generator with the same seed for each band is what makes shapes match where two
        // bands meet.
        Painter p{base, glyphs, k, layer, calmLayer, Rng(static_cast<uint64_t>(id)), W, H};
        PaintScene(p, recipe);
        // The copy has to be made before anything of the calm form is added, because `calm` below
        // is the base image itself.
        Image full = base;
        full.Draw(layer, 0, static_cast<float>(y0));
        // The calm form: the scattered pictures left out over the board's area, under a soft veil.
        Image& calm = base;
        calm.Draw(calmLayer, 0, static_cast<float>(y0));
        // The veil lies over the pictures as well as the scene. Its alpha rises from 0 at the top
        // to 0.16 at 30% of the height, holds until 70% and falls back to 0: in 1920 rows it is
        // full from 576 to 1344.
        calm.Fill(RoundRect(0, 0, W, H, 0), VerticalStops(0, H,
                                                          {{0.f, Col{1, 1, 1, 0}},
                                                           {0.3f, Col{1, 0.98f, 0.94f, 0.16f}},
                                                           {0.7f, Col{1, 0.98f, 0.94f, 0.16f}},
                                                           {1.f, Col{1, 1, 1, 0}}}));
        // Both images live only for this pass, so a sink that needs the rows later has to copy
        // them.
        if (!sink(full, calm)) return false;
    }
    return true;
}

Image PaintWallpaper(int id, int width, int height, const Glyphs& glyphs) {
    Image out;
    // The full height as the band size makes a single pass, so the sink runs once and receives the
    // whole picture.
    PaintWallpaperBands(id, width, height, height, glyphs, [&](const Image& full, const Image&) {
        out = full;
        return true;
    });
    return out;
}

namespace {

// Shrinks a picture that arrives band by band to width x height by area averaging (what Resize
// does when shrinking), keeping only the small result.
class Shrinker {
  public:
    Shrinker(int srcHeight, int width, int height)
        : out(width, height), s(srcHeight / static_cast<float>(height)) {}
    // Adds one band's share to the output rows. The result is complete only after each source row
    // has been added exactly once, when the weights of an output row sum to 1.
    void Add(const Image& band) {
        // The width is reduced first and the row count is kept, so only the vertical averaging has
        // to work across band borders.
        Image narrow = Resize(band, out.w, band.h);
        for (int j = 0; j < narrow.h; j++) {
            int k = band.y0 + j;
            // Source row k covers k to k + 1, and output row i covers i * s to (i + 1) * s. The
            // clamp is needed at the last source row, where (k + 1) / s can equal the output
            // height.
            int i0 = static_cast<int>(k / s), i1 = std::min(out.h - 1, static_cast<int>((k + 1) / s));
            for (int i = i0; i <= i1; i++) {
                // The length of the overlap of the two rows. With s = 4, row 7 overlaps output row
                // 1 by 1 and adds a quarter of its value; for output row 2 the overlap is 0 and is
                // skipped.
                float wgt = std::min(k + 1.f, (i + 1) * s) - std::max(static_cast<float>(k), i * s);
                if (wgt <= 0) continue;
                wgt /= s;
                const float* src = narrow.At(0, j);
                float* dst = out.At(0, i);
                for (int c = 0; c < out.w * 4; c++)
                    dst[c] += src[c] * wgt;
            }
        }
    }
    Image out;

  private:
    float s; // source rows to an output row
};

} // namespace

bool BakeWallpaper(int id, const Glyphs& glyphs, const std::string& fullFile, const std::string& calmFile,
                   const std::string& blurryFile, int blurW, int blurH) {
    const int w = WALLPAPER_W, h = WALLPAPER_H;
    // The pictures are opaque: the background covers every pixel.
    PngWriter full(w, h, false, PngLevel(w, h)), calm(w, h, false, PngLevel(w, h));
    // A quarter of the size is 270 x 480, and the lower limit of 1 prevents an empty image.
    Shrinker quarter(h, std::max(1, w / 4), std::max(1, h / 4));
    PaintWallpaperBands(id, w, h, WALLPAPER_BAND, glyphs, [&](const Image& f, const Image& c) {
        // The writers take rows in sequence, which works because PaintWallpaperBands goes from top
        // to bottom. The small copy is built from the full form, so the blurred picture includes
        // the scattered pictures.
        full.AddRows(f, true);
        calm.AddRows(c, true);
        quarter.Add(f);
        return true;
    });
    // The blurred form: blurred at a quarter of the size, where the blur is cheap, then stretched.
    Image& small = quarter.out;
    // Must wait until the last band has been added, since blurring needs finished rows on both
    // sides. A radius of 7 here corresponds to about 28 at full size.
    small.Blur(7);
    Image blurry = Resize(small, blurW, blurH);
    // A thin white veil lightens the blurred picture evenly.
    blurry.Fill(RoundRect(0, 0, static_cast<float>(blurry.w), static_cast<float>(blurry.h), 0),
                Col{1, 1, 1, 0.12f});
    bool ok = SavePng(full, fullFile);
    // The save stands before `&& ok`, so each file is attempted even when an earlier one failed,
    // and the result is true only if all three succeed.
    ok = SavePng(calm, calmFile) && ok;
    return SavePng(blurry, blurryFile, true) && ok;
}

} // namespace baker
