#pragma once
// The open faces behind Font: TTF faces per (file, pixel size, style), glyph coverage and advances.
// Not for game code.
#include <cstdint>
#include <string>

class Font;
typedef struct _TTF_Font TTF_Font;

namespace FontDetail {

// An open face ready to measure or draw at the asked size. For a fixed-size colour face `scale`
// is what its output must be scaled by (1 for scalable faces); metrics here are already scaled.
struct Face {
    TTF_Font* font = nullptr;
    float scale = 1;
    float ascent = 0, descent = 0, lineSkip = 0; // pixels, descent positive downwards
    bool color = false;
};

// nullptr font when the face cannot be opened (logged once per file).
Face Open(const Font& font, int face, int pixelSize, bool bold, bool italic);
// Advance of one code point in pixels (scaled for fixed-size faces).
float Advance(const Font& font, int face, int pixelSize, bool bold, bool italic, char32_t codePoint);
// Closes every open face (engine shutdown; fonts reopen on demand).
void CloseAll();
// Code points that draw nothing and take no room (variation selectors, joiners).
bool IsInvisible(char32_t codePoint);

} // namespace FontDetail
