#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace RasterDetail {

namespace {

// ceil for the pixel range (std::ceil is a library call without SSE4.1).
inline int Ceil(float f) {
    int i = static_cast<int>(f);
    return i + (static_cast<float>(i) < f);
}

// x * inv / 255 for two 8-bit lanes at once, exactly rounded (x * 255 / 255 == x, so clear
// texels leave the target as it was however often they are blended).
inline uint32_t Scale2(uint32_t lanes, uint32_t inv) {
    uint32_t t = lanes * inv + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline uint32_t Over(uint32_t s, uint32_t d) {
    uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    uint32_t inv = 255 - sa;
    return s + (Scale2(d & 0x00FF00FFu, inv) | (Scale2((d >> 8) & 0x00FF00FFu, inv) << 8));
}

// Premultiplied texel times a straight tint given as 0..256 factors (colour already times alpha).
inline uint32_t Tint(uint32_t t, uint32_t fr, uint32_t fg, uint32_t fb, uint32_t fa) {
    uint32_t a = ((t >> 24) * fa) >> 8;
    uint32_t r = (((t >> 16) & 255) * fr) >> 8;
    uint32_t g = (((t >> 8) & 255) * fg) >> 8;
    uint32_t b = ((t & 255) * fb) >> 8;
    return a << 24 | r << 16 | g << 8 | b;
}

struct Plane {
    float a = 0, b = 0, c = 0; // value = a * x + b * y + c
};

// The plane through three (x, y, value) points; `inv` is 1 / twice the signed area.
Plane PlaneOf(const SDL_FPoint& p0, const SDL_FPoint& p1, const SDL_FPoint& p2, float v0, float v1, float v2,
              float inv) {
    Plane p;
    p.a = ((v1 - v0) * (p2.y - p0.y) - (v2 - v0) * (p1.y - p0.y)) * inv;
    p.b = ((v2 - v0) * (p1.x - p0.x) - (v1 - v0) * (p2.x - p0.x)) * inv;
    p.c = v0 - p.a * p0.x - p.b * p0.y;
    return p;
}

void Triangle(Target& t, const Image* img, const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc,
              const SDL_Rect& clip) {
    const SDL_Vertex* v[3] = {&va, &vb, &vc};
    float area = (vb.position.x - va.position.x) * (vc.position.y - va.position.y) -
                 (vc.position.x - va.position.x) * (vb.position.y - va.position.y);
    if (!(std::abs(area) > 1e-6f)) return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        area = -area;
    }
    const SDL_FPoint p[3] = {v[0]->position, v[1]->position, v[2]->position};
    float minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    int y0 = std::max(clip.y, static_cast<int>(std::floor(minY)));
    int y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(maxY)));
    if (y0 >= y1) return;

    float inv = 1 / area;
    bool textured = img && !img->texels.empty();
    if (textured && !img->smaller.empty()) {
        // Texels per pixel (the square root of the area ratio) picks the copy to sample.
        float tw0 = static_cast<float>(img->width), th0 = static_cast<float>(img->height);
        Plane u0 = PlaneOf(p[0], p[1], p[2], v[0]->tex_coord.x * tw0, v[1]->tex_coord.x * tw0,
                           v[2]->tex_coord.x * tw0, inv);
        Plane v0 = PlaneOf(p[0], p[1], p[2], v[0]->tex_coord.y * th0, v[1]->tex_coord.y * th0,
                           v[2]->tex_coord.y * th0, inv);
        float ratio = std::sqrt(std::abs(u0.a * v0.b - u0.b * v0.a));
        int level = 0;
        while (ratio >= 2 && level < static_cast<int>(img->smaller.size())) {
            ratio /= 2;
            level++;
        }
        if (level > 0) img = &img->smaller[level - 1];
    }
    float tw = textured ? static_cast<float>(img->width) : 1,
          th = textured ? static_cast<float>(img->height) : 1;
    Plane pu = PlaneOf(p[0], p[1], p[2], v[0]->tex_coord.x * tw, v[1]->tex_coord.x * tw,
                       v[2]->tex_coord.x * tw, inv);
    Plane pv = PlaneOf(p[0], p[1], p[2], v[0]->tex_coord.y * th, v[1]->tex_coord.y * th,
                       v[2]->tex_coord.y * th, inv);
    const SDL_Color &c0 = v[0]->color, &c1 = v[1]->color, &c2 = v[2]->color;
    bool flat = c0.r == c1.r && c0.r == c2.r && c0.g == c1.g && c0.g == c2.g && c0.b == c1.b &&
                c0.b == c2.b && c0.a == c1.a && c0.a == c2.a;
    Plane pr, pg, pb, pa;
    if (!flat) {
        pr = PlaneOf(p[0], p[1], p[2], c0.r, c1.r, c2.r, inv);
        pg = PlaneOf(p[0], p[1], p[2], c0.g, c1.g, c2.g, inv);
        pb = PlaneOf(p[0], p[1], p[2], c0.b, c1.b, c2.b, inv);
        pa = PlaneOf(p[0], p[1], p[2], c0.a, c1.a, c2.a, inv);
    }
    // Flat tint as 0..256 factors with the alpha folded in (the texels are premultiplied).
    uint32_t fa = c0.a + (c0.a >> 7);
    uint32_t fr = (c0.r * fa + 127) / 255, fg = (c0.g * fa + 127) / 255, fb = (c0.b * fa + 127) / 255;
    bool identity = flat && c0.r == 255 && c0.g == 255 && c0.b == 255 && c0.a == 255;
    uint32_t solid = 0;
    if (flat && !textured) {
        uint32_t a = c0.a;
        solid = a << 24 | ((c0.r * a + 127) / 255) << 16 | ((c0.g * a + 127) / 255) << 8 |
                ((c0.b * a + 127) / 255);
        if (a == 0) return;
    }
    if (flat && fa == 0) return;

    // Edges a -> b with the inside on the left of the (counter-clockwise in y-down terms) order.
    // Per row an edge is a lower bound (x >= bound), an upper bound (x < bound), or, when
    // horizontal, a test of the whole row; bounds move by a constant step from row to row.
    struct Bound {
        float at0, step; // bound at the first row's centre line, change per row
    };
    Bound lowers[3], uppers[3];
    int nLower = 0, nUpper = 0;
    float firstYc =
        y0 + 0.5f + 1e-4f; // a hair below the centre: an edge through pixel centres belongs to one side
    struct Flat {
        float ay, dx;
    } flats[3];
    int nFlat = 0;
    for (int i = 0; i < 3; i++) {
        const SDL_FPoint& a = p[i];
        const SDL_FPoint& b = p[(i + 1) % 3];
        float dx = b.x - a.x, dy = b.y - a.y;
        // inside: dx * (yc - ay) - dy * (x - ax) >= 0
        if (dy == 0) {
            flats[nFlat++] = {a.y, dx};
            continue;
        }
        float slope = dx / dy;
        Bound bd{a.x + slope * (firstYc - a.y), slope};
        if (dy < 0)
            lowers[nLower++] = bd;
        else
            uppers[nUpper++] = bd;
    }
    const int clipX0 = clip.x, clipX1 = clip.x + clip.w;
    const int texW = textured ? img->width : 0, texH = textured ? img->height : 0;
    for (int y = y0; y < y1; y++) {
        float rowOffset = static_cast<float>(y - y0);
        float yc = firstYc + rowOffset;
        bool empty = false;
        for (int i = 0; i < nFlat; i++)
            if (flats[i].dx * (yc - flats[i].ay) < 0) empty = true;
        if (empty) continue;
        float lower = -1e30f, upper = 1e30f;
        for (int i = 0; i < nLower; i++)
            lower = std::max(lower, lowers[i].at0 + lowers[i].step * rowOffset);
        for (int i = 0; i < nUpper; i++)
            upper = std::min(upper, uppers[i].at0 + uppers[i].step * rowOffset);
        int x0 = std::max(clipX0, Ceil(std::max(lower - 0.5f, -1e9f)));
        int x1 = std::min(clipX1, Ceil(std::min(upper - 0.5f, 1e9f)));
        if (x0 >= x1) continue;
        uint32_t* row = t.pixels + static_cast<size_t>(y) * t.pitch;
        float xc = x0 + 0.5f;
        if (!textured && flat) {
            if ((solid >> 24) == 255)
                std::fill(row + x0, row + x1, solid);
            else
                for (int x = x0; x < x1; x++)
                    row[x] = Over(solid, row[x]);
            continue;
        }
        float u = pu.a * xc + pu.b * yc + pu.c, vv = pv.a * xc + pv.b * yc + pv.c;
        const float du = pu.a, dv = pv.a;
        if (flat) {
            // 16.16 fixed point along the span; texel coordinates stay within the image.
            int32_t fu = static_cast<int32_t>(std::clamp(u, 0.f, tw - 1e-3f) * 65536.f);
            int32_t fv = static_cast<int32_t>(std::clamp(vv, 0.f, th - 1e-3f) * 65536.f);
            int32_t fdu = static_cast<int32_t>(du * 65536.f), fdv = static_cast<int32_t>(dv * 65536.f);
            const uint32_t* texels = img->texels.data();
            const int32_t maxU = (texW << 16) - 1, maxV = (texH << 16) - 1;
#if defined(__SSE2__)
            // Tint and blend one pixel in 16-bit lanes (B, G, R, A), without branches.
            const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
            const __m128i factors =
                _mm_set_epi16(static_cast<short>(fa), static_cast<short>(fr), static_cast<short>(fg),
                              static_cast<short>(fb), static_cast<short>(fa), static_cast<short>(fr),
                              static_cast<short>(fg), static_cast<short>(fb));
            int x = x0;
            // Two pixels per step.
            for (; x + 1 < x1; x += 2, fu += 2 * fdu, fv += 2 * fdv) {
                int32_t cu0 = std::clamp(fu, 0, maxU), cv0 = std::clamp(fv, 0, maxV);
                int32_t cu1 = std::clamp(fu + fdu, 0, maxU), cv1 = std::clamp(fv + fdv, 0, maxV);
                uint32_t t0 = texels[(cv0 >> 16) * texW + (cu0 >> 16)];
                uint32_t t1 = texels[(cv1 >> 16) * texW + (cu1 >> 16)];
                __m128i src = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t0)),
                                                                   _mm_cvtsi32_si128(static_cast<int>(t1))),
                                                zero);
                if (!identity) src = _mm_srli_epi16(_mm_mullo_epi16(src, factors), 8);
                __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)),
                                                    _MM_SHUFFLE(3, 3, 3, 3));
                __m128i inv = _mm_sub_epi16(full, alpha);
                __m128i dst =
                    _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)), zero);
                dst = _mm_add_epi16(_mm_mullo_epi16(dst, inv), half);
                dst = _mm_srli_epi16(_mm_add_epi16(dst, _mm_srli_epi16(dst, 8)), 8); // exact / 255
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x),
                                 _mm_packus_epi16(_mm_add_epi16(src, dst), zero));
            }
            for (; x < x1; x++, fu += fdu, fv += fdv) {
                int32_t cu = std::clamp(fu, 0, maxU), cv = std::clamp(fv, 0, maxV);
                uint32_t texel = texels[(cv >> 16) * texW + (cu >> 16)];
                __m128i src = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), zero);
                if (!identity) src = _mm_srli_epi16(_mm_mullo_epi16(src, factors), 8);
                __m128i inv = _mm_sub_epi16(full, _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)));
                __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[x])), zero);
                dst = _mm_add_epi16(_mm_mullo_epi16(dst, inv), half);
                dst = _mm_srli_epi16(_mm_add_epi16(dst, _mm_srli_epi16(dst, 8)), 8);
                row[x] =
                    static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(src, dst), zero)));
            }
#else
            for (int x = x0; x < x1; x++, fu += fdu, fv += fdv) {
                int32_t cu = std::clamp(fu, 0, maxU), cv = std::clamp(fv, 0, maxV);
                uint32_t s = texels[(cv >> 16) * texW + (cu >> 16)];
                if ((s >> 24) == 0) continue;
                if (!identity) s = Tint(s, fr, fg, fb, fa);
                row[x] = Over(s, row[x]);
            }
#endif
        } else {
            float r = pr.a * xc + pr.b * yc + pr.c, g = pg.a * xc + pg.b * yc + pg.c;
            float b = pb.a * xc + pb.b * yc + pb.c, a = pa.a * xc + pa.b * yc + pa.c;
            for (int x = x0; x < x1; x++, u += du, vv += dv, r += pr.a, g += pg.a, b += pb.a, a += pa.a) {
                uint32_t s = 0xFFFFFFFFu;
                if (textured) {
                    int tx = std::clamp(static_cast<int>(u), 0, texW - 1);
                    int ty = std::clamp(static_cast<int>(vv), 0, texH - 1);
                    s = img->texels[static_cast<size_t>(ty) * texW + tx];
                }
                uint32_t ia = static_cast<uint32_t>(std::clamp(a, 0.f, 255.f));
                uint32_t ka = ia + (ia >> 7);
                auto f = [&](float c) {
                    return (static_cast<uint32_t>(std::clamp(c, 0.f, 255.f)) * ka + 127) / 255;
                };
                row[x] = Over(Tint(s, f(r), f(g), f(b), ka), row[x]);
            }
        }
    }
}

} // namespace

Image FromRgba(const uint8_t* rgba, int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.texels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < img.texels.size(); i++) {
        uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
        img.texels[i] =
            a << 24 | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255);
    }
    // Half-size copies down to 8 px: each texel the average of the 2 x 2 above it (premultiplied,
    // so clear texels do not darken the edges).
    const Image* from = &img;
    std::vector<Image> levels;
    levels.reserve(24); // `from` points into it
    while (from->width >= 16 && from->height >= 16) {
        Image half;
        half.width = from->width / 2;
        half.height = from->height / 2;
        half.texels.resize(static_cast<size_t>(half.width) * half.height);
        for (int y = 0; y < half.height; y++)
            for (int x = 0; x < half.width; x++) {
                const uint32_t* a = &from->texels[static_cast<size_t>(2 * y) * from->width + 2 * x];
                const uint32_t* b = a + from->width;
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    uint32_t sum = ((a[0] >> shift) & 255) + ((a[1] >> shift) & 255) +
                                   ((b[0] >> shift) & 255) + ((b[1] >> shift) & 255);
                    out |= ((sum + 2) / 4) << shift;
                }
                half.texels[static_cast<size_t>(y) * half.width + x] = out;
            }
        levels.push_back(std::move(half));
        from = &levels.back();
    }
    img.smaller = std::move(levels);
    return img;
}

void Clear(Target& target, uint32_t argb) {
    for (int y = 0; y < target.height; y++)
        std::fill(target.pixels + static_cast<size_t>(y) * target.pitch,
                  target.pixels + static_cast<size_t>(y) * target.pitch + target.width, argb);
}

void DrawTriangles(Target& target, const Image* image, const SDL_Vertex* vertices, const int* indices,
                   int indexCount, const SDL_Rect& clip) {
    SDL_Rect c = clip;
    int x0 = std::max(0, c.x), y0 = std::max(0, c.y);
    int x1 = std::min(target.width, c.x + c.w), y1 = std::min(target.height, c.y + c.h);
    if (x0 >= x1 || y0 >= y1) return;
    c = {x0, y0, x1 - x0, y1 - y0};
    for (int i = 0; i + 2 < indexCount; i += 3)
        Triangle(target, image, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], c);
}

} // namespace RasterDetail
