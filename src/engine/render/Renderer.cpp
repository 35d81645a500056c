// The SDL renderer backend, windowed and software.
//
// Supports: one resizable window with an accelerated renderer (software when none is available),
// vsync when asked; any number of off-screen software surfaces (screenshots, benchmarks). Both draw
// a DrawList the same way: triangles batched per texture and clip, texts through a cache of
// rasterized blocks. The window hands each batch to SDL_RenderGeometry (textures premultiplied and
// blended as such where the renderer has custom blending, so filtered edges fade); a surface records the
// batches and has the rasterizer draw the whole frame at the end, in bands on worker threads.
// Limits: clipping is axis-aligned (a rotated mask clips to its bounds); the software renderer
// samples textures nearest-neighbour and squeezes texture coordinates by up to one texel at the far
// edges (SDL's triangle blitter), never sampling past a sprite's rect. Depends on SDL2, SDL2_ttf
// (TextRaster); pictures come through Texture.
#include "engine/render/Renderer.h"

#include "engine/Debug.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/RendererBackend.h"
#include "engine/render/TextInternal.h"
#include "engine/render/TextRaster.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float REF_W = static_cast<float>(Renderer::REFERENCE_WIDTH);
constexpr float REF_H = static_cast<float>(Renderer::REFERENCE_HEIGHT);
// Text textures unused for this many frames of their backend are dropped.
constexpr uint64_t TEXT_IDLE_FRAMES = 180;
constexpr size_t TEXT_CACHE_LIMIT = 1024;

std::vector<RenderBackend*>& Backends() {
    // Never freed: textures held by static caches may be destroyed after everything else.
    static auto* list = new std::vector<RenderBackend*>();
    return *list;
}

SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

size_t HashCombine(size_t seed, size_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

size_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Text pixels follow the transform's scale in half-octave steps, so a punch or pop does not
// re-rasterize every frame while a scaled-down panel still gets crisp text.
float QuantizedScale(const Affine2D& m) {
    float len = std::sqrt(m.axisY.x * m.axisY.x + m.axisY.y * m.axisY.y);
    if (len <= 1e-4f) return 1;
    float steps = std::round(std::log2(len) * 2) / 2;
    return std::exp2(std::clamp(steps, -3.f, 2.f));
}

} // namespace

size_t RenderBackend::TextKeyHash::operator()(const TextKey& k) const {
    size_t h = TextDetail::HashSettings(k.settings);
    h = HashCombine(h, FloatBits(k.scale));
    return HashCombine(h, static_cast<size_t>(k.monochrome) | static_cast<size_t>(k.grey) << 1);
}

RenderBackend::RenderBackend(SDL_Renderer* r) : renderer(r) {
    Backends().push_back(this);
    const SDL_BlendMode over = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // Renderers without custom blending (SDL's software one) keep straight alpha.
    if (SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        premultiplied = SDL_SetTextureBlendMode(probe, over) == 0;
        SDL_DestroyTexture(probe);
    }
    if (premultiplied) blendMode = over;
}

RenderBackend::RenderBackend(SDL_Surface* target) : surface(target) {
    Backends().push_back(this);
}

void RenderBackend::SetTarget(SDL_Surface* target) {
    SDL_assert(surface && target);
    surface = target;
}

RenderBackend::~RenderBackend() {
    std::erase(Backends(), this);
    for (auto& [id, t] : textures)
        Free(t.image);
    for (auto& [key, t] : texts)
        Free(t.image);
    Free(white);
}

void RenderBackend::Free(Image* image) {
    if (!image) return;
    if (image->sdl) SDL_DestroyTexture(image->sdl);
    delete image;
}

void RenderBackend::Forget(uint64_t id) {
    if (auto it = textures.find(id); it != textures.end()) {
        Free(it->second.image);
        textures.erase(it);
    }
}

RenderBackend::Image* RenderBackend::Upload(int w, int h, const uint8_t* rgba, bool smooth) {
    if (surface) return new Image{nullptr, RasterDetail::FromRgba(rgba, w, h)};
    // The texture takes the pixels' own byte order: renderers that have it (OpenGL's) upload the
    // rows as they are, others convert inside SDL. Either way no full-size copy is made here.
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Debug::LogError(std::string("Renderer: cannot create a ") + std::to_string(w) + "x" +
                        std::to_string(h) + " texture: " + SDL_GetError());
        return nullptr;
    }
    if (premultiplied) {
        // A band of rows at a time, so no full-size copy of a large picture is made.
        constexpr int BAND = 64;
        std::vector<uint8_t> band(static_cast<size_t>(w) * std::min(h, BAND) * 4);
        for (int y0 = 0; y0 < h; y0 += BAND) {
            const int rows = std::min(BAND, h - y0);
            const uint8_t* from = rgba + static_cast<size_t>(y0) * w * 4;
            for (size_t i = 0; i < static_cast<size_t>(w) * rows * 4; i += 4) {
                const unsigned a = from[i + 3];
                for (int c = 0; c < 3; c++)
                    band[i + c] = static_cast<uint8_t>((from[i + c] * a + 127) / 255);
                band[i + 3] = static_cast<uint8_t>(a);
            }
            const SDL_Rect bandRect{0, y0, w, rows};
            SDL_UpdateTexture(t, &bandRect, band.data(), w * 4);
        }
    } else {
        SDL_UpdateTexture(t, nullptr, rgba, w * 4);
    }
    SDL_SetTextureBlendMode(t, blendMode);
    SDL_SetTextureScaleMode(t, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return new Image{t, {}};
}

RenderBackend::Image* RenderBackend::TextureFor(const Texture* texture) {
    if (!texture) {
        // The rasterizer draws plain colour without an image; SDL needs a white texel.
        if (!white && !surface) {
            const uint8_t px[4] = {255, 255, 255, 255};
            white = Upload(1, 1, px, false);
        }
        return white;
    }
    auto it = textures.find(texture->id());
    if (it != textures.end() && it->second.version == texture->version()) return it->second.image;
    if (it != textures.end()) {
        Free(it->second.image);
        textures.erase(it);
    }
    Image* t = nullptr;
    texture->UsePixels(
        [&](const uint8_t* rgba) { t = Upload(texture->width(), texture->height(), rgba, texture->smooth); });
    if (t) {
        textures[texture->id()] = {t, texture->version()};
        // The copy made here is the one drawn from; a picture from a file that something else had
        // decoded need not keep its own.
        texture->ReleaseDecodedPixels();
    }
    return t;
}

const RenderBackend::CachedText* RenderBackend::TextFor(const TextDraw& draw, float scale,
                                                        RenderStats& stats) {
    // The base alpha goes on the vertices, so a fading label is rasterized once.
    lookup.settings = draw.settings;
    lookup.settings.color.a = 1;
    lookup.scale = scale;
    lookup.monochrome = draw.monochrome;
    lookup.grey = draw.grey;
    auto it = texts.find(lookup);
    if (it == texts.end()) {
        TextKey key = lookup;
        TextDetail::RasterText raster =
            TextDetail::Rasterize(key.settings, scale, draw.monochrome, draw.grey);
        CachedText entry;
        entry.width = raster.width;
        entry.height = raster.height;
        entry.pad = raster.pad;
        entry.offsetX = raster.block.offsetX;
        entry.offsetY = raster.block.offsetY;
        if (raster.width > 0 && raster.height > 0)
            entry.image = Upload(raster.width, raster.height, raster.rgba.data(), true);
        stats.textsRasterized++;
        it = texts.emplace(std::move(key), entry).first;
    }
    it->second.lastFrame = frame;
    return &it->second;
}

void RenderBackend::EvictTexts() {
    if (frame % 60 != 0 && texts.size() <= TEXT_CACHE_LIMIT) return;
    uint64_t idle = texts.size() > TEXT_CACHE_LIMIT ? 1 : TEXT_IDLE_FRAMES;
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.lastFrame >= idle) {
            Free(it->second.image);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

RenderStats RenderBackend::Draw(const DrawList& list, int targetW, int targetH, Color clear) {
    RenderStats stats;
    frame++;
    stats.items = list.itemCount();
    float s = std::min(targetW / REF_W, targetH / REF_H);
    float ox = (targetW - REF_W * s) / 2, oy = (targetH - REF_H * s) / 2;
    auto toPixel = [&](Vector2 p) { return SDL_FPoint{ox + p.x * s, oy + (REF_H - p.y) * s}; };
    // A vertex colour multiplies the texel: over premultiplied texels the tint is premultiplied too.
    // The rasterizer takes the straight tint.
    const bool premultiply = premultiplied && !surface;
    auto tint = [premultiply](Color c) {
        return ToSdl(premultiply ? Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a} : c);
    };
    auto clipPixels = [&](Rect r) {
        int x0 = static_cast<int>(std::floor(ox + r.xMin() * s)),
            x1 = static_cast<int>(std::ceil(ox + r.xMax() * s));
        int y0 = static_cast<int>(std::floor(oy + (REF_H - r.yMax()) * s));
        int y1 = static_cast<int>(std::ceil(oy + (REF_H - r.yMin()) * s));
        return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    };

    SDL_Color c = ToSdl(clear);
    RasterDetail::Target target;
    const uint32_t clearArgb = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
    if (surface) {
        // Cleared and drawn at the end, from the recorded batches; the rasterizer's threads wake
        // meanwhile.
        RasterDetail::ExpectFrame(surface->w, surface->h);
        target = {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
        commands.clear();
    } else {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(renderer);
    }
    auto setClip = [&](const SDL_Rect& r) {
        if (surface) rasterClip = r;
        // SDL treats an empty clip as "no clip"; a 0-size rect must still hide everything.
        else if (r.w == 0 || r.h == 0)
            SDL_RenderSetClipRect(renderer, &emptyClip);
        else
            SDL_RenderSetClipRect(renderer, &r);
    };

    // Nothing leaves the reference screen: what lies beyond it (off-screen holders) stays out of the
    // letterbox bars.
    clips.assign(1, clipPixels({0, 0, REF_W, REF_H}));
    setClip(clips.back());

    Image* batchTexture = nullptr;
    bool batchOpen = false;
    batchVerts.clear();
    batchIdx.clear();
    // A software surface keeps every batch's vertices and indices of the frame (the open batch's
    // indices start at `batchFirst`) and records the batch as a command; a window draws and forgets.
    size_t batchFirst = 0;
    auto flush = [&] {
        const size_t count = batchIdx.size() - batchFirst;
        if (batchOpen && count > 0) {
            if (surface)
                commands.push_back({batchTexture ? &batchTexture->raster : nullptr,
                                    static_cast<int>(batchFirst), static_cast<int>(count), rasterClip});
            else
                SDL_RenderGeometry(renderer, batchTexture ? batchTexture->sdl : nullptr, batchVerts.data(),
                                   static_cast<int>(batchVerts.size()), batchIdx.data(),
                                   static_cast<int>(batchIdx.size()));
            stats.drawCalls++;
            stats.triangles += static_cast<int>(count / 3);
        }
        if (surface) {
            batchFirst = batchIdx.size();
        } else {
            batchVerts.clear();
            batchIdx.clear();
        }
        batchOpen = false;
    };
    auto begin = [&](Image* t) {
        if (batchOpen && t == batchTexture) return;
        flush();
        batchTexture = t;
        batchOpen = true;
    };

    // The letterbox bars in the colours asked for: an untextured batch over the whole target, drawn
    // first.
    const std::vector<Color>& stops = Renderer::letterboxColors();
    if (!stops.empty() && (ox >= 0.5f || oy >= 0.5f)) {
        setClip({0, 0, targetW, targetH});
        begin(nullptr);
        auto quad = [&](float x0, float y0, float x1, float y1, Color top, Color bottom) {
            if (x1 <= x0 || y1 <= y0) return;
            const int base = static_cast<int>(batchVerts.size());
            batchVerts.push_back({{x0, y0}, tint(top), {0, 0}});
            batchVerts.push_back({{x1, y0}, tint(top), {0, 0}});
            batchVerts.push_back({{x1, y1}, tint(bottom), {0, 0}});
            batchVerts.push_back({{x0, y1}, tint(bottom), {0, 0}});
            for (int i : {0, 1, 2, 0, 2, 3})
                batchIdx.push_back(base + i);
        };
        const float W = static_cast<float>(targetW), H = static_cast<float>(targetH);
        const float top = oy, bottom = oy + REF_H * s, right = ox + REF_W * s;
        quad(0, 0, W, top, stops.front(), stops.front());
        quad(0, bottom, W, H, stops.back(), stops.back());
        const size_t bands = std::max<size_t>(1, stops.size() - 1);
        for (size_t i = 0; i < bands; ++i) {
            const Color a = stops[i], b = stops[std::min(i + 1, stops.size() - 1)];
            const float y0 = top + (bottom - top) * i / bands, y1 = top + (bottom - top) * (i + 1) / bands;
            quad(0, y0, ox, y1, a, b);
            quad(right, y0, W, y1, a, b);
        }
        flush();
        setClip(clips.back());
    }

    const auto& verts = list.vertices();
    const auto& idx = list.indices();
    for (const auto& item : list.drawItems()) {
        switch (item.kind) {
        case DrawItemKind::Triangles: {
            if (item.indexCount == 0) break;
            Image* t = TextureFor(item.texture);
            if (!t && (item.texture || !surface)) break;
            begin(t);
            int base = static_cast<int>(batchVerts.size());
            for (int i = 0; i < item.vertexCount; i++) {
                const DrawVertex& v = verts[item.firstVertex + i];
                batchVerts.push_back({toPixel(v.position), tint(v.color), {v.uv.x, v.uv.y}});
            }
            for (int i = 0; i < item.indexCount; i++)
                batchIdx.push_back(idx[item.firstIndex + i] - item.firstVertex + base);
            break;
        }
        case DrawItemKind::Text: {
            const TextDraw& draw = list.texts()[item.text];
            float alpha = draw.alpha * draw.settings.color.a;
            if (alpha <= 0) break;
            stats.texts++;
            float rasterScale = s * QuantizedScale(draw.toCanvas);
            const CachedText* text = TextFor(draw, rasterScale, stats);
            if (!text || !text->image) break;
            begin(text->image);
            const Rect& r = draw.localRect;
            float x0 = r.xMin() + (text->offsetX - text->pad) / rasterScale;
            float yTop = r.yMax() - (text->offsetY - text->pad) / rasterScale;
            float w = text->width / rasterScale, h = text->height / rasterScale;
            SDL_Color col = tint({1, 1, 1, alpha});
            int base = static_cast<int>(batchVerts.size());
            batchVerts.push_back({toPixel(draw.toCanvas.Apply({x0, yTop - h})), col, {0, 1}});
            batchVerts.push_back({toPixel(draw.toCanvas.Apply({x0, yTop})), col, {0, 0}});
            batchVerts.push_back({toPixel(draw.toCanvas.Apply({x0 + w, yTop})), col, {1, 0}});
            batchVerts.push_back({toPixel(draw.toCanvas.Apply({x0 + w, yTop - h})), col, {1, 1}});
            for (int i : {0, 1, 2, 0, 2, 3})
                batchIdx.push_back(base + i);
            break;
        }
        case DrawItemKind::PushClip: {
            flush();
            SDL_Rect r = clipPixels(item.clip), top = clips.back(), out;
            if (!SDL_IntersectRect(&r, &top, &out)) out = {top.x, top.y, 0, 0};
            clips.push_back(out);
            setClip(out);
            break;
        }
        case DrawItemKind::PopClip: {
            flush();
            if (clips.size() > 1) clips.pop_back();
            setClip(clips.back());
            break;
        }
        }
    }
    flush();
    // The images the commands point at live at least until the texts are evicted below.
    if (surface)
        stats.pixels =
            RasterDetail::DrawFrame(target, clearArgb, batchVerts.data(), batchIdx.data(), commands);
    if (renderer) SDL_RenderSetClipRect(renderer, nullptr);
    EvictTexts();
    stats.cachedTexts = static_cast<int>(texts.size());
    return stats;
}

namespace RenderDetail {

void ForgetTexture(uint64_t textureId) {
    for (RenderBackend* b : Backends())
        b->Forget(textureId);
}

} // namespace RenderDetail

// ---------------------------------------------------------------------------------------------
// Software surfaces

struct SoftwareSurface::Impl {
    SDL_Surface* surface = nullptr;
    std::unique_ptr<RenderBackend> backend;
    DrawList frame; // refilled by each DrawScene, keeping its storage
};

SoftwareSurface::SoftwareSurface(int width, int height) : impl(std::make_unique<Impl>()) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) {
        Debug::LogError(std::string("Renderer: no software surface of ") + std::to_string(width) + "x" +
                        std::to_string(height) + ": " + SDL_GetError());
        return;
    }
    impl->backend = std::make_unique<RenderBackend>(impl->surface);
}

SoftwareSurface::~SoftwareSurface() {
    impl->backend.reset();
    if (impl->surface) SDL_FreeSurface(impl->surface);
}

bool SoftwareSurface::ok() const {
    return impl->backend != nullptr;
}
int SoftwareSurface::width() const {
    return impl->surface ? impl->surface->w : 0;
}
int SoftwareSurface::height() const {
    return impl->surface ? impl->surface->h : 0;
}

RenderStats SoftwareSurface::Draw(const DrawList& list, Color clear) {
    if (!ok()) return {};
    RenderStats stats = impl->backend->Draw(list, width(), height(), clear);
    RendererDetail::SetLastStats(stats);
    return stats;
}

RenderStats SoftwareSurface::DrawScene(Color clear) {
    impl->frame.Clear();
    Renderer::CollectFrame(impl->frame);
    return Draw(impl->frame, clear);
}

const void* SoftwareSurface::pixelData() const {
    return impl->surface ? impl->surface->pixels : nullptr;
}

std::shared_ptr<Texture> SoftwareSurface::ReadPixels() const {
    if (!ok()) return nullptr;
    return RenderDetail::FromSurface(impl->surface, "screenshot");
}

bool SoftwareSurface::SavePng(const std::string& path) const {
    if (!ok()) return false;
    std::string error;
    if (!RenderDetail::WritePng(impl->surface, path, error)) {
        Debug::LogError("Renderer: cannot write the screenshot '" + path + "': " + error);
        return false;
    }
    return true;
}
