#pragma once
// A picture held on the CPU side: RGBA, 8 bits per channel, straight (not premultiplied) alpha, rows
// from the top of the image down. Loading or creating a texture needs no window, so headless code
// can inspect sizes and pixels; a renderer makes its GPU copy the first time it draws the texture
// and remakes it after a change (SetPixels bumps the version).
#include "engine/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 FromColor(Color c);
    Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

class Texture {
  public:
    // A texture of width x height pixels, all `fill`. Sizes below 1 become 1.
    static std::shared_ptr<Texture> Create(int width, int height, Color32 fill = {}, std::string name = {});
    // `rgba` holds width * height * 4 bytes; a wrong size is logged and gives nullptr.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                               std::string name = {});
    // A PNG (or any format the image loader knows) on disk; nullptr and a log line naming the file
    // when it is missing or does not decode.
    static std::shared_ptr<Texture> LoadFile(const std::string& file, std::string name = {});

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    int width() const { return w; }
    int height() const { return h; }
    const std::string& name() const { return textureName; }
    // (x, y) from the top-left pixel; outside the picture gives a clear pixel.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    const std::vector<uint8_t>& pixels() const { return rgba; }
    // Replaces every pixel; a wrong size is logged and ignored.
    void SetPixels(std::vector<uint8_t> pixels);
    // Writes a PNG; false and a log line on failure.
    bool SavePng(const std::string& file) const;

    // Linear filtering when scaled (default); false gives nearest-neighbour (pixel art, probes).
    bool smooth = true;

    // For renderers: unique per texture and never reused, and a counter moved by every change.
    uint64_t id() const { return textureId; }
    uint64_t version() const { return pixelVersion; }

  private:
    Texture(int width, int height, std::string name);
    int w = 1, h = 1;
    std::string textureName;
    std::vector<uint8_t> rgba;
    uint64_t textureId = 0;
    uint64_t pixelVersion = 1;
};
