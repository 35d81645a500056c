#include "Sheet.h"

#include "Raster.h"
#include "Text.h"
#include "json/JToken.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace baker {

namespace {

constexpr int CELL = 170, COLS = 12, PIC = 140, LABEL = 22;

struct Item {
    std::string name;
    Image pic;
};

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void AtlasItems(const std::string& base, std::vector<Item>& items) {
    Image sheet = LoadPng(base + ".png");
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
            {m.key, sheet.Crop(r[0]->OptInt(0), r[1]->OptInt(0), r[2]->OptInt(0), r[3]->OptInt(0))});
    }
}

} // namespace

bool WriteSheet(const std::string& dir, const std::string& file) {
    std::vector<Item> items;
    AtlasItems(dir + "/UI/Atlas/Icon", items);
    AtlasItems(dir + "/UI/Atlas/Common", items);
    std::error_code ec;
    std::vector<std::string> loose;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = std::filesystem::relative(it->path(), dir, ec).string();
        if (it->path().extension() == ".png" && rel.rfind("UI/", 0) != 0 && rel.rfind(".bake", 0) != 0)
            loose.push_back(rel);
    }
    std::sort(loose.begin(), loose.end());
    for (auto& rel : loose) {
        Image img = LoadPng(dir + "/" + rel);
        if (img.w) items.push_back({rel.substr(0, rel.size() - 4), std::move(img)});
    }
    if (items.empty()) {
        std::fprintf(stderr, "baker: nothing baked under '%s' to show\n", dir.c_str());
        return false;
    }
    int rows = (static_cast<int>(items.size()) + COLS - 1) / COLS;
    Image sheet(COLS * CELL, rows * (CELL + LABEL));
    sheet.Clear(Hex(0xD9CBB5));
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < COLS; c++)
            if ((r + c) % 2)
                sheet.Fill(RoundRect(c * CELL, r * (CELL + LABEL), CELL, CELL + LABEL, 0), Hex(0xCDBDA4));
    TextFace font;
    std::string fontFile = FindFontFile("NotoSans-Regular.ttf");
    bool haveFont = !fontFile.empty() && font.Open(fontFile, 13);
    for (size_t i = 0; i < items.size(); i++) {
        int x = static_cast<int>(i % COLS) * CELL, y = static_cast<int>(i / COLS) * (CELL + LABEL);
        const Image& pic = items[i].pic;
        float k = std::min(1.f, static_cast<float>(PIC) / std::max(pic.w, pic.h));
        Image f = k < 1 ? Fit(pic, std::max(1, static_cast<int>(pic.w * k)),
                              std::max(1, static_cast<int>(pic.h * k)))
                        : pic;
        sheet.Draw(f, static_cast<float>(x + (CELL - f.w) / 2), static_cast<float>(y + 8 + (PIC - f.h) / 2));
        if (haveFont) {
            std::string name = items[i].name;
            if (name.size() > 26) name = "…" + name.substr(name.size() - 25);
            Image label =
                font.Render(name + " " + std::to_string(pic.w) + "x" + std::to_string(pic.h), Hex(0x5A3A1A));
            if (label.w)
                sheet.Draw(label, static_cast<float>(x + std::max(2, (CELL - label.w) / 2)),
                           static_cast<float>(y + CELL - 6));
        }
    }
    return SavePng(sheet, file);
}

} // namespace baker
