#pragma once
// Text as the UI widgets describe it, and its layout: lines, wrapping, alignment and the
// `<color=#RRGGBB>` / `<color=#RRGGBBAA>` / `<color=red>` ... `</color>` tags (also <b>, <i> and
// <size=N>: accepted, and only <b> / <i> change anything, the style); tag names in any case.
// CR LF, CR and LF all break a line. Wrapping breaks after spaces and between ideographs (CJK,
// Thai, emoji); a word longer than the line breaks between letters. Sizes are in reference units;
// the renderer rasterizes the laid-out text at the output's pixel scale and caches the result.
#include "engine/Math.h"

#include <string>
#include <vector>

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct TextSettings {
    std::string text;           // UTF-8
    const Font* font = nullptr; // nullptr: Font::Default()
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    // Wrap at the rect's width (false: lines run past it).
    bool wrap = true;
    // Drop whole lines that do not fit the rect's height (false: they overflow).
    bool truncateVertically = false;
    float lineSpacing = 1;
    // Shrinks the size (down to bestFitMin, up to bestFitMax) until the text fits the rect.
    bool bestFit = false;
    int bestFitMin = 10;
    int bestFitMax = 40;
    // The rect the text is laid out in, reference units.
    Vector2 rectSize;

    bool operator==(const TextSettings&) const = default;
};

// One run of characters drawn with one face, style and colour, placed on its line.
struct TextRun {
    std::string text; // UTF-8
    int face = 0;     // index into Font::faceFiles()
    bool bold = false, italic = false;
    Color color;     // the settings' colour, or the tag's
    float x = 0;     // from the line's left edge, pixels
    float width = 0; // pixels
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0; // pixels
    float x = 0;     // left edge within the block after alignment, pixels
    float y = 0;     // top edge from the block's top, pixels
};

// A laid-out text in pixels at the scale it was laid out for (pixels = reference units * scale).
struct TextBlock {
    std::vector<TextLine> lines;
    int fontSize = 0;            // after best fit, reference units
    float pixelSize = 0;         // fontSize * scale
    float lineHeight = 0;        // pixels, line spacing included
    float width = 0, height = 0; // extent of the lines, pixels
    // Where the block's top-left corner sits inside the rect (from the rect's top-left, y down),
    // pixels, following the alignment.
    float offsetX = 0, offsetY = 0;
    // How the text failed to fit its rect: lines dropped by vertical truncation, and line breaks
    // inside a word (a word, or a run without a place to break, longer than the line).
    int droppedLines = 0;
    int wordBreaks = 0;
};

namespace TextLayout {

// Lays the text out at `scale` output pixels per reference unit.
TextBlock Layout(const TextSettings& settings, float scale = 1);
// Width and height the text needs without wrapping (with wrapping when `wrapWidth` > 0), in
// reference units; for layout groups and size fitting.
Vector2 PreferredSize(const TextSettings& settings, float wrapWidth = 0);
// The text without rich-text tags (what a reader sees).
std::string StripTags(const std::string& text);

} // namespace TextLayout
