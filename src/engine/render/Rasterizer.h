#pragma once
// The software surfaces' own triangle rasterizer: textured, tinted, alpha-blended triangles into a
// 32-bit ARGB buffer, with nearest-texel sampling at pixel centres and a fill rule that draws a
// pixel on an edge shared by two triangles exactly once (so a quad's diagonal never shows through
// a half-transparent sprite). Not for game code.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace RasterDetail {

// Premultiplied ARGB texels, with box-filtered half-size copies for drawing it smaller (a sprite
// drawn at a quarter of its pixels samples the quarter-size copy instead of skipping texels).
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> texels;
    std::vector<Image> smaller; // [0] half size, [1] quarter size, ...
};

struct Target {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0; // in pixels
};

// `rgba` straight alpha, top row first.
Image FromRgba(const uint8_t* rgba, int width, int height);
void Clear(Target& target, uint32_t argb);
// Triangles of `vertices` (positions in target pixels, colours straight, texture coordinates 0..1)
// picked by `indices`, clipped to `clip`. A null image draws plain colour.
void DrawTriangles(Target& target, const Image* image, const SDL_Vertex* vertices, const int* indices,
                   int indexCount, const SDL_Rect& clip);

} // namespace RasterDetail
