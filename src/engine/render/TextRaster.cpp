/*
 * Paints a text into a straight-alpha RGBA buffer. Rasterize lays the text out first, sizes the
 * buffer from the block plus padding, then takes the runs line by line: SDL_ttf draws each one in
 * white, the result becomes ARGB8888, is resized if its face asks for it, and Composite blends it
 * in with a tint. HalveSurface does the coarse part of large reductions. The grey conversion comes
 * last because it works on the blended colours.
 */
#include "engine/render/TextRaster.h"

#include "engine/render/Font.h"
#include "engine/render/FontInternal.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace {

// Porter-Duff "over" of one straight-alpha ARGB8888 surface onto the RGBA block at (x0, y0),
// the source colour multiplied by `tint` (or replaced by it when `replace`).
void Composite(TextDetail::RasterText& out, SDL_Surface* src, int x0, int y0, Color tint, bool replace) {
    SDL_LockSurface(src);
    const float tr = tint.r * 255, tg = tint.g * 255, tb = tint.b * 255;
    for (int y = 0; y < src->h; y++) {
        int dy = y0 + y;
        if (dy < 0 || dy >= out.height) continue;
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                                static_cast<size_t>(y) * src->pitch);
        for (int x = 0; x < src->w; x++) {
            int dx = x0 + x;
            if (dx < 0 || dx >= out.width) continue;
            uint32_t p = row[x];
            // The tint's alpha scales the glyph's coverage: a pixel with alpha 128 under a tint of
            // alpha 0.5 gives about 0.25.
            float sa = ((p >> 24) & 255) / 255.f * tint.a;
            if (sa <= 0) continue;
            float sr, sg, sb;
            if (replace) {
                sr = tr, sg = tg, sb = tb;
            } else {
                sr = ((p >> 16) & 255) * tint.r, sg = ((p >> 8) & 255) * tint.g, sb = (p & 255) * tint.b;
            }
            uint8_t* d = &out.rgba[(static_cast<size_t>(dy) * out.width + dx) * 4];
            float da = d[3] / 255.f;
            float oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            // Straight alpha needs the weighted sum divided by the resulting alpha, or translucent
            // edges would come out too dark. White at alpha 0.5 over opaque black gives oa = 1 and
            // 127.5 + 0.5, stored as 128. da and oa are computed beforehand, so overwriting d
            // cannot disturb them.
            auto mix = [&](float s, uint8_t dst) {
                return static_cast<uint8_t>(
                    std::clamp((s * sa + dst * da * (1 - sa)) / oa + 0.5f, 0.f, 255.f));
            };
            d[0] = mix(sr, d[0]);
            d[1] = mix(sg, d[1]);
            d[2] = mix(sb, d[2]);
            d[3] = static_cast<uint8_t>(std::clamp(oa * 255 + 0.5f, 0.f, 255.f));
        }
    }
    SDL_UnlockSurface(src);
}

// Halves an ARGB8888 surface by averaging 2 x 2 blocks (weighted by alpha, so clear pixels do not
// darken the edges). Scaling a 136 px emoji down to text size in one bilinear step would skip most
// of its pixels.
SDL_Surface* HalveSurface(SDL_Surface* src) {
    // Rounds down but never below 1. The min() clamps on the second row and column matter only for
    // a source side of 1, where the same pixel is sampled twice. The caller owns the returned
    // surface; src is not freed.
    int w = std::max(1, src->w / 2), h = std::max(1, src->h / 2);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_LockSurface(src);
    for (int y = 0; y < h; y++) {
        const uint32_t* r0 = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                               static_cast<size_t>(2 * y) * src->pitch);
        const uint32_t* r1 = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(src->pixels) +
            static_cast<size_t>(std::min(2 * y + 1, src->h - 1)) * src->pitch);
        uint32_t* o = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                                  static_cast<size_t>(y) * out->pitch);
        for (int x = 0; x < w; x++) {
            int x1 = std::min(2 * x + 1, src->w - 1);
            uint32_t px[4] = {r0[2 * x], r0[x1], r1[2 * x], r1[x1]};
            uint32_t a = 0, r = 0, g = 0, b = 0;
            for (uint32_t p : px) {
                uint32_t pa = p >> 24;
                a += pa;
                r += ((p >> 16) & 255) * pa;
                g += ((p >> 8) & 255) * pa;
                b += (p & 255) * pa;
            }
            // Alpha is the rounded mean of four, while colour is divided by the summed alpha. Two
            // opaque red pixels beside two clear ones give a = 510, so alpha 128 with red still
            // 255. The zero test also guards the division.
            o[x] = a == 0 ? 0 : ((a + 2) / 4) << 24 | (r / a) << 16 | (g / a) << 8 | (b / a);
        }
    }
    SDL_UnlockSurface(src);
    return out;
}

} // namespace

namespace TextDetail {

RasterText Rasterize(const TextSettings& settings, float scale, bool monochrome, bool grey) {
    RasterText out;
    out.block = TextLayout::Layout(settings, scale);
    const TextBlock& b = out.block;
    // Nothing to draw leaves width, height and rgba empty, but the block is still filled in.
    if (b.lines.empty() || b.width <= 0) return out;
    const Font* font = settings.font ? settings.font : Font::Default();
    int pixelSize = static_cast<int>(b.pixelSize);
    // A pixel size of 30 gives ceil(4.5) + 1 = 6 pixels per side, so a block 100.2 wide needs 101
    // + 12 = 113.
    out.pad = static_cast<int>(std::ceil(pixelSize * 0.15f)) + 1;
    out.width = static_cast<int>(std::ceil(b.width)) + 2 * out.pad;
    out.height = static_cast<int>(std::ceil(b.height)) + 2 * out.pad;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    // The baseline comes from face 0 for every line, so runs in other faces sit on the same one.
    // If that face does not open, 0.8 of the pixel size stands in for its ascent.
    FontDetail::Face primary = FontDetail::Open(*font, 0, pixelSize, false, false);
    float baselineOffset = primary.font ? primary.ascent : pixelSize * 0.8f;
    const SDL_Color white{255, 255, 255, 255};
    for (const auto& line : b.lines) {
        float baseline = line.y + baselineOffset;
        for (const auto& run : line.runs) {
            if (run.text.empty()) continue;
            FontDetail::Face face = FontDetail::Open(*font, run.face, pixelSize, run.bold, run.italic);
            if (!face.font) continue;
            // White glyphs keep the shape in alpha, so multiplying by the tint later yields
            // exactly the tint's colour. A run that fails to render or convert is skipped and the
            // rest are still drawn.
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face.font, run.text.c_str(), white);
            if (!glyphs) continue;
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            if (!argb) continue;
            if (face.scale != 1) {
                int w = std::max(1, static_cast<int>(std::lround(argb->w * face.scale)));
                int h = std::max(1, static_cast<int>(std::lround(argb->h * face.scale)));
                // Halve while the surface is at least twice the target, then stretch the
                // remainder. With 136 pixels and a scale of 0.15 the target is 20: 136, 68, 34,
                // then one linear step to 20. If halving fails, argb is still valid and goes on to
                // the stretch.
                while (argb->w >= 2 * w && argb->h >= 2 * h) {
                    SDL_Surface* half = HalveSurface(argb);
                    if (!half) break;
                    SDL_FreeSurface(argb);
                    argb = half;
                }
                SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
                // Whatever happens here, argb ends up as the one surface left to free. When the
                // stretch fails it keeps the size it had reached.
                if (scaled && SDL_SoftStretchLinear(argb, nullptr, scaled, nullptr) == 0) {
                    SDL_FreeSurface(argb);
                    argb = scaled;
                } else if (scaled) {
                    SDL_FreeSurface(scaled);
                }
            }
            int x = out.pad + static_cast<int>(std::lround(line.x + run.x));
            // Subtracting the run's own ascent puts its baseline on the line's: with a baseline at
            // 16, a face of ascent 20 starts 4 pixels above the block, inside the padding.
            int y = out.pad + static_cast<int>(std::lround(baseline - face.ascent));
            // Monochrome ignores tag colours. A colour face gets a white tint, so its own colours
            // survive and only the run's alpha applies.
            Color tint = monochrome ? settings.color : face.color ? Color{1, 1, 1, run.color.a} : run.color;
            Composite(out, argb, x, y, tint, monochrome);
            SDL_FreeSurface(argb);
        }
    }
    if (grey) {
        for (size_t i = 0; i < out.rgba.size(); i += 4) {
            // Alpha is left alone. Pure red gives 76.2 and is stored as 76; white stays 255.
            float l = 0.299f * out.rgba[i] + 0.587f * out.rgba[i + 1] + 0.114f * out.rgba[i + 2];
            uint8_t v = static_cast<uint8_t>(std::clamp(l + 0.5f, 0.f, 255.f));
            out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = v;
        }
    }
    return out;
}

} // namespace TextDetail
