#pragma once
// Turns a laid-out text into RGBA pixels (straight alpha) at the layout's pixel scale. Not for game
// code: the renderer caches the results as textures.
#include "engine/render/TextLayout.h"

#include <cstdint>
#include <vector>

namespace TextDetail {

struct RasterText {
    TextBlock block;
    int width = 0, height = 0; // pixels, padding included
    int pad = 0;               // pixels around the block on every side (glyph overhang)
    std::vector<uint8_t> rgba;
};

// Base and tag colours are baked in; monochrome paints every glyph in settings.color, grey turns
// the result to its luminance.
RasterText Rasterize(const TextSettings& settings, float scale, bool monochrome, bool grey);

} // namespace TextDetail
