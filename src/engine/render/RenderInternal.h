#pragma once
// Glue between the renderer's source files. Not for game code.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
class Texture;

namespace RenderDetail {

// Drops every renderer's GPU copy of a texture that is being destroyed.
void ForgetTexture(uint64_t textureId);
// An RGBA copy of any SDL surface; nullptr when SDL cannot convert it.
std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
// Calls `read` with the surface's rows as RGBA (converted first when the surface holds another
// format), the distance between rows in bytes and the size; false when SDL cannot convert it.
bool ReadRgbaRows(SDL_Surface* surface,
                  const std::function<void(const uint8_t* first, size_t pitch, int width, int height)>& read);
// The surface's pixels as RGBA rows into `pixels` (replaced) and its size; false when SDL cannot
// convert it.
bool SurfacePixels(SDL_Surface* surface, std::vector<uint8_t>& pixels, int& width, int& height);
// Encodes the surface as PNG in memory and writes it to `path` atomically (AtomicFile): a full disk
// leaves the old file or none, never a truncated picture. False with `error` set otherwise.
bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error);

} // namespace RenderDetail
