#pragma once
// One drawing target with its caches: a texture per engine Texture (remade when its pixels
// change) and rasterized texts. Two kinds: an SDL renderer (a window; triangles through
// SDL_RenderGeometry) and a software surface (our own rasterizer writing the surface's pixels).
// Not for game code.
#include "engine/render/DrawList.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <filesystem>
#include <unordered_map>
#include <vector>

class RenderBackend {
  public:
    explicit RenderBackend(SDL_Renderer* renderer);
    // Draws into the pixels of an ARGB8888 (or xRGB8888) surface.
    explicit RenderBackend(SDL_Surface* rasterTarget);
    // Another surface of that kind to draw into (a window's, remade by a resize); the caches stay.
    void SetTarget(SDL_Surface* rasterTarget);
    ~RenderBackend();
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    // Clears to `clear` and draws the list with the reference screen fitted into targetW x targetH.
    RenderStats Draw(const DrawList& list, int targetW, int targetH, Color clear);
    void Forget(uint64_t textureId);

  private:
    // A texture as this target draws it.
    struct Image {
        SDL_Texture* sdl = nullptr;
        RasterDetail::Image raster;
    };
    struct CachedTexture {
        Image* image = nullptr;
        uint64_t version = 0;
    };
    struct TextKey {
        TextSettings settings;
        float scale = 1;
        bool monochrome = false, grey = false;
        bool operator==(const TextKey&) const = default;
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& k) const;
    };
    struct CachedText {
        Image* image = nullptr;
        int width = 0, height = 0, pad = 0;
        float offsetX = 0, offsetY = 0;
        uint64_t lastFrame = 0;
    };

    Image* Upload(int w, int h, const uint8_t* rgba, bool smooth);
    void Free(Image* image);
    Image* TextureFor(const Texture* texture);
    const CachedText* TextFor(const TextDraw& draw, float scale, RenderStats& stats);
    void EvictTexts();

    SDL_Renderer* renderer = nullptr;
    // The renderer's textures hold premultiplied colour and blend as such (where it can blend so):
    // its filtering then mixes a sprite's edge with the clear or translucent texels beside it
    // without darkening it, which straight alpha does wherever the screen is not drawn 1:1.
    bool premultiplied = false;
    SDL_BlendMode blendMode = SDL_BLENDMODE_BLEND;
    SDL_Surface* surface = nullptr; // raster target
    Image* white = nullptr;
    uint64_t frame = 0;
    std::unordered_map<uint64_t, CachedTexture> textures;
    std::unordered_map<TextKey, CachedText, TextKeyHash> texts;
    // The key of the text being looked up, filled in place so its text keeps its storage.
    TextKey lookup;
    SDL_Rect rasterClip{0, 0, 0, 0};
    std::vector<SDL_Vertex> batchVerts;
    std::vector<int> batchIdx;
    std::vector<RasterDetail::DrawCommand> commands; // the surface's batches of the frame being drawn
    std::vector<SDL_Rect> clips;                     // the clip stack of the frame being drawn
    const SDL_Rect emptyClip{-16, -16, 1, 1};
};

namespace RendererDetail {
void SetLastStats(const RenderStats& stats);
// Whether the device folder offers this process a graphics processor (a DRM card or render node,
// NVIDIA's control device, the WSL GPU). Where none is reachable, OpenGL could only be the driver's
// own software rasterizer, which holds a copy of every texture and keeps its shader compiler
// resident (some 60 MB of the process between them) and draws no faster than the software surface:
// the window then draws with the software surface. Only known on Linux; elsewhere true.
bool GpuDeviceVisible(const std::filesystem::path& devices = "/dev");
} // namespace RendererDetail
