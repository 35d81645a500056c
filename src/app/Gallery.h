#pragma once
// `tiletrio gallery DIR`: a PNG of every screen and dialog in representative states and DIR/index.html
// showing them with their names, drawn headless from a scratch data folder.
#include "engine/render/Renderer.h"

#include <cstdint>
#include <optional>
#include <string>

// The pictures' size in pixels: the 1080 x 1920 reference screen scaled to fit, letterboxed, as a
// window of that size shows it.
struct GallerySize {
    static constexpr int MIN = 90;
    static constexpr int MAX = 8192;
    int width = Renderer::REFERENCE_WIDTH;
    int height = Renderer::REFERENCE_HEIGHT;
};

// "WxH" with both sides from GallerySize::MIN to MAX; nothing otherwise.
std::optional<GallerySize> ParseGallerySize(const std::string& text);

// `lang` is a language name, played as if stored as the "lang" preference, or "all": every
// supported language, each into DIR/<name>.
// Each screen is also checked for texts, buttons and counters that overlap where no template means
// them to (LayoutCheck); the collisions are printed and listed in DIR/collisions.txt. The check
// works in canvas units, so it finds the same at every `size`.
// Without `pictures` the screens are laid out and checked but not drawn (no PNGs, no index).
// 0 when every screen was drawn without a collision; 1 when the folder cannot be made, a screen was
// not reached or a collision was found; 2 when `lang` names no language.
int GalleryCommand(const std::string& dir, std::optional<uint32_t> seed, const std::string& lang = "en",
                   GallerySize size = {}, bool pictures = true);
