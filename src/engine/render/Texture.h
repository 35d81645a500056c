#pragma once
// A picture held on the CPU side: RGBA, 8 bits per channel, straight (not premultiplied) alpha, rows
// from the top of the image down. Loading or creating a texture needs no window, so headless code
// can inspect sizes and pixels; a renderer makes its GPU copy the first time it draws the texture
// and remakes it after a change (SetPixels bumps the version).
//
// A PNG loaded from a file is decoded on first use: loading reads the size from the file's header,
// and the pixels are decoded the first time anything reads or changes them (a renderer drawing the
// texture, GetPixel, pixels(), SavePng). A run that never draws a picture never pays for decoding
// it. Other formats decode at load.
#include "engine/Math.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
    // when it is missing or is not a picture. A PNG whose header is sound but whose pixels turn out
    // not to decode is logged (naming the file, "at first use") when first used and reads clear.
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
    const std::vector<uint8_t>& pixels() const {
        EnsureDecoded();
        return rgba;
    }
    // Calls `use` with the width * height * 4 bytes of pixels() for the length of the call. A picture
    // from a file not decoded yet is decoded for the call and not kept, so a reader that makes a copy
    // of its own (a renderer, a grey version) leaves the picture held once; it stays undecoded.
    void UsePixels(const std::function<void(const uint8_t* rgba)>& use) const;
    // False while the pixels of a file loaded on first use have not been decoded yet.
    bool decoded() const { return !pendingFile.load(std::memory_order_acquire); }
    // Replaces every pixel (a pending decode is dropped); a wrong size is logged and ignored.
    void SetPixels(std::vector<uint8_t> pixels);
    // Writes a PNG; false and a log line on failure.
    bool SavePng(const std::string& file) const;

    // Linear filtering when scaled (default); false gives nearest-neighbour (pixel art, probes).
    bool smooth = true;

    // For renderers: unique per texture and never reused, and a counter moved by every change.
    uint64_t id() const { return textureId; }
    uint64_t version() const { return pixelVersion; }
    // For renderers, once they hold their own copy: a picture decoded from its file and not changed
    // since lets its decoded pixels go (the file decodes again when anything reads them later), so
    // its pixels are held once. Pixels made or changed in memory are kept. No reference returned by
    // pixels() may be held across this call.
    void ReleaseDecodedPixels() const;

  private:
    Texture(int width, int height, std::string name);
    void EnsureDecoded() const {
        if (pendingFile.load(std::memory_order_acquire)) Decode();
    }
    void Decode() const;
    int w = 1, h = 1;
    std::string textureName;
    // The pixels are the texture's state as seen from outside; a deferred decode fills them in
    // from `sourceFile` on the first read, from any thread, once.
    mutable std::vector<uint8_t> rgba;
    std::string sourceFile;
    mutable std::atomic<bool> pendingFile{false};
    mutable bool undecodable = false; // the file's pixels did not decode: the clear stand-in stays
    mutable std::mutex decodeMutex;
    uint64_t textureId = 0;
    uint64_t pixelVersion = 1;
};
