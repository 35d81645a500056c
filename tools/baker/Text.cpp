/*
 * Finds font files and turns emoji and caption text into images through SDL_ttf. Both faces work
 * alike: Open starts the library if needed and keeps the font behind a void pointer for the
 * destructor to close, and Render draws a surface, converts it and frees it. Without a font, or
 * when drawing fails, Render returns an empty image, so callers have to be ready for one.
 */
#include "Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>

namespace baker {

namespace {

// The emoji face carries bitmaps at this size only.
constexpr int EMOJI_STRIKE = 109;

// Starts the library only when it is not running yet; after a failure the next Open tries again.
bool EnsureTtf() {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    std::fprintf(stderr, "baker: the font library does not start: %s\n", TTF_GetError());
    return false;
}

} // namespace

std::string FindFontFile(const std::string& fileName) {
    std::error_code ec;
    // An error during the walk ends the search, and among several files of that name the first one
    // met wins.
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path().string();
    return {};
}

EmojiFace::~EmojiFace() {
    if (font) TTF_CloseFont(static_cast<TTF_Font*>(font));
}

bool EmojiFace::Open(const std::string& file) {
    if (!EnsureTtf()) return false;
    font = TTF_OpenFont(file.c_str(), EMOJI_STRIKE);
    if (!font)
        std::fprintf(stderr, "baker: cannot open the emoji face '%s': %s\n", file.c_str(), TTF_GetError());
    return font != nullptr;
}

Image EmojiFace::Render(char32_t cp) const {
    if (!font || !TTF_GlyphIsProvided32(static_cast<TTF_Font*>(font), cp)) return {};
    SDL_Surface* s =
        TTF_RenderGlyph32_Blended(static_cast<TTF_Font*>(font), cp, SDL_Color{255, 255, 255, 255});
    if (!s) return {};
    Image img = FromSurface(s);
    SDL_FreeSurface(s);
    IRect r = OpaqueBounds(img, 0.02f);
    // A glyph with no visible pixels has nothing to crop to, so it counts as empty.
    if (r.w == 0) return {};
    return img.Crop(r.x, r.y, r.w, r.h);
}

TextFace::~TextFace() {
    if (font) TTF_CloseFont(static_cast<TTF_Font*>(font));
}

bool TextFace::Open(const std::string& file, int pixelSize) {
    if (!EnsureTtf()) return false;
    font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) std::fprintf(stderr, "baker: cannot open the font '%s': %s\n", file.c_str(), TTF_GetError());
    return font != nullptr;
}

Image TextFace::Render(const std::string& text, Col c) const {
    if (!font || text.empty()) return {};
    // Colour parts are expected in 0..1, so 0.5 becomes 127; the text is drawn at full alpha.
    SDL_Color col{static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255), static_cast<Uint8>(c.b * 255),
                  255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font), text.c_str(), col);
    if (!s) return {};
    Image img = FromSurface(s);
    SDL_FreeSurface(s);
    return img;
}

int TextFace::Width(const std::string& text) const {
    int w = 0, h = 0;
    // A failed measurement also counts as width 0.
    if (!font || text.empty() || TTF_SizeUTF8(static_cast<TTF_Font*>(font), text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

int TextFace::LineHeight() const {
    return font ? TTF_FontLineSkip(static_cast<TTF_Font*>(font)) : 0;
}

} // namespace baker
