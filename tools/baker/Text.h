#pragma once
// Glyphs and labels drawn with the installed fonts through SDL_ttf: the colour emoji face for
// pictures, a text face for the contact sheet's captions. Not thread-safe: use from one thread.
#include "Raster.h"

#include <string>

namespace baker {

// The installed font file of that name under /usr/share/fonts, or "" when it is absent.
std::string FindFontFile(const std::string& fileName);

class EmojiFace {
  public:
    ~EmojiFace();
    // False (logged) when the face cannot be opened.
    bool Open(const std::string& file);
    // The colour picture of one code point at the face's fixed size, cropped to its visible pixels;
    // empty when the face lacks it.
    Image Render(char32_t codePoint) const;

  private:
    void* font = nullptr;
};

class TextFace {
  public:
    ~TextFace();
    bool Open(const std::string& file, int pixelSize);
    // One line of UTF-8 text in colour c.
    Image Render(const std::string& text, Col c) const;
    // The width in pixels that Render gives the text (0 without a face).
    int Width(const std::string& text) const;
    // The distance in pixels from one line's top to the next.
    int LineHeight() const;

  private:
    void* font = nullptr;
};

} // namespace baker
