#pragma once
// A font as the UI names it: a primary face plus the fallback chain that covers every script the
// game ships. A character the primary face lacks is drawn with the first face of the chain that
// has it:
//   Noto Sans (Latin, Cyrillic, Greek) -> Droid Sans Fallback (CJK) -> Nanum Gothic (Hangul)
//   -> Noto Sans Thai -> Noto Color Emoji (a colour bitmap face, opened at its fixed size and scaled).
// Faces are read from the installed font packages under /usr/share/fonts; a face that is absent is
// logged once and skipped. Built-in names (case-insensitive):
//   "Heading"  Quicksand Bold (rounded display face for titles and numbers), then the chain
//   "Body", "Default", "Arial", "" : Noto Sans Regular, then the chain
//   "Bold"     Noto Sans Bold, then the chain
// Resources::Load<Font>(path) first looks for a .ttf/.otf file at that resource path.
//
// The script of the texts (UseScript, set with the language) orders the faces of the built-in
// fonts: CJK, Hangul and Thai put their own face first, so the line height and the characters both faces
// have (digits, punctuation) follow that script; Cyrillic headings take Comfortaa Bold, the rounded
// face that has Cyrillic (Quicksand has none), and Hangul headings Nanum Square Round. Fonts are kept per
// script: a text keeps the font it was given, so a script change applies to texts created after it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class FontScript { Latin, Cyrillic, CJK, Hangul, Thai };

class Font {
  public:
    static void UseScript(FontScript script);
    static FontScript Script();

    // The built-in font of that name (see above), or Default for an unknown name. Never null.
    static Font* Builtin(std::string_view name);
    static Font* Default();
    // A font whose primary face is `file`, followed by the chain; nullptr (logged) when the file
    // cannot be opened.
    static std::shared_ptr<Font> FromFile(const std::string& file, std::string name = {});

    const std::string& name() const { return fontName; }
    // Files of the faces in fallback order, the primary first (for diagnostics and tests).
    const std::vector<std::string>& faceFiles() const { return files; }
    // Whether some face of the chain has a glyph for the code point.
    bool HasGlyph(char32_t codePoint) const;
    // Index in faceFiles() of the face that draws the code point, -1 when none does.
    int FaceFor(char32_t codePoint) const;

    // Ascent plus descent of one line at `pixelSize`, in pixels (from the primary face).
    float LineHeight(float pixelSize) const;

    Font(std::string name, std::vector<std::string> files);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

  private:
    friend class FontAccess;
    std::string fontName;
    std::vector<std::string> files;
};
