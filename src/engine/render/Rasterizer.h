#pragma once
// The software surfaces' own triangle rasterizer: textured, tinted, alpha-blended triangles into a
// 32-bit ARGB buffer, with nearest-texel sampling at pixel centres and a fill rule that draws a
// pixel on an edge shared by two triangles exactly once (so a quad's diagonal never shows through
// a half-transparent sprite). A whole frame is drawn in horizontal bands spread over a pool of
// worker threads; every band gives the pixels a single pass over the whole target would. Not for
// game code.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace RasterDetail {

// Premultiplied ARGB texels, with box-filtered half-size copies for drawing it smaller (a sprite
// drawn at a quarter of its pixels samples the quarter-size copy instead of skipping texels).
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> texels;
    // Texel columns [inkX0, inkX1) and rows [inkY0, inkY1) hold every texel that is not clear (0);
    // the rest are skipped without sampling. The defaults cover the whole image.
    int inkX0 = 0, inkY0 = 0, inkX1 = 1 << 30, inkY1 = 1 << 30;
    std::vector<Image> smaller; // [0] half size, [1] quarter size, ...
    // Every texel opaque (in every copy): what is drawn over with it needs no clearing first.
    bool opaque = false;
};

struct Target {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0; // in pixels
};

// One batch of a frame: the triangles picked by the frame's indices [firstIndex, firstIndex +
// indexCount), drawn with `image` (null: plain colour) and clipped to `clip`.
struct DrawCommand {
    const Image* image = nullptr;
    int firstIndex = 0, indexCount = 0;
    SDL_Rect clip{0, 0, 0, 0};
};

struct FrameOptions {
    // 0: pieces of rows small enough to stay in the cache, on the calling thread for a small target,
    // otherwise handed to the threads as they free up (larger pieces first, smaller ones last).
    // 1: one pass. More: that many equal bands on the threads.
    int bands = 0;
    // The 8-pixel AVX2 span loop where the processor has one; false keeps to the 2-pixel loop.
    bool avx2 = true;
};

// `rgba` straight alpha, top row first.
Image FromRgba(const uint8_t* rgba, int width, int height);
// Clears the target to `clear` and draws the triangles of every command in order, each clipped to
// its clip and the target. Vertices: positions in target pixels, colours straight, texture
// coordinates 0..1. Returns when the whole frame is drawn, with the pixels drawn (every pixel of
// every span, clear texels included; the clear not counted); calls from several threads take turns.
int64_t DrawFrame(Target& target, uint32_t clear, const SDL_Vertex* vertices, const int* indices,
                  const std::vector<DrawCommand>& commands, const FrameOptions& options = {});
// Processors this process may run on (a container or `taskset` may allow fewer than the machine has).
int UsableCores();
// Threads DrawFrame draws a target of this size with, the calling thread included.
int ThreadsFor(int width, int height);
// A frame of this size is about to be drawn: wakes the worker threads now, so they are running when
// DrawFrame comes (they wait for it for a millisecond at most).
void ExpectFrame(int width, int height);

} // namespace RasterDetail
