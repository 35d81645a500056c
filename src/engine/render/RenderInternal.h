#pragma once
// Glue between the renderer's source files. Not for game code.
#include <cstdint>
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
// The surface's pixels as RGBA rows into `pixels` (replaced) and its size; false when SDL cannot
// convert it.
bool SurfacePixels(SDL_Surface* surface, std::vector<uint8_t>& pixels, int& width, int& height);
// Encodes the surface as PNG in memory and writes it to `path` atomically (AtomicFile): a full disk
// leaves the old file or none, never a truncated picture. False with `error` set otherwise.
bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error);

} // namespace RenderDetail
