// The baker's rasteriser pieces that let large pictures be made a band at a time: painting a
// wallpaper band by band gives the picture painted whole, and the row-by-row PNG writer stores what
// it is given and refuses input that does not fit the picture it announced.
#include "Raster.h"
#include "Wallpapers.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace baker;

namespace {

std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("baker-test-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Glyphs standing in for the emoji: a coloured disc for every code point the scenes use, so the
// scattered pictures (drawn turned and scaled across band edges) are part of the comparison.
Glyphs FakeGlyphs() {
    Glyphs g;
    for (char32_t cp : AllEmoji()) {
        Image img(48, 40);
        img.Fill(Circle(24, 20, 18), Hex(0x3050A0 + (cp & 0xFF) * 0x010203 % 0xFFFFFF));
        g.pics.emplace(cp, std::move(img));
    }
    return g;
}

} // namespace

TEST(Raster, AWallpaperPaintedInBandsEqualsItPaintedWhole) {
    if (SDL_Init(0) != 0) GTEST_SKIP() << SDL_GetError();
    Glyphs glyphs = FakeGlyphs();
    const int w = 270, h = 480;
    // Scenes with scattered pictures, soft shadows (clouds), full-height shapes and the grid.
    for (int id : {1001, 1003, 1009, 1012, 1020, 1025}) {
        Image whole = PaintWallpaper(id, w, h, glyphs);
        Image joined(w, h);
        int bands = 0;
        ASSERT_TRUE(PaintWallpaperBands(id, w, h, 37, glyphs, [&](const Image& full, const Image&) {
            for (int y = 0; y < full.h; y++)
                std::copy_n(full.At(0, y), static_cast<size_t>(w) * 4, joined.At(0, full.y0 + y));
            bands++;
            return true;
        }));
        EXPECT_EQ(bands, (h + 36) / 37) << id;
        float worst = 0;
        for (size_t i = 0; i < whole.px.size(); i++)
            worst = std::max(worst, std::fabs(whole.px[i] - joined.px[i]));
        EXPECT_LT(worst, 1.f / 512) << "wallpaper " << id;
    }
}

TEST(Raster, PngWriterStoresItsRowsAndRefusesWhatDoesNotFit) {
    if (SDL_Init(0) != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) GTEST_SKIP() << SDL_GetError();
    // A translucent gradient: stored with alpha and read back unchanged.
    const int w = 23, h = 9;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = static_cast<uint8_t>(i * 37 % 251);
    std::string file = TempFile("rows.png");
    ASSERT_TRUE(SavePng(rgba, w, h, file));
    Rgba8 back = LoadPng8(file);
    ASSERT_EQ(back.w, w);
    ASSERT_EQ(back.h, h);
    EXPECT_EQ(back.px, rgba);

    // An opaque picture given row by row without alpha: the same pixels come back.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    {
        PngWriter png(w, h, false, 6);
        for (int y = 0; y < h; y++)
            png.AddRow(&rgba[static_cast<size_t>(y) * w * 4]);
        ASSERT_TRUE(SavePng(png, file));
        EXPECT_EQ(LoadPng8(file).px, rgba);
    }
    std::filesystem::remove(file);

    struct Case {
        const char* what;
        int rowsGiven;
        bool translucentRow;
        const char* error;
    } cases[] = {
        {"too few rows", h - 1, false, "rows of"},
        {"too many rows", h + 1, false, "more rows"},
        {"a translucent row without alpha", h, true, "not opaque"},
    };
    for (const Case& c : cases) {
        PngWriter png(w, h, false, 6);
        std::vector<uint8_t> row(rgba.begin(), rgba.begin() + w * 4);
        if (c.translucentRow) row[7] = 128;
        for (int y = 0; y < c.rowsGiven; y++)
            png.AddRow(row.data());
        std::string bytes, error;
        EXPECT_FALSE(png.Finish(bytes, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}
