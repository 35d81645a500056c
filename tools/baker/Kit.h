#pragma once
// The game's pictures drawn by code: the 28 tile pictures (colour emoji), the icon atlas, the UI kit
// atlas and the effect sprites. One palette and one shape language (rounded, lipped, soft shadows).
#include "Atlas.h"
#include "Raster.h"

#include <map>
#include <string>
#include <vector>

namespace baker {

// Bump when a painter in Kit.cpp draws differently, so the baker redraws what it had stamped.
inline constexpr int KIT_RECIPE = 5;

// Pre-rendered colour emoji at the face's full size, by code point. Filled on one thread before
// painters run on others, then only read.
struct Glyphs {
    std::map<char32_t, Image> pics;
    // Empty image when absent.
    const Image& Get(char32_t cp) const;
};

// The 28 tile pictures, kind k at index k - 1.
const std::vector<char32_t>& BlockEmoji();
// Every code point a painter here or in Wallpapers.cpp uses.
std::vector<char32_t> AllEmoji();

// A row of the wallpaper table, as the painters need it.
struct WallpaperRow {
    int id = 0;
    std::string spriteName;   // grid icon in the icon atlas
    std::string bigTexture;   // "Wallpapers/" + this
    std::string tryWallPaper; // preview sprite in the icon atlas
};

// "UI/Atlas/Icon": tile pictures, currencies, props, piggy banks, wallpaper icons and previews, and
// the glyph icons for round buttons.
std::vector<SpriteImage> IconAtlas(const Glyphs& glyphs, const std::vector<WallpaperRow>& wallpapers);
// The coloured face of a prop badge `size` pixels square (above its lip), in its pixels.
Shape PropBadgeFace(int size);
// How far (pixels) every pixel of a prop badge's glyph keeps inside its face.
float PropGlyphMargin(int size);
// The prop badges of the icon atlas (undo, magic, shuffle; board and shop sizes), by sprite name.
std::vector<SpriteImage> PropBadges();
// "UI/Atlas/Common": tile face, tray, panels, ribbons, buttons, bars, marks, chest, wheel, toggles.
std::vector<SpriteImage> CommonAtlas(const Glyphs& glyphs);

// The game's icon for desktop menus, `size` pixels square (the hicolor sizes, 16 to 512).
Image AppIcon(const Glyphs& glyphs, int size);
// The sizes the icon is baked in: "AppIcon/<size>.png".
// Bump when AppIcon draws differently.
inline constexpr int APP_ICON_RECIPE = 2;
inline constexpr int APP_ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};

// Loose effect sprites by resource path without extension ("Effect/Eff_Flower").
std::vector<std::pair<std::string, Image>> EffectSprites();

} // namespace baker
