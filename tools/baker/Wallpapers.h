#pragma once
// Wallpapers drawn by code: calm scenes and patterns behind the board, one recipe per wallpaper ID.
#include "Kit.h"
#include "Raster.h"

namespace baker {

// Bump when a wallpaper recipe draws differently.
inline constexpr int WALLPAPER_RECIPE = 2;

inline constexpr int WALLPAPER_W = 1080;
inline constexpr int WALLPAPER_H = 1920;
// The play screen shows its wallpaper in a box whose height is its width times this.
inline constexpr float PLAY_WALLPAPER_ASPECT = 1.0414258f;

// The wallpaper of `id` at any size (the recipe is resolution independent; `width` x `height`
// keeps the 9:16 framing). IDs without a recipe of their own get one chosen from the ID.
Image PaintWallpaper(int id, int width, int height, const Glyphs& glyphs);

// The full picture and its calm form for the play screen, whose middle, where the board lies, is
// free of scattered pictures and lies under a soft veil.
struct WallpaperPair {
    Image full, calm;
};
WallpaperPair PaintWallpaperPair(int id, int width, int height, const Glyphs& glyphs);

// The blurred form shown behind the daily-challenge calendar, at width x height.
Image BlurWallpaper(const Image& full, int width, int height);

} // namespace baker
