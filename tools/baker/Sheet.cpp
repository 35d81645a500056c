#include "Sheet.h"

#include "Bake.h"

#include "Raster.h"
#include "Text.h"
#include "json/JToken.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace baker {

namespace {

// A cell: the picture fitted into PIC x PIC at the top, under it up to NAME_LINES lines of the
// name wrapped to the cell's width and a line with the native size.
constexpr int CELL_W = 200, COLS = 12, PIC = 140, CELL_PAD = 8, NAME_LINES = 2, FONT_PX = 13;

// One picture on the sheet: a rectangle of a loaded atlas, or a loose file read when its row is
// drawn (so only one row's pictures are held at a time).
struct Item {
    std::string name;
    const Rgba8* atlas = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    std::string file;
};

void AtlasItems(const std::string& base, const Rgba8& sheet, std::vector<Item>& items) {
    if (sheet.w == 0) {
        std::fprintf(stderr, "baker: no atlas picture at '%s.png'\n", base.c_str());
        return;
    }
    JObjectPtr doc;
    try {
        doc = JObject::Parse(ReadAll(base + ".atlas.json"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "baker: '%s.atlas.json' does not parse: %s\n", base.c_str(), e.what());
        return;
    }
    if (!doc) return;
    JObjectPtr sprites = doc["sprites"]->GetObject();
    if (!sprites) return;
    for (const auto& m : *sprites) {
        JArrayPtr r = m.value["rect"]->GetArray();
        if (!r || r->Count() != 4) continue;
        items.push_back(
            {m.key, &sheet, r[0]->OptInt(0), r[1]->OptInt(0), r[2]->OptInt(0), r[3]->OptInt(0), {}});
    }
}

// Length of the UTF-8 sequence that starts with byte c.
size_t CharLen(unsigned char c) {
    return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Splits the name into lines no wider than `width`: breaks go after '/' and '_' where possible,
// inside a word only when it alone is too wide. More than `maxLines` lines end in an ellipsis
// that keeps the name's end (where names differ: "…_Blurry_1019").
std::vector<std::string> WrapName(const std::string& name, const TextFace& font, int width, int maxLines) {
    std::vector<std::string> pieces; // the name cut after each break character
    std::string cur;
    for (char c : name) {
        cur += c;
        if (c == '/' || c == '_') pieces.push_back(cur), cur.clear();
    }
    if (!cur.empty()) pieces.push_back(cur);
    std::vector<std::string> lines;
    std::string line;
    for (const auto& piece : pieces) {
        if (font.Width(line + piece) <= width) {
            line += piece;
            continue;
        }
        if (!line.empty()) lines.push_back(line), line.clear();
        for (size_t i = 0; i < piece.size();) {
            size_t n = CharLen(static_cast<unsigned char>(piece[i]));
            std::string ch = piece.substr(i, n);
            if (!line.empty() && font.Width(line + ch) > width) lines.push_back(line), line.clear();
            line += ch;
            i += n;
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (static_cast<int>(lines.size()) > maxLines) {
        std::string rest;
        for (size_t i = maxLines - 1; i < lines.size(); i++)
            rest += lines[i];
        lines.resize(maxLines - 1);
        std::string tail = "…" + rest;
        while (font.Width(tail) > width && tail.size() > 4) {
            size_t n = CharLen(static_cast<unsigned char>(tail[3]));
            tail = "…" + tail.substr(3 + n);
        }
        lines.push_back(tail);
    }
    return lines;
}

} // namespace

bool WriteSheet(const std::string& dir, const std::string& file) {
    // The atlases are held in their 8-bit form while the sheet is drawn; every other picture is
    // read when its row comes.
    std::vector<std::unique_ptr<Rgba8>> atlases;
    std::vector<Item> items;
    for (const char* atlas : {"/UI/Atlas/Icon", "/UI/Atlas/Common"}) {
        atlases.push_back(std::make_unique<Rgba8>(LoadPng8(dir + atlas + ".png")));
        AtlasItems(dir + atlas, *atlases.back(), items);
    }
    std::error_code ec;
    std::vector<std::string> loose;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = std::filesystem::relative(it->path(), dir, ec).string();
        if (it->path().extension() == ".png" && rel.rfind("UI/", 0) != 0 && rel.rfind(".bake", 0) != 0)
            loose.push_back(rel);
    }
    std::sort(loose.begin(), loose.end());
    for (auto& rel : loose)
        items.push_back({rel.substr(0, rel.size() - 4), nullptr, 0, 0, 0, 0, dir + "/" + rel});
    if (items.empty()) {
        std::fprintf(stderr, "baker: nothing baked under '%s' to show\n", dir.c_str());
        return false;
    }

    TextFace font;
    std::string fontFile = FindFontFile("NotoSans-Regular.ttf");
    bool haveFont = !fontFile.empty() && font.Open(fontFile, FONT_PX);
    if (!haveFont) std::fprintf(stderr, "baker: NotoSans-Regular.ttf is missing; the sheet has no labels\n");
    int line = haveFont ? font.LineHeight() : 0;
    const int cellH = CELL_PAD + PIC + CELL_PAD / 2 + line * (NAME_LINES + 1) + CELL_PAD;
    const int rows = (static_cast<int>(items.size()) + COLS - 1) / COLS;
    const int sheetW = COLS * CELL_W, sheetH = rows * cellH;
    const Col ink = Hex(0x5A3A1A), faint = Hex(0x8A6A4A);

    PngWriter png(sheetW, sheetH, false, PngLevel(sheetW, sheetH));
    for (int r = 0; r < rows; r++) {
        Image band = Image::Band(sheetW, cellH, r * cellH, sheetH);
        band.Clear(Hex(0xD9CBB5));
        float top = static_cast<float>(r * cellH);
        for (int c = 0; c < COLS; c++) {
            if ((r + c) % 2) band.Fill(RoundRect(c * CELL_W, top, CELL_W, cellH, 0), Hex(0xCDBDA4));
            size_t i = static_cast<size_t>(r) * COLS + c;
            if (i >= items.size()) continue;
            const Item& item = items[i];
            Image pic = item.atlas ? item.atlas->Crop(item.x, item.y, item.w, item.h) : LoadPng(item.file);
            if (pic.w == 0) {
                std::fprintf(stderr, "baker: cannot read '%s' for the sheet\n", item.file.c_str());
                continue;
            }
            int x = c * CELL_W, nativeW = pic.w, nativeH = pic.h;
            float k = std::min(1.f, static_cast<float>(PIC) / std::max(pic.w, pic.h));
            Image f = k < 1 ? Fit(pic, std::max(1, static_cast<int>(pic.w * k)),
                                  std::max(1, static_cast<int>(pic.h * k)))
                            : std::move(pic);
            band.Draw(f, static_cast<float>(x + (CELL_W - f.w) / 2), top + CELL_PAD + (PIC - f.h) / 2);
            if (!haveFont) continue;
            // The name's lines, then the size on the last line of every cell, so sizes align in a row.
            float y = top + CELL_PAD + PIC + CELL_PAD / 2;
            auto put = [&](const std::string& text, Col col, float at) {
                Image label = font.Render(text, col);
                if (label.w)
                    band.Draw(label, static_cast<float>(x + std::max(0, (CELL_W - label.w) / 2)), at);
            };
            std::vector<std::string> lines = WrapName(item.name, font, CELL_W - CELL_PAD, NAME_LINES);
            for (size_t l = 0; l < lines.size(); l++)
                put(lines[l], ink, y + l * line);
            put(std::to_string(nativeW) + " x " + std::to_string(nativeH), faint, y + NAME_LINES * line);
        }
        png.AddRows(band, false);
    }
    return SavePng(png, file);
}

} // namespace baker
