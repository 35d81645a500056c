#pragma once
// Sprite atlases as the engine reads them: P.png plus P.atlas.json holding
//   {"sprites": {"Name": {"rect": [x, y, w, h], "border": [left, bottom, right, top], "pivot": [px, py]}}}
// with rects in pixels from the PNG's top-left corner, 9-slice borders in pixels and the pivot 0..1
// from the sprite's bottom-left.
#include "Raster.h"

#include <string>
#include <vector>

namespace baker {

struct SpriteImage {
    std::string name;
    Image image;
    // left, bottom, right, top (pixels); all zero for pieces that are not stretched.
    float border[4] = {0, 0, 0, 0};
    V2 pivot{0.5f, 0.5f};
    // Further names for the same pixels.
    std::vector<std::string> aliases;
};

// Packs the sprites into rows (tallest first, 2 px apart) no wider than `maxWidth`, writes the
// picture and its description at `basePath` + ".png" / ".atlas.json". False (logged) on failure or
// on a duplicate name.
bool WriteAtlas(const std::string& basePath, const std::vector<SpriteImage>& sprites, int maxWidth = 2048);

// Writes `text` to `file` through a temporary file renamed over it.
bool WriteTextFile(const std::string& file, const std::string& text);

} // namespace baker
