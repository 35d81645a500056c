#pragma once
// What the baker makes, as jobs: read from the configuration tables' sources (the wallpaper rows,
// the sprite names other tables refer to) and the installed fonts.
#include "Bake.h"
#include "Kit.h"

#include <string>
#include <vector>

namespace baker {

struct SpriteRef {
    std::string table, column, atlas, sprite;
};

struct DataTables {
    std::vector<WallpaperRow> wallpapers;
    // Every sprite name that a table names in a "SpriteName", "TryWallPaper" or "ImgPath" column.
    std::vector<SpriteRef> sprites;
    // The source files read (they enter the stamps).
    std::vector<std::string> files;
};

// Reads every *.json under `dataDir`; a file that does not parse is logged and skipped.
DataTables ReadTables(const std::string& dataDir);

// The resource names of one wallpaper's pictures, without extension: "Wallpapers/<BigTexture>",
// "WallPaper_<third part of BigTexture split at '_', else its last part>" and
// "WallpapersBlurry/Main_Wallpaper_Blurry_<part after the last '_'>".
struct WallpaperNames {
    std::string big, play, blurry;
};
WallpaperNames NamesOf(const WallpaperRow& row);

// The font files copied into Fonts/, as (installed file name, role names linked to it).
struct FontCopy {
    std::vector<std::string> candidates; // first installed one wins
    std::string target;                  // file name under Fonts/
    std::vector<std::string> roles;      // further names under Fonts/ (hard links)
};
const std::vector<FontCopy>& FontCopies();

// All jobs. `glyphs` is filled by the caller before jobs that need it run.
std::vector<Job> MakeJobs(const DataTables& tables, const Glyphs& glyphs, const std::string& emojiFont);

} // namespace baker
