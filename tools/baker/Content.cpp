#include "Content.h"

#include "Atlas.h"
#include "BallSort.h"
#include "Synth.h"
#include "Text.h"
#include "Wallpapers.h"
#include "json/JToken.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace baker {

namespace {

// Empty pieces are kept: "a__b" gives "a", "", "b", and an empty string gives one empty piece. The
// result is never empty, so callers may use back() freely.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep)
            parts.push_back(cur), cur.clear();
        else
            cur += c;
    }
    parts.push_back(cur);
    return parts;
}

// The blurred backdrop is shown stretched over the screen; a quarter of the pixels looks the same
// after the blur and keeps the files small.
constexpr int BLURRY_W = 540, BLURRY_H = 960;

} // namespace

// Expects top-level members shaped like {"WallPaper": {"Columns": ["ID", "BigTexture"], "Values":
// [[1, "A_B_C"]]}}. Problems are logged or passed over rather than returned, so a bad file costs
// its own rows and the rest still load.
DataTables ReadTables(const std::string& dataDir) {
    DataTables t;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dataDir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    if (ec)
        std::fprintf(stderr, "baker: cannot read the table sources in '%s': %s\n", dataDir.c_str(),
                     ec.message().c_str());
    // Directory order is unspecified; sorting keeps the row order, and with it the recipes built
    // from the rows, the same from run to run.
    std::sort(files.begin(), files.end());
    // Lists the files found, including ones that fail to parse below.
    t.files = files;
    for (const auto& file : files) {
        JObjectPtr doc;
        try {
            doc = JObject::Parse(ReadAll(file));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "baker: the table source '%s' does not parse (%s); skipped\n", file.c_str(),
                         e.what());
            continue;
        }
        if (!doc) continue;
        for (const auto& member : *doc) {
            JObjectPtr table = member.value->GetObject();
            if (!table) continue;
            JArrayPtr columns = table["Columns"]->GetArray(), values = table["Values"]->GetArray();
            if (!columns || !values) continue;
            std::vector<std::string> names;
            for (int i = 0; i < columns->Count(); i++)
                names.push_back(columns[i]->OptString());
            // Columns are looked up by name, so tables may order them freely. A missing column
            // gives -1, which `cell` turns into an empty string, as it does for a row shorter than
            // the header.
            auto col = [&](const std::string& n) {
                auto it = std::find(names.begin(), names.end(), n);
                return it == names.end() ? -1 : static_cast<int>(it - names.begin());
            };
            int atlasCol = col("AtlasName");
            for (int r = 0; r < values->Count(); r++) {
                JArrayPtr row = values[r]->GetArray();
                if (!row) continue;
                auto cell = [&](int c) {
                    return c >= 0 && c < row->Count() ? row[c]->OptString() : std::string();
                };
                for (const char* sc : {"SpriteName", "TryWallPaper", "ImgPath"}) {
                    std::string name = cell(col(sc));
                    // Recorded before the wallpaper check below, so a wallpaper row that is
                    // skipped there still contributes its sprite references.
                    if (!name.empty()) t.sprites.push_back({member.key, sc, cell(atlasCol), name});
                }
                if (member.key == "WallPaper") {
                    WallpaperRow w;
                    // Without an "ID" column the first cell serves as the id.
                    w.id = row[col("ID") >= 0 ? col("ID") : 0]->OptInt(0);
                    w.spriteName = cell(col("SpriteName"));
                    w.bigTexture = cell(col("BigTexture"));
                    w.tryWallPaper = cell(col("TryWallPaper"));
                    // The output paths are all derived from BigTexture, so a row without it has
                    // nowhere to be written.
                    if (w.bigTexture.empty()) {
                        std::fprintf(stderr, "baker: wallpaper %d has no BigTexture; skipped\n", w.id);
                        continue;
                    }
                    t.wallpapers.push_back(w);
                }
            }
        }
    }
    return t;
}

// "A_B_C_D" gives "Wallpapers/A_B_C_D", "WallPaper_C" and
// "WallpapersBlurry/Main_Wallpaper_Blurry_D": the second name takes the third piece, the last one
// the final piece. With three pieces these coincide; with fewer, both fall back to the last piece.
WallpaperNames NamesOf(const WallpaperRow& row) {
    auto parts = Split(row.bigTexture, '_');
    std::string third = parts.size() >= 3 ? parts[2] : parts.back();
    return {"Wallpapers/" + row.bigTexture, "WallPaper_" + third,
            "WallpapersBlurry/Main_Wallpaper_Blurry_" + parts.back()};
}

// Each entry holds the candidate files in order of preference, the file name to write, and extra
// role names for the same data. The heading font, for example, tries Quicksand, then Comfortaa,
// then Noto Sans Bold.
const std::vector<FontCopy>& FontCopies() {
    static const std::vector<FontCopy> fonts = {
        {{"Quicksand-Bold.ttf", "Comfortaa-Bold.ttf", "NotoSans-Bold.ttf"}, "Heading.ttf", {}},
        {{"NotoSans-Regular.ttf"}, "NotoSans-Regular.ttf", {"Body.ttf"}},
        {{"NotoSans-Bold.ttf"}, "NotoSans-Bold.ttf", {"Bold.ttf"}},
        {{"NotoSansThai-Regular.ttf"}, "NotoSansThai-Regular.ttf", {"Thai.ttf"}},
        {{"NotoSansThai-Bold.ttf"}, "NotoSansThai-Bold.ttf", {"ThaiBold.ttf"}},
        {{"DroidSansFallbackFull.ttf"}, "DroidSansFallbackFull.ttf", {"CJK.ttf"}},
        {{"NotoColorEmoji.ttf"}, "NotoColorEmoji.ttf", {"Emoji.ttf"}},
    };
    return fonts;
}

std::vector<Job> MakeJobs(const DataTables& tables, const Glyphs& glyphs, const std::string& emojiFont) {
    std::vector<Job> jobs;
    const Glyphs* g = &glyphs;
    std::string kit = "kit " + std::to_string(KIT_RECIPE) + " wallpaper " + std::to_string(WALLPAPER_RECIPE);

    {
        Job j;
        j.name = "atlas-icon";
        j.outputs = {"UI/Atlas/Icon.png", "UI/Atlas/Icon.atlas.json"};
        j.recipe = kit;
        for (auto& w : tables.wallpapers)
            j.recipe += "\n" + std::to_string(w.id) + " " + w.spriteName + " " + w.tryWallPaper;
        j.inputFiles = {emojiFont};
        j.needsGlyphs = true;
        j.weight = 8;
        auto rows = tables.wallpapers;
        j.run = [g, rows](const std::string& out) {
            return WriteAtlas(out + "/UI/Atlas/Icon", IconAtlas(*g, rows));
        };
        jobs.push_back(std::move(j));
    }
    {
        Job j;
        j.name = "atlas-common";
        j.outputs = {"UI/Atlas/Common.png", "UI/Atlas/Common.atlas.json"};
        j.recipe = kit;
        j.inputFiles = {emojiFont};
        j.needsGlyphs = true;
        j.weight = 4;
        j.run = [g](const std::string& out) { return WriteAtlas(out + "/UI/Atlas/Common", CommonAtlas(*g)); };
        jobs.push_back(std::move(j));
    }
    {
        Job j;
        j.name = "app-icon";
        for (int size : APP_ICON_SIZES)
            j.outputs.push_back("AppIcon/" + std::to_string(size) + ".png");
        j.recipe = kit + " icon " + std::to_string(APP_ICON_RECIPE);
        j.inputFiles = {emojiFont};
        j.needsGlyphs = true;
        j.weight = 2;
        j.run = [g](const std::string& out) {
            bool ok = true;
            for (int size : APP_ICON_SIZES)
                ok =
                    SavePng(AppIcon(*g, size), out + "/AppIcon/" + std::to_string(size) + ".png", true) && ok;
            return ok;
        };
        jobs.push_back(std::move(j));
    }
    {
        Job j;
        j.name = "atlas-ballsort";
        j.outputs = {"Qz_BallGame/Atlas.png", "Qz_BallGame/Atlas.atlas.json"};
        j.recipe = "ballsort " + std::to_string(BALLSORT_RECIPE);
        j.run = [](const std::string& out) {
            return WriteAtlas(out + "/Qz_BallGame/Atlas", BallSortAtlas());
        };
        jobs.push_back(std::move(j));
    }
    {
        Job j;
        j.name = "effects";
        j.recipe = kit;
        for (auto& [path, img] : EffectSprites())
            j.outputs.push_back(path + ".png");
        j.run = [](const std::string& out) {
            bool ok = true;
            for (auto& [path, img] : EffectSprites())
                ok = SavePng(img, out + "/" + path + ".png") && ok;
            return ok;
        };
        jobs.push_back(std::move(j));
    }
    for (const auto& row : tables.wallpapers) {
        WallpaperNames names = NamesOf(row);
        Job j;
        j.name = "wallpaper-" + std::to_string(row.id);
        j.outputs = {names.big + ".png", names.play + ".png", names.blurry + ".png"};
        j.recipe = kit + " id " + std::to_string(row.id);
        j.inputFiles = {emojiFont};
        j.needsGlyphs = true;
        j.weight = 6;
        int id = row.id;
        j.run = [g, id, names](const std::string& out) {
            return BakeWallpaper(id, *g, out + "/" + names.big + ".png", out + "/" + names.play + ".png",
                                 out + "/" + names.blurry + ".png", BLURRY_W, BLURRY_H);
        };
        jobs.push_back(std::move(j));
    }
    for (const auto& s : SoundRecipes()) {
        Job j;
        j.name = "sound-" + s.path.substr(s.path.rfind('/') + 1);
        j.outputs = {s.path + ".wav"};
        j.recipe = "audio " + std::to_string(AUDIO_RECIPE) + " " + s.path;
        j.weight = s.music ? 7 : 1;
        auto make = s.make;
        std::string path = s.path;
        j.run = [make, path](const std::string& out) { return WriteWav(out + "/" + path + ".wav", make()); };
        jobs.push_back(std::move(j));
    }
    {
        Job j;
        j.name = "fonts";
        j.recipe = "fonts";
        std::vector<std::pair<std::string, FontCopy>> copies;
        for (const auto& f : FontCopies()) {
            std::string found;
            for (auto& c : f.candidates)
                if (found.empty()) found = FindFontFile(c);
            if (found.empty()) {
                std::fprintf(stderr, "baker: none of the fonts for Fonts/%s is installed; it is left out\n",
                             f.target.c_str());
                continue;
            }
            copies.emplace_back(found, f);
            j.inputFiles.push_back(found);
            j.recipe += "\n" + f.target + " <- " + found;
            j.outputs.push_back("Fonts/" + f.target);
            for (auto& r : f.roles)
                j.outputs.push_back("Fonts/" + r);
        }
        j.run = [copies](const std::string& out) {
            std::error_code ec;
            std::filesystem::create_directories(out + "/Fonts", ec);
            for (const auto& [found, f] : copies) {
                std::string target = out + "/Fonts/" + f.target;
                std::filesystem::remove(target, ec);
                std::filesystem::copy_file(found, target, std::filesystem::copy_options::overwrite_existing,
                                           ec);
                if (ec) {
                    std::fprintf(stderr, "baker: cannot copy '%s': %s\n", found.c_str(),
                                 ec.message().c_str());
                    return false;
                }
                // Role names share the copy's data.
                for (auto& r : f.roles) {
                    std::string link = out + "/Fonts/" + r;
                    std::filesystem::remove(link, ec);
                    std::filesystem::create_hard_link(target, link, ec);
                    if (ec)
                        std::filesystem::copy_file(target, link,
                                                   std::filesystem::copy_options::overwrite_existing, ec);
                    if (ec) return false;
                }
            }
            return true;
        };
        jobs.push_back(std::move(j));
    }
    return jobs;
}

} // namespace baker
