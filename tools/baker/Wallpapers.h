#pragma once
// Wallpapers drawn by code: calm scenes and patterns behind the board, one recipe per wallpaper ID.
#include "Kit.h"
#include "Raster.h"

#include <functional>
#include <string>

namespace baker {

// Bump when a wallpaper recipe draws differently.
inline constexpr int WALLPAPER_RECIPE = 3;

inline constexpr int WALLPAPER_W = 1080;
inline constexpr int WALLPAPER_H = 1920;
// The play screen shows its wallpaper in a box whose height is its width times this.
inline constexpr float PLAY_WALLPAPER_ASPECT = 1.0414258f;

// Rows painted at a time when baking: a band of the full size holds a few megabytes.
inline constexpr int WALLPAPER_BAND = 120;

// The wallpaper of `id` at any size (the recipe is resolution independent; `width` x `height`
// keeps the 9:16 framing). IDs without a recipe of their own get one chosen from the ID.
Image PaintWallpaper(int id, int width, int height, const Glyphs& glyphs);

// Paints the wallpaper `bandRows` rows at a time and hands each band of the full picture and of its
// calm form for the play screen (the middle, where the board lies, free of scattered pictures and
// under a soft veil) to `sink`; false from the sink stops the painting and is returned.
bool PaintWallpaperBands(int id, int width, int height, int bandRows, const Glyphs& glyphs,
                         const std::function<bool(const Image& full, const Image& calm)>& sink);

// Writes the full picture and its calm form at WALLPAPER_W x WALLPAPER_H and the blurred form shown
// behind the daily-challenge calendar at blurW x blurH, holding only a band of each at a time.
// False (logged) when a file cannot be written.
bool BakeWallpaper(int id, const Glyphs& glyphs, const std::string& fullFile, const std::string& calmFile,
                   const std::string& blurryFile, int blurW, int blurH);

} // namespace baker
