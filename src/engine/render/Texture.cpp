#include "engine/render/Texture.h"

#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/SharedLibrary.h"
#include "engine/render/RenderInternal.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Atomic so that textures made on different threads get different ids. Counting starts at 1, which
// leaves 0, the member's default, unused.
std::atomic<uint64_t> nextTextureId{1};

// SDL2_image, opened with the first picture decoded or written: a run that only reads PNG headers
// (a headless start) never loads it nor its TIFF, WebP and JPEG libraries. SDL's naming of its
// satellite libraries for all of SDL 2.
constexpr const char* IMAGE_LIBRARY = "libSDL2_image-2.0.so.0";

struct ImageApi {
    decltype(&IMG_Load) Load = nullptr;
    decltype(&IMG_SavePNG_RW) SavePNG_RW = nullptr;
    bool Bind(SharedLibrary& lib) {
        return lib.Bind(Load, "IMG_Load") && lib.Bind(SavePNG_RW, "IMG_SavePNG_RW");
    }
};

// The image loader's IMG_Load; nullptr with SDL's error set when the loader is not there.
SDL_Surface* LoadImage(const std::string& file) {
    if (const ImageApi* images = SharedLibrary::Load<ImageApi>(IMAGE_LIBRARY))
        return images->Load(file.c_str());
    SDL_SetError("the image loader %s is not available", IMAGE_LIBRARY);
    return nullptr;
}

// Larger sides than this are refused from a header: the pixels would not fit a surface anyway.
constexpr uint32_t MAX_SIDE = 1u << 15;

// PNG stores numbers high byte first: 00 00 01 00 reads as 256. The bytes are widened before
// shifting so a high byte of 128 or more cannot overflow a signed int.
uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The CRC that PNG chunks carry, one table lookup per byte. The table is built on the first call,
// and the language makes that initialization safe across threads.
uint32_t Crc32(const unsigned char* data, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The size of a PNG from its signature and IHDR chunk (checked: length, CRC, a valid depth for the
// colour type); false for anything else, which then goes to the image loader at once.
bool PngSize(const std::string& file, int& width, int& height) {
    // 33 bytes cover the signature (8), the chunk's length (4) and type (4), its data (13) and the
    // CRC (4). A shorter file fails the read and returns false.
    unsigned char head[33];
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head, SIGNATURE, 8) != 0 || BigEndian32(head + 8) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    // The CRC covers type and data, 4 + 13 = 17 bytes from offset 12, but not the length field;
    // the stored value follows at offset 29.
    if (Crc32(head + 12, 17) != BigEndian32(head + 29)) return false;
    uint32_t w = BigEndian32(head + 16), h = BigEndian32(head + 20);
    // A side of exactly MAX_SIDE passes. The limit also keeps the casts to int below in range.
    if (w == 0 || h == 0 || w > MAX_SIDE || h > MAX_SIDE) return false;
    const int depth = head[24], colour = head[25];
    bool depthFits = false;
    switch (colour) {
    case 0:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2:
    case 4:
    case 6:
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    if (!depthFits || head[26] != 0 || head[27] != 0 || head[28] > 1) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Clamps first, then rounds to nearest: 0.5 becomes 127.5 and so 128, and 1.7 becomes 255.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

} // namespace

Color32 Color32::FromColor(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Leaves rgba empty. Whoever calls this must either fill in w * h * 4 bytes or mark a file as
// pending, because the accessors index by w and h without looking at the vector's size.
Texture::Texture(int width, int height, std::string name)
    : w(std::max(1, width)), h(std::max(1, height)), textureName(std::move(name)),
      textureId(nextTextureId.fetch_add(1)) {}

Texture::~Texture() {
    RenderDetail::ForgetTexture(textureId);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, Color32 fill, std::string name) {
    // The constructor is private, so std::make_shared could not call it. The size below uses the
    // clamped t->w and t->h: a request for 0 x 5 gives 1 x 5 and 20 bytes.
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
    // The sides are tested first, so a negative one never reaches the conversion to size_t.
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
    int width = 0, height = 0;
    if (PngSize(file, width, height)) {
        std::shared_ptr<Texture> t(new Texture(width, height, name.empty() ? file : std::move(name)));
        t->sourceFile = file;
        t->pendingFile.store(true, std::memory_order_release);
        return t;
    }
    SDL_Surface* loaded = LoadImage(file);
    if (!loaded) {
        Debug::LogError("Texture: cannot load '" + file + "': " + IMG_GetError());
        return nullptr;
    }
    auto t = RenderDetail::FromSurface(loaded, name.empty() ? file : std::move(name));
    SDL_FreeSurface(loaded);
    if (!t) Debug::LogError("Texture: cannot convert '" + file + "': " + SDL_GetError());
    return t;
}

void Texture::Decode() const {
    std::lock_guard lock(decodeMutex);
    if (!pendingFile.load(std::memory_order_relaxed)) return;
    std::string problem;
    if (SDL_Surface* loaded = LoadImage(sourceFile)) {
        int dw = 0, dh = 0;
        if (!RenderDetail::SurfacePixels(loaded, rgba, dw, dh))
            problem = std::string("cannot convert: ") + SDL_GetError();
        else if (dw != w || dh != h)
            problem = "the pixels are " + std::to_string(dw) + "x" + std::to_string(dh) +
                      ", the header said " + std::to_string(w) + "x" + std::to_string(h);
        SDL_FreeSurface(loaded);
    } else {
        problem = IMG_GetError();
    }
    if (!problem.empty()) {
        // The texture keeps its size and reads clear, so the screen using it still opens.
        Debug::LogError("Texture: cannot decode '" + sourceFile + "' at first use: " + problem +
                        "; drawn clear");
        rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        undecodable = true;
    }
    pendingFile.store(false, std::memory_order_release);
}

void Texture::UsePixels(const std::function<void(const uint8_t* rgba)>& use) const {
    if (pendingFile.load(std::memory_order_acquire)) {
        bool used = false;
        if (SDL_Surface* loaded = LoadImage(sourceFile)) {
            RenderDetail::ReadRgbaRows(loaded, [&](const uint8_t* first, size_t pitch, int dw, int dh) {
                if (dw != w || dh != h) return;
                const size_t row = static_cast<size_t>(w) * 4;
                if (pitch == row) {
                    use(first);
                } else {
                    std::vector<uint8_t> packed;
                    packed.reserve(row * h);
                    for (int y = 0; y < h; y++)
                        packed.insert(packed.end(), first + y * pitch, first + y * pitch + row);
                    use(packed.data());
                }
                used = true;
            });
            SDL_FreeSurface(loaded);
        }
        if (used) return;
        // The failure is logged and the clear stand-in kept, as at any first use.
    }
    use(pixels().data());
}

void Texture::ReleaseDecodedPixels() const {
    std::lock_guard lock(decodeMutex);
    // The version moves with every SetPixel and SetPixels: 1 is the file's pixels as decoded.
    if (sourceFile.empty() || undecodable || pixelVersion != 1 || pendingFile.load(std::memory_order_relaxed))
        return;
    std::vector<uint8_t>().swap(rgba);
    pendingFile.store(true, std::memory_order_release);
}

Color32 Texture::GetPixel(int x, int y) const {
    // Tested before decoding, so a read outside the picture does not trigger the decode.
    if (x < 0 || y < 0 || x >= w || y >= h) return {};
    EnsureDecoded();
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    // Decode before writing, or a later decode would overwrite the edit.
    EnsureDecoded();
    uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    pixelVersion++;
}

void Texture::SetPixels(std::vector<uint8_t> pixels) {
    const size_t needed = static_cast<size_t>(w) * h * 4;
    if (pixels.size() != needed) {
        Debug::LogError("Texture '" + textureName + "': SetPixels got " + std::to_string(pixels.size()) +
                        " bytes, needs " + std::to_string(needed));
        return;
    }
    // Waits for a decode running on another thread, then replaces its result. A thread still
    // waiting for the lock finds the flag cleared and leaves the new pixels alone.
    std::lock_guard lock(decodeMutex);
    rgba = std::move(pixels);
    pendingFile.store(false, std::memory_order_release);
    pixelVersion++;
}

bool Texture::SavePng(const std::string& file) const {
    EnsureDecoded();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Debug::LogError("Texture: cannot save '" + file + "': " + SDL_GetError());
        return false;
    }
    std::string error;
    const bool ok = RenderDetail::WritePng(s, file, error);
    if (!ok) Debug::LogError("Texture: cannot save '" + file + "': " + error);
    SDL_FreeSurface(s);
    return ok;
}

namespace RenderDetail {

bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    const ImageApi* images = SharedLibrary::Load<ImageApi>(IMAGE_LIBRARY);
    if (!images) {
        error = std::string("the image loader ") + IMAGE_LIBRARY + " is not available";
        return false;
    }
    // A stream that only appends to a string: the encoder's every write lands in memory.
    std::string png;
    SDL_RWops* out = SDL_AllocRW();
    if (!out) {
        error = SDL_GetError();
        return false;
    }
    out->hidden.unknown.data1 = &png;
    out->size = [](SDL_RWops* rw) -> Sint64 {
        return static_cast<std::string*>(rw->hidden.unknown.data1)->size();
    };
    out->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        // The encoder only asks where it is (the end); moving anywhere else is refused.
        const auto size = static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
        const Sint64 to = whence == RW_SEEK_SET ? offset : size + offset;
        return to == size ? size : -1;
    };
    out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    out->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    if (images->SavePNG_RW(surface, out, 1) != 0) {
        error = IMG_GetError();
        return false;
    }
    return AtomicFile::Write(path, png, &error);
}

bool ReadRgbaRows(
    SDL_Surface* surface,
    const std::function<void(const uint8_t* first, size_t pitch, int width, int height)>& read) {
    // A decoded RGBA picture (what the image loader gives for most PNGs) is read where it lies;
    // anything else is converted first.
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    SDL_LockSurface(rgba);
    read(static_cast<const uint8_t*>(rgba->pixels), static_cast<size_t>(rgba->pitch), rgba->w, rgba->h);
    SDL_UnlockSurface(rgba);
    if (rgba != surface) SDL_FreeSurface(rgba);
    return true;
}

bool SurfacePixels(SDL_Surface* surface, std::vector<uint8_t>& pixels, int& width, int& height) {
    // Built from the rows, never zero-filled first: big pictures cost their copy only.
    return ReadRgbaRows(surface, [&](const uint8_t* first, size_t pitch, int w, int h) {
        const size_t row = static_cast<size_t>(w) * 4;
        pixels.clear();
        if (pitch == row) {
            pixels.assign(first, first + row * h);
        } else {
            pixels.reserve(row * h);
            for (int y = 0; y < h; y++) {
                const uint8_t* from = first + static_cast<size_t>(y) * pitch;
                pixels.insert(pixels.end(), from, from + row);
            }
        }
        width = w;
        height = h;
    });
}

// Does not free the surface either. A failed conversion returns nullptr without logging, which
// leaves the message to the caller, as LoadFile does.
std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!SurfacePixels(surface, pixels, w, h)) return nullptr;
    return Texture::FromPixels(w, h, std::move(pixels), std::move(name));
}

} // namespace RenderDetail
