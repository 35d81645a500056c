#include "engine/render/Rasterizer.h"

#include "engine/Cores.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TILETRIO_RASTER_AVX2 1
#endif

namespace RasterDetail {

int UsableCores() {
    return Cores::Usable();
}

namespace {

// Below this many pixels a frame is drawn on the calling thread: waking the workers (some tens of
// microseconds) costs more than they save. A 270 x 480 frame of a full screen already takes half
// the time on threads.
constexpr int64_t PARALLEL_PIXELS = 65'536;
constexpr int MAX_THREADS = 16;
// The smallest piece of rows handed to a thread; each piece walks every triangle.
constexpr int MIN_BAND_ROWS = 16;
// The most pixels of the target a piece of rows holds (256 KiB), so that it stays in the
// processor's cache while every batch of the frame is drawn over it.
constexpr int CACHE_PIXELS = 65'536;

// A hint to the processor in a spin loop.
inline void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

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

// A span of a flat-tinted textured triangle: texel coordinates in 16.16 fixed point, stepping by
// (du, dv) per pixel and clamped to the image.
struct Sampler {
    const uint32_t* texels = nullptr;
    int texW = 0;
    int32_t maxU = 0, maxV = 0;
    int32_t du = 0, dv = 0;
    uint32_t fr = 0, fg = 0, fb = 0, fa = 0; // tint factors, 0..256
    bool identity = false;                   // the tint changes nothing
    alignas(32) int32_t laneU[8], laneV[8];  // k * du, k * dv for k = 0..7 (wrapping)
};

// Narrows the pixels k of [kLo, kHi) to those with w + k * dw >= bound (a prefix or a suffix of
// them). The quotient in floating point lands within a step of the edge; exact steps finish.
void Require(int64_t w, int64_t dw, int64_t bound, int64_t& kLo, int64_t& kHi) {
    auto in = [&](int64_t k) { return w + k * dw >= bound; };
    if (dw == 0) {
        if (!in(0)) kHi = kLo;
        return;
    }
    double q = std::clamp(static_cast<double>(bound - w) / static_cast<double>(dw), static_cast<double>(kLo),
                          static_cast<double>(kHi));
    int64_t k = static_cast<int64_t>(q);
    // k becomes the first pixel where `in` changes (kHi when it does not).
    const bool rising = dw > 0;
    while (k > kLo && in(k - 1) == rising)
        k--;
    while (k < kHi && in(k) != rising)
        k++;
    if (rising)
        kLo = k;
    else
        kHi = k;
}

// Narrows [kLo, kHi) to the pixels whose texel clamp(w + k * dw, 0, maxW) >> 16 lies in
// [inkLo, inkHi). Exact, so the pixels left out are the ones that would sample a clear texel.
void NarrowToInk(int64_t w, int64_t dw, int32_t maxW, int inkLo, int inkHi, int64_t& kLo, int64_t& kHi) {
    if (inkLo >= inkHi) {
        kHi = kLo;
        return;
    }
    int64_t lo = static_cast<int64_t>(inkLo) << 16, hi = (static_cast<int64_t>(inkHi) << 16) - 1;
    // Clamping moves nothing across `lo` when lo > 0, nor across `hi` when hi < maxW. The ends of
    // the span bound every step between them.
    int64_t first = w + kLo * dw, last = w + (kHi - 1) * dw;
    if (lo > 0 && std::min(first, last) < lo) Require(w, dw, lo, kLo, kHi);
    if (hi < maxW && std::max(first, last) > hi) Require(-w, -dw, -hi, kLo, kHi);
}

#if defined(__SSE2__)
// Tints and blends two pixels per step in 16-bit lanes (B, G, R, A): the reference the wider loop
// matches bit for bit. Inlined: spans of small sprites are short.
__attribute__((always_inline)) inline void SpanBase(uint32_t* row, int x0, int x1, int32_t fu, int32_t fv,
                                                    const Sampler& s) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i factors =
        _mm_set_epi16(static_cast<short>(s.fa), static_cast<short>(s.fr), static_cast<short>(s.fg),
                      static_cast<short>(s.fb), static_cast<short>(s.fa), static_cast<short>(s.fr),
                      static_cast<short>(s.fg), static_cast<short>(s.fb));
    // Copies: the stores below may alias anything, which would reload every field per pixel.
    const int32_t fdu = s.du, fdv = s.dv, maxU = s.maxU, maxV = s.maxV;
    const int texW = s.texW;
    const uint32_t* const texels = s.texels;
    const bool identity = s.identity;
    int x = x0;
    for (; x + 1 < x1; x += 2, fu += 2 * fdu, fv += 2 * fdv) {
        int32_t cu0 = std::clamp(fu, 0, maxU), cv0 = std::clamp(fv, 0, maxV);
        int32_t cu1 = std::clamp(fu + fdu, 0, maxU), cv1 = std::clamp(fv + fdv, 0, maxV);
        uint32_t t0 = texels[(cv0 >> 16) * texW + (cu0 >> 16)];
        uint32_t t1 = texels[(cv1 >> 16) * texW + (cu1 >> 16)];
        __m128i src = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t0)),
                                                           _mm_cvtsi32_si128(static_cast<int>(t1))),
                                        zero);
        if (!identity) src = _mm_srli_epi16(_mm_mullo_epi16(src, factors), 8);
        __m128i alpha =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i inv = _mm_sub_epi16(full, alpha);
        __m128i dst = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)), zero);
        dst = _mm_add_epi16(_mm_mullo_epi16(dst, inv), half);
        dst = _mm_srli_epi16(_mm_add_epi16(dst, _mm_srli_epi16(dst, 8)), 8); // exact / 255
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x),
                         _mm_packus_epi16(_mm_add_epi16(src, dst), zero));
    }
    for (; x < x1; x++, fu += fdu, fv += fdv) {
        int32_t cu = std::clamp(fu, 0, maxU), cv = std::clamp(fv, 0, maxV);
        uint32_t texel = texels[(cv >> 16) * texW + (cu >> 16)];
        if (texel == 0) continue;
        __m128i src = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), zero);
        if (!identity) src = _mm_srli_epi16(_mm_mullo_epi16(src, factors), 8);
        __m128i inv = _mm_sub_epi16(full, _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)));
        __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[x])), zero);
        dst = _mm_add_epi16(_mm_mullo_epi16(dst, inv), half);
        dst = _mm_srli_epi16(_mm_add_epi16(dst, _mm_srli_epi16(dst, 8)), 8);
        row[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(src, dst), zero)));
    }
}
#else
inline void SpanBase(uint32_t* row, int x0, int x1, int32_t fu, int32_t fv, const Sampler& s) {
    for (int x = x0; x < x1; x++, fu += s.du, fv += s.dv) {
        int32_t cu = std::clamp(fu, 0, s.maxU), cv = std::clamp(fv, 0, s.maxV);
        uint32_t t = s.texels[(cv >> 16) * s.texW + (cu >> 16)];
        if ((t >> 24) == 0) continue;
        if (!s.identity) t = Tint(t, s.fr, s.fg, s.fb, s.fa);
        row[x] = Over(t, row[x]);
    }
}
#endif

#if defined(TILETRIO_RASTER_AVX2)
// Premultiplied `src` over `dst`, four pixels in 16-bit lanes (B, G, R, A). The same numbers as
// SpanBase with fewer steps: (x * 257) >> 16 equals (x + (x >> 8)) >> 8 for every x = d * inv +
// 128 with d, inv <= 255 (both are the exactly rounded d * inv / 255).
__attribute__((target("avx2"))) inline __m256i OverAvx2(__m256i src, __m256i dst) {
    // Each pixel's alpha into its four lanes.
    const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6,
                                            7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(src, alphas));
    dst = _mm256_add_epi16(_mm256_mullo_epi16(dst, inv), _mm256_set1_epi16(128));
    return _mm256_add_epi16(src, _mm256_mulhi_epu16(dst, _mm256_set1_epi16(257)));
}

// The same arithmetic as SpanBase, eight pixels per step; the last step masks the pixels past
// the span. Texels are fetched one by one: a gather is slower on some processors with AVX2.
__attribute__((target("avx2"))) void SpanAvx2(uint32_t* row, int x0, int x1, int32_t fu, int32_t fv,
                                              const Sampler& s) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i factors = _mm256_set1_epi64x(
        static_cast<int64_t>(static_cast<uint64_t>(s.fa) << 48 | static_cast<uint64_t>(s.fr) << 32 |
                             static_cast<uint64_t>(s.fg) << 16 | s.fb));
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i maxU = _mm256_set1_epi32(s.maxU), maxV = _mm256_set1_epi32(s.maxV);
    const __m256i texW = _mm256_set1_epi32(s.texW);
    // Wrapping like the 32-bit steps of the narrow loop.
    const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(s.du) * 8u));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(s.dv) * 8u));
    __m256i u =
        _mm256_add_epi32(_mm256_set1_epi32(fu), _mm256_load_si256(reinterpret_cast<const __m256i*>(s.laneU)));
    __m256i v =
        _mm256_add_epi32(_mm256_set1_epi32(fv), _mm256_load_si256(reinterpret_cast<const __m256i*>(s.laneV)));
    // Copies: the stores below may alias anything, which would reload every field per step.
    const uint32_t* const texels = s.texels;
    const bool identity = s.identity;
    const bool opaqueTint = s.fa == 256; // the tint keeps opaque texels opaque
    // Drawn at one texel per pixel along a texel row without reaching the clamp (a picture at its
    // own size): the texels of a step lie side by side.
    const bool oneToOne = s.du == 65536 && s.dv == 0 && fu >= 0 && fv >= 0 && fv <= s.maxV &&
                          int64_t{fu} + int64_t{x1 - x0 - 1} * 65536 <= s.maxU;
    const uint32_t* const run =
        oneToOne ? texels + static_cast<ptrdiff_t>(fv >> 16) * s.texW + (fu >> 16) - x0 : nullptr;
    // One texel row for the whole span (a sprite that is not turned): its start is fixed.
    const bool sameRow = s.dv == 0;
    const __m256i rowStart = _mm256_set1_epi32((std::clamp(fv, 0, s.maxV) >> 16) * s.texW);
    alignas(32) int32_t at[8];
    for (int x = x0; x < x1; x += 8, u = _mm256_add_epi32(u, stepU), v = _mm256_add_epi32(v, stepV)) {
        const bool whole = x1 - x >= 8;
        const __m256i mask =
            whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(x1 - x), lane);
        __m256i t;
        if (run) {
            const auto* from = reinterpret_cast<const __m256i*>(run + x);
            t = whole ? _mm256_loadu_si256(from)
                      : _mm256_maskload_epi32(reinterpret_cast<const int*>(from), mask);
        } else {
            __m256i cu = _mm256_srai_epi32(_mm256_min_epi32(_mm256_max_epi32(u, zero), maxU), 16);
            __m256i rows;
            if (sameRow) {
                rows = rowStart;
            } else {
                __m256i cv = _mm256_srai_epi32(_mm256_min_epi32(_mm256_max_epi32(v, zero), maxV), 16);
                rows = _mm256_mullo_epi32(cv, texW);
            }
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(rows, cu));
            t = _mm256_setr_epi32(static_cast<int>(texels[at[0]]), static_cast<int>(texels[at[1]]),
                                  static_cast<int>(texels[at[2]]), static_cast<int>(texels[at[3]]),
                                  static_cast<int>(texels[at[4]]), static_cast<int>(texels[at[5]]),
                                  static_cast<int>(texels[at[6]]), static_cast<int>(texels[at[7]]));
        }
        if (_mm256_testz_si256(t, mask)) continue; // clear texels leave the target as it is
        __m256i* out = reinterpret_cast<__m256i*>(row + x);
        __m256i result;
        const bool opaque = _mm256_testc_si256(t, alphaBits);
        if (identity && opaque) {
            result = t; // opaque and untinted
        } else if (opaqueTint && opaque) {
            // Opaque after tinting: covers the target whatever it held.
            result = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, t), factors),
                                         _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, t), factors));
        } else {
            __m256i dst =
                whole ? _mm256_loadu_si256(out) : _mm256_maskload_epi32(reinterpret_cast<int*>(out), mask);
            __m256i srcLo, srcHi;
            if (identity) {
                srcLo = _mm256_unpacklo_epi8(t, zero), srcHi = _mm256_unpackhi_epi8(t, zero);
            } else {
                // (t << 8) * f >> 16 == t * f >> 8.
                srcLo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, t), factors);
                srcHi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, t), factors);
            }
            result = _mm256_packus_epi16(OverAvx2(srcLo, _mm256_unpacklo_epi8(dst, zero)),
                                         OverAvx2(srcHi, _mm256_unpackhi_epi8(dst, zero)));
        }
        if (whole)
            _mm256_storeu_si256(out, result);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, result);
    }
}

// Plain colour `solid` (premultiplied, not opaque) over the pixels [x0, x1): OverAvx2 eight pixels
// per step, so a dim over the whole screen costs a fraction of the one-pixel loop.
__attribute__((target("avx2"))) void SolidAvx2(uint32_t* row, int x0, int x1, uint32_t solid) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i src = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(solid)), zero);
    for (int x = x0; x < x1; x += 8) {
        __m256i* out = reinterpret_cast<__m256i*>(row + x);
        const bool whole = x1 - x >= 8;
        const __m256i mask =
            whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(x1 - x), lane);
        __m256i dst =
            whole ? _mm256_loadu_si256(out) : _mm256_maskload_epi32(reinterpret_cast<int*>(out), mask);
        __m256i result = _mm256_packus_epi16(OverAvx2(src, _mm256_unpacklo_epi8(dst, zero)),
                                             OverAvx2(src, _mm256_unpackhi_epi8(dst, zero)));
        if (whole)
            _mm256_storeu_si256(out, result);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, result);
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Draws the triangle (va, vb, vc), or with `rect` the axis-aligned rectangle whose opposite corners
// are va and vc (vb a third corner; texture coordinates and colour affine over it, as IsRect checks)
// as one span per row. Adds the pixels of its spans to `pixels`.
void Triangle(Target& t, const Image* img, const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc,
              bool rect, const SDL_Rect& clip, int rowLo, int rowHi, bool avx2, int64_t& pixels) {
    // The rows are counted from the first one the clip lets through, whatever band is drawn, so
    // every band steps the edges exactly as one pass over the whole target does.
    float minY = std::min({va.position.y, vb.position.y, vc.position.y});
    float maxY = std::max({va.position.y, vb.position.y, vc.position.y});
    int y0 = std::max(clip.y, static_cast<int>(std::floor(minY)));
    int y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(maxY)));
    const int rowBegin = std::max(y0, rowLo), rowEnd = std::min(y1, rowHi);
    if (rowBegin >= rowEnd) return;

    const SDL_Vertex* v[3] = {&va, &vb, &vc};
    float area = (vb.position.x - va.position.x) * (vc.position.y - va.position.y) -
                 (vc.position.x - va.position.x) * (vb.position.y - va.position.y);
    if (!(std::abs(area) > 1e-6f)) return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        area = -area;
    }
    const SDL_FPoint p[3] = {v[0]->position, v[1]->position, v[2]->position};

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
    if (rect) {
        // The triangles' edges on the rectangle's sides: the same bounds and tests, without the
        // diagonal.
        lowers[nLower++] = {std::min(p[0].x, p[2].x), 0};
        uppers[nUpper++] = {std::max(p[0].x, p[2].x), 0};
        flats[nFlat++] = {minY, 1};
        flats[nFlat++] = {maxY, -1};
    }
    for (int i = 0; i < 3 && !rect; i++) {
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
    Sampler sampler;
    int inkX0 = 0, inkX1 = 0, inkY0 = 0, inkY1 = 0;
    bool narrow = false; // spans may sample clear texels outside the ink that can be left out
    if (textured && flat) {
        sampler.texels = img->texels.data();
        sampler.texW = texW;
        sampler.maxU = (texW << 16) - 1;
        sampler.maxV = (texH << 16) - 1;
        sampler.du = static_cast<int32_t>(pu.a * 65536.f);
        sampler.dv = static_cast<int32_t>(pv.a * 65536.f);
        for (int k = 0; k < 8; k++) {
            sampler.laneU[k] =
                static_cast<int32_t>(static_cast<uint32_t>(sampler.du) * static_cast<uint32_t>(k));
            sampler.laneV[k] =
                static_cast<int32_t>(static_cast<uint32_t>(sampler.dv) * static_cast<uint32_t>(k));
        }
        sampler.fr = fr, sampler.fg = fg, sampler.fb = fb, sampler.fa = fa;
        sampler.identity = identity;
        inkX0 = std::max(0, img->inkX0), inkX1 = std::min(texW, img->inkX1);
        inkY0 = std::max(0, img->inkY0), inkY1 = std::min(texH, img->inkY1);
        if (inkX0 >= inkX1 || inkY0 >= inkY1) return; // nothing but clear texels
        // Narrowing pays where a good part of the image is clear margin (text blocks), not for an
        // atlas of sprites. Texels are sampled within the vertices' texture coordinates (a texel of
        // margin covers the rounding); where those lie inside the ink, it would leave nothing out.
        float u0 = v[0]->tex_coord.x * tw, u1 = v[1]->tex_coord.x * tw, u2 = v[2]->tex_coord.x * tw;
        float w0 = v[0]->tex_coord.y * th, w1 = v[1]->tex_coord.y * th, w2 = v[2]->tex_coord.y * th;
        narrow = int64_t{inkX1 - inkX0} * (inkY1 - inkY0) * 4 <= int64_t{texW} * texH * 3 &&
                 !(std::min({u0, u1, u2}) >= inkX0 + 1 && std::max({u0, u1, u2}) <= inkX1 - 1 &&
                   std::min({w0, w1, w2}) >= inkY0 + 1 && std::max({w0, w1, w2}) <= inkY1 - 1);
    }
#if defined(TILETRIO_RASTER_AVX2)
    const bool wide = avx2 && HasAvx2();
#endif
    for (int y = rowBegin; y < rowEnd; y++) {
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
            pixels += x1 - x0;
            if ((solid >> 24) == 255) {
                std::fill(row + x0, row + x1, solid);
                continue;
            }
#if defined(TILETRIO_RASTER_AVX2)
            if (wide) {
                SolidAvx2(row, x0, x1, solid);
                continue;
            }
#endif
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
            // Only the pixels that sample the image's ink: text blocks are mostly clear. Where the
            // steps could leave 32 bits the span is drawn whole.
            const int64_t n = x1 - x0;
            const int64_t lastU = fu + (n - 1) * int64_t{sampler.du};
            const int64_t lastV = fv + (n - 1) * int64_t{sampler.dv};
            constexpr int64_t lo = std::numeric_limits<int32_t>::min(),
                              hi = std::numeric_limits<int32_t>::max();
            if (narrow && lastU >= lo && lastU <= hi && lastV >= lo && lastV <= hi) {
                int64_t kLo = 0, kHi = n;
                NarrowToInk(fu, sampler.du, sampler.maxU, inkX0, inkX1, kLo, kHi);
                NarrowToInk(fv, sampler.dv, sampler.maxV, inkY0, inkY1, kLo, kHi);
                if (kLo >= kHi) continue;
                fu = static_cast<int32_t>(fu + kLo * sampler.du);
                fv = static_cast<int32_t>(fv + kLo * sampler.dv);
                x1 = x0 + static_cast<int>(kHi);
                x0 += static_cast<int>(kLo);
            }
            pixels += x1 - x0;
#if defined(TILETRIO_RASTER_AVX2)
            if (wide) {
                SpanAvx2(row, x0, x1, fu, fv, sampler);
                continue;
            }
#endif
            SpanBase(row, x0, x1, fu, fv, sampler);
        } else {
            pixels += x1 - x0;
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

// The clip within the target; empty when nothing of it is inside.
SDL_Rect WithinTarget(const Target& target, const SDL_Rect& clip) {
    int x0 = std::max(0, clip.x), y0 = std::max(0, clip.y);
    int x1 = std::min(target.width, clip.x + clip.w), y1 = std::min(target.height, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whether the six indices at `at` are a quad (a, b, c), (a, c, d) that is an axis-aligned rectangle
// in a flat colour with texture coordinates that follow its axes: a run of spans, no diagonal.
bool IsRect(const SDL_Vertex* vertices, const int* at) {
    if (at[3] != at[0] || at[4] != at[2]) return false;
    const SDL_Vertex &a = vertices[at[0]], &b = vertices[at[1]], &c = vertices[at[2]], &d = vertices[at[5]];
    auto same = [](const SDL_Color& x, const SDL_Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    };
    if (!same(a.color, b.color) || !same(a.color, c.color) || !same(a.color, d.color)) return false;
    if (a.position.x == c.position.x || a.position.y == c.position.y) return false;
    // b shares x with a (a vertical side first) or y with a.
    const SDL_Vertex &sameX = a.position.x == b.position.x ? b : d, &sameY = &sameX == &b ? d : b;
    return sameX.position.x == a.position.x && sameX.position.y == c.position.y &&
           sameY.position.y == a.position.y && sameY.position.x == c.position.x &&
           sameX.tex_coord.x == a.tex_coord.x && sameX.tex_coord.y == c.tex_coord.y &&
           sameY.tex_coord.y == a.tex_coord.y && sameY.tex_coord.x == c.tex_coord.x;
}

int64_t DrawRows(Target& target, const Image* image, const SDL_Vertex* vertices, const int* indices,
                 int indexCount, const SDL_Rect& clip, int rowLo, int rowHi, bool avx2) {
    int64_t pixels = 0;
    if (clip.w <= 0 || clip.y >= rowHi || clip.y + clip.h <= rowLo) return pixels;
    for (int i = 0; i + 2 < indexCount;) {
        const bool rect = i + 5 < indexCount && IsRect(vertices, indices + i);
        Triangle(target, image, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]],
                 rect, clip, rowLo, rowHi, avx2, pixels);
        i += rect ? 6 : 3;
    }
    return pixels;
}

void ClearRows(Target& target, uint32_t argb, int rowLo, int rowHi) {
    for (int y = rowLo; y < rowHi; y++)
        std::fill(target.pixels + static_cast<size_t>(y) * target.pitch,
                  target.pixels + static_cast<size_t>(y) * target.pitch + target.width, argb);
}

// Worker threads that run the bands of one frame at a time alongside the calling thread. Made on
// the first large frame and never destroyed, so drawing stays possible while statics go away at
// exit (the idle workers only wait).
//
// Workers sleep on `generation` (a futex; a mutex here would wake them one after the other). A
// worker counts itself in `busy` before it looks for the job, and Run clears the job before it
// waits for `busy` to drop to zero, so no worker touches a job after Run has returned, and a worker
// that wakes late finds no job and sleeps again. Waking takes the threads some tens of
// microseconds, so a renderer that is about to draw calls Expect first: the workers wake while it
// gathers the frame and wait for it awake, for a millisecond at most.

class BandPool {
  public:
    static BandPool& Get() {
        static BandPool* pool = new BandPool();
        return *pool;
    }

    int threads() const { return static_cast<int>(workers.size()) + 1; }

    // Calls `draw(lo, hi)` for row ranges that together cover [0, rows) once, and returns when all
    // calls are done. With `bands` > 0 the ranges are that many equal bands; otherwise they shrink
    // from a fair share of the rows (at most `maxRows`) down to `minRows` as the rows run out, so the
    // threads finish close together without cutting everything small.
    // `draw(rowLo, rowHi)` is called by reference (never copied, so a frame allocates nothing).
    template <class Draw> void Run(int rows, int bands, int minRows, int maxRows, Draw& draw) {
        std::lock_guard<std::mutex> frame(runMutex);
        expectedUntil.store(0);
        const Job job{[](void* f, int lo, int hi) { (*static_cast<Draw*>(f))(lo, hi); },
                      &draw,
                      rows,
                      bands,
                      std::max(1, minRows),
                      std::max(minRows, maxRows),
                      threads()};
        next.store(0);
        current.store(&job);
        generation.fetch_add(1);
        Wake();
        Work(job);
        current.store(nullptr);
        for (int b = busy.load(); b != 0; b = busy.load())
            busy.wait(b);
    }

    void Expect() {
        expectedUntil.store(Now() + EXPECT_NS);
        generation.fetch_add(1);
        Wake();
    }

  private:
    static constexpr int64_t EXPECT_NS = 1'000'000;

    struct Job {
        void (*draw)(void* context, int rowLo, int rowHi);
        void* context;
        int rows, bands, minRows, maxRows, threads;
    };

    BandPool() {
        int count = std::clamp(UsableCores(), 1, MAX_THREADS) - 1;
        for (int i = 0; i < count; i++)
            workers.emplace_back([this] { Wait(); });
    }

    // Every thread that wakes wakes two more, so no thread spends long waking all of them.
    void Wake() {
        generation.notify_one();
        generation.notify_one();
    }

    bool Claim(const Job& job, int& lo, int& hi) {
        if (job.bands > 0) {
            int b = next.fetch_add(1);
            if (b >= job.bands) return false;
            lo = static_cast<int>(int64_t{job.rows} * b / job.bands);
            hi = static_cast<int>(int64_t{job.rows} * (b + 1) / job.bands);
            return true;
        }
        for (int r = next.load();;) {
            if (r >= job.rows) return false;
            int end = std::min(job.rows,
                               r + std::clamp((job.rows - r) / (2 * job.threads), job.minRows, job.maxRows));
            if (next.compare_exchange_weak(r, end)) {
                lo = r, hi = end;
                return true;
            }
        }
    }

    void Work(const Job& job) {
        for (int lo, hi; Claim(job, lo, hi);)
            job.draw(job.context, lo, hi);
    }

    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void Wait() {
        uint32_t seen = 0;
        for (;;) {
            generation.wait(seen);
            seen = generation.load();
            Wake();
            busy.fetch_add(1);
            if (const Job* job = current.load()) Work(*job);
            if (busy.fetch_sub(1) == 1) busy.notify_all();
            // A frame on its way: wait for it awake (checking the clock now and then).
            for (int i = 0; generation.load(std::memory_order_relaxed) == seen; i++) {
                if (i % 64 == 0 && Now() >= expectedUntil.load(std::memory_order_relaxed)) break;
                Pause();
            }
        }
    }

    std::vector<std::thread> workers;
    std::mutex runMutex; // one frame at a time
    std::atomic<uint32_t> generation{0};
    std::atomic<const Job*> current{nullptr};
    std::atomic<int> next{0}; // the next band, or the next row, to hand out
    std::atomic<int> busy{0};
    std::atomic<int64_t> expectedUntil{0}; // steady clock, ns
};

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
    // The ink of every copy.
    auto findInk = [](Image& im) {
        im.inkX0 = im.width, im.inkY0 = im.height, im.inkX1 = 0, im.inkY1 = 0;
        for (int y = 0; y < im.height; y++) {
            const uint32_t* row = &im.texels[static_cast<size_t>(y) * im.width];
            int first = 0;
            while (first < im.width && row[first] == 0)
                first++;
            if (first == im.width) continue;
            int last = im.width - 1;
            while (row[last] == 0)
                last--;
            im.inkX0 = std::min(im.inkX0, first);
            im.inkX1 = std::max(im.inkX1, last + 1);
            im.inkY0 = std::min(im.inkY0, y);
            im.inkY1 = y + 1;
        }
    };
    findInk(img);
    for (Image& level : img.smaller)
        findInk(level);
    // Averages of opaque texels are opaque: one flag holds for every copy.
    img.opaque = std::all_of(img.texels.begin(), img.texels.end(), [](uint32_t t) { return t >> 24 == 255; });
    return img;
}

void ExpectFrame(int width, int height) {
    if (ThreadsFor(width, height) > 1) BandPool::Get().Expect();
}

int ThreadsFor(int width, int height) {
    if (static_cast<int64_t>(width) * height < PARALLEL_PIXELS) return 1;
    return BandPool::Get().threads();
}

int64_t DrawFrame(Target& target, uint32_t clear, const SDL_Vertex* vertices, const int* indices,
                  const std::vector<DrawCommand>& commands, const FrameOptions& options) {
    if (target.width <= 0 || target.height <= 0) return 0;
    const int bands = std::min(options.bands, target.height);
    const bool parallel = bands > 1 || (bands <= 0 && ThreadsFor(target.width, target.height) > 1);
    // Kept from frame to frame; the band threads reach the caller's through `clips`.
    thread_local std::vector<SDL_Rect> clipStore;
    clipStore.resize(commands.size());
    SDL_Rect* const clips = clipStore.data();
    for (size_t i = 0; i < commands.size(); i++)
        clips[i] = WithinTarget(target, commands[i].clip);
    // Rows [coverLo, coverHi) that the frame's first rectangle covers edge to edge with opaque
    // texels (a wallpaper): clearing them first would change nothing.
    int coverLo = 0, coverHi = 0;
    if (!commands.empty() && commands[0].indexCount >= 6) {
        const DrawCommand& c = commands[0];
        const int* at = indices + c.firstIndex;
        const SDL_Vertex &a = vertices[at[0]], &d = vertices[at[2]];
        if (c.image && c.image->opaque && !c.image->texels.empty() && IsRect(vertices, at) &&
            a.color.a == 255 && clips[0].x == 0 && clips[0].w == target.width &&
            Ceil(std::min(a.position.x, d.position.x) - 0.5f) <= 0 &&
            Ceil(std::max(a.position.x, d.position.x) - 0.5f) >= target.width) {
            // Whole rows only: a row whose centre line is strictly inside.
            const float top = std::min(a.position.y, d.position.y),
                        bottom = std::max(a.position.y, d.position.y);
            coverLo = std::max(clips[0].y, Ceil(top));
            coverHi = std::min(clips[0].y + clips[0].h, static_cast<int>(std::floor(bottom)));
        }
    }
    std::atomic<int64_t> drawn{0};
    auto drawRows = [&](int rowLo, int rowHi) {
        if (rowLo < coverLo || rowHi > coverHi) ClearRows(target, clear, rowLo, rowHi);
        int64_t pixels = 0;
        for (size_t i = 0; i < commands.size(); i++) {
            const DrawCommand& c = commands[i];
            pixels += DrawRows(target, c.image, vertices, indices + c.firstIndex, c.indexCount, clips[i],
                               rowLo, rowHi, options.avx2);
        }
        drawn.fetch_add(pixels, std::memory_order_relaxed);
    };
    // Pieces that stay in the processor's cache while every batch is drawn over them.
    const int cacheRows = std::max(MIN_BAND_ROWS, CACHE_PIXELS / target.width);
    if (!parallel) {
        const int rows = bands == 1 ? target.height : cacheRows;
        for (int lo = 0; lo < target.height; lo += rows)
            drawRows(lo, std::min(target.height, lo + rows));
        return drawn.load();
    }
    BandPool::Get().Run(target.height, bands > 1 ? bands : 0, MIN_BAND_ROWS, cacheRows, drawRows);
    return drawn.load();
}

} // namespace RasterDetail
