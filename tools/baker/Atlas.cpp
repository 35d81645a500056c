/*
 * Lays sprites out on one sheet and saves it as a PNG with a JSON description. Names are checked
 * first, so a duplicate stops the work before any file is written. One pass then fixes a position
 * per sprite, and both the pixel copy and the JSON rectangles read those same positions, which
 * keeps picture and description in step.
 */
#include "Atlas.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace baker {

namespace {

constexpr int ATLAS_PAD = 2;

// Stream formatting drops trailing zeros: 12.0f becomes "12", where std::to_string would give
// "12.000000".
std::string Num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace

bool WriteTextFile(const std::string& file, const std::string& text) {
    return WriteFileBytes(file, text);
}

bool WriteAtlas(const std::string& basePath, const std::vector<SpriteImage>& sprites, int maxWidth) {
    std::set<std::string> names;
    for (auto& s : sprites)
        for (auto* n : [&] {
                 std::vector<const std::string*> all{&s.name};
                 for (auto& a : s.aliases)
                     all.push_back(&a);
                 return all;
             }())
            if (!names.insert(*n).second) {
                std::fprintf(stderr, "baker: the atlas '%s' names '%s' twice\n", basePath.c_str(),
                             n->c_str());
                return false;
            }

    std::vector<int> order(sprites.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = static_cast<int>(i);
    // Sorts indices, not sprites, so `at` stays parallel to `sprites`. Equal heights keep their
    // input order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return sprites[a].image.h > sprites[b].image.h; });
    struct Place {
        int x, y;
    };
    std::vector<Place> at(sprites.size());
    int x = ATLAS_PAD, y = ATLAS_PAD, rowH = 0, width = 0;
    for (int i : order) {
        const Image& img = sprites[i].image;
        // With maxWidth 20, a 10x20 sprite lands at (2, 2) and moves x to 14; a 10x15 one would
        // need 26, so it starts a row at y = 2 + 20 + 2 = 24. The second test stops a sprite that
        // is too wide by itself from leaving an empty row.
        if (x + img.w + ATLAS_PAD > maxWidth && x > ATLAS_PAD) {
            y += rowH + ATLAS_PAD;
            x = ATLAS_PAD;
            rowH = 0;
        }
        at[i] = {x, y};
        x += img.w + ATLAS_PAD;
        rowH = std::max(rowH, img.h);
        width = std::max(width, x);
    }
    int height = y + rowH + ATLAS_PAD;
    // The sheet is put together in its 8-bit form (a quarter of the float one).
    std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < sprites.size(); i++) {
        const Image& img = sprites[i].image;
        for (int j = 0; j < img.h; j++)
            RowToRgba8(img, j, false, &sheet[(static_cast<size_t>(at[i].y + j) * width + at[i].x) * 4]);
    }

    // The map orders entries by name, so the JSON does not depend on sprite order.
    std::map<std::string, std::string> entries;
    for (size_t i = 0; i < sprites.size(); i++) {
        const SpriteImage& s = sprites[i];
        std::string e = "{\"rect\": [" + std::to_string(at[i].x) + ", " + std::to_string(at[i].y) + ", " +
                        std::to_string(s.image.w) + ", " + std::to_string(s.image.h) + "]";
        if (s.border[0] || s.border[1] || s.border[2] || s.border[3])
            e += ", \"border\": [" + Num(s.border[0]) + ", " + Num(s.border[1]) + ", " + Num(s.border[2]) +
                 ", " + Num(s.border[3]) + "]";
        if (s.pivot.x != 0.5f || s.pivot.y != 0.5f)
            e += ", \"pivot\": [" + Num(s.pivot.x) + ", " + Num(s.pivot.y) + "]";
        e += "}";
        entries[s.name] = e;
        for (auto& a : s.aliases)
            entries[a] = e;
    }
    std::string json = "{\n  \"sprites\": {\n";
    size_t k = 0;
    for (auto& [name, e] : entries)
        json += "    \"" + name + "\": " + e + (++k < entries.size() ? ",\n" : "\n");
    json += "  }\n}\n";
    return SavePng(sheet, width, height, basePath + ".png") && WriteTextFile(basePath + ".atlas.json", json);
}

} // namespace baker
