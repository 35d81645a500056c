#include "engine/render/Texture.h"

#include "engine/Debug.h"
#include "engine/render/RenderInternal.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

std::atomic<uint64_t> nextTextureId{1};

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

} // namespace

Color32 Color32::FromColor(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Texture::Texture(int width, int height, std::string name)
    : w(std::max(1, width)), h(std::max(1, height)), textureName(std::move(name)),
      textureId(nextTextureId.fetch_add(1)) {}

Texture::~Texture() {
    RenderDetail::ForgetTexture(textureId);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, Color32 fill, std::string name) {
    std::shared_ptr<Texture> t(new Texture(width, height, std::move(name)));
    t->rgba.resize(static_cast<size_t>(t->w) * t->h * 4);
    for (size_t i = 0; i < t->rgba.size(); i += 4) {
        t->rgba[i] = fill.r;
        t->rgba[i + 1] = fill.g;
        t->rgba[i + 2] = fill.b;
        t->rgba[i + 3] = fill.a;
    }
    return t;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> pixels,
                                             std::string name) {
    if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * height * 4) {
        Debug::LogError("Texture '" + name + "': " + std::to_string(pixels.size()) + " bytes do not make " +
                        std::to_string(width) + "x" + std::to_string(height) + " RGBA pixels");
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture(width, height, std::move(name)));
    t->rgba = std::move(pixels);
    return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& file, std::string name) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        Debug::LogError("Texture: cannot load '" + file + "': " + IMG_GetError());
        return nullptr;
    }
    auto t = RenderDetail::FromSurface(loaded, name.empty() ? file : std::move(name));
    SDL_FreeSurface(loaded);
    if (!t) Debug::LogError("Texture: cannot convert '" + file + "': " + SDL_GetError());
    return t;
}

Color32 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {};
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    pixelVersion++;
}

void Texture::SetPixels(std::vector<uint8_t> pixels) {
    if (pixels.size() != rgba.size()) {
        Debug::LogError("Texture '" + textureName + "': SetPixels got " + std::to_string(pixels.size()) +
                        " bytes, needs " + std::to_string(rgba.size()));
        return;
    }
    rgba = std::move(pixels);
    pixelVersion++;
}

bool Texture::SavePng(const std::string& file) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Debug::LogError("Texture: cannot save '" + file + "': " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) Debug::LogError("Texture: cannot save '" + file + "': " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

namespace RenderDetail {

std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name) {
    // A decoded RGBA picture (what the image loader gives for most PNGs) is copied once, straight
    // into the texture's pixels; anything else is converted first. The pixels are built from the
    // rows, never zero-filled first: big pictures cost their copy only.
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    std::vector<uint8_t> pixels;
    SDL_LockSurface(rgba);
    const auto* first = static_cast<const uint8_t*>(rgba->pixels);
    if (static_cast<size_t>(rgba->pitch) == row) {
        pixels.assign(first, first + row * rgba->h);
    } else {
        pixels.reserve(row * rgba->h);
        for (int y = 0; y < rgba->h; y++) {
            const uint8_t* from = first + static_cast<size_t>(y) * rgba->pitch;
            pixels.insert(pixels.end(), from, from + row);
        }
    }
    SDL_UnlockSurface(rgba);
    int w = rgba->w, h = rgba->h;
    if (rgba != surface) SDL_FreeSurface(rgba);
    return Texture::FromPixels(w, h, std::move(pixels), std::move(name));
}

} // namespace RenderDetail
