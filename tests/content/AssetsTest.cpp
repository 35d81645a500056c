// The baked content: every picture, sound and font the client loads by name exists in the baked
// folder and is usable (atlases parse and hold their sprites, sounds are sane PCM, wallpapers have
// the screen's size).
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string BAKED = TILETRIO_BAKED_DIR;

bool Exists(const std::string& rel) {
    return std::filesystem::is_regular_file(BAKED + "/" + rel);
}

std::shared_ptr<SpriteAtlas> LoadAtlas(const std::string& path) {
    return SpriteAtlas::LoadFiles(BAKED + "/" + path + ".png", BAKED + "/" + path + ".atlas.json", path);
}

// Rows of a table from the configuration sources (every table when `table` is empty), as text cells
// by column name.
std::vector<std::map<std::string, std::string>> TableRows(const std::string& table) {
    // Each member of a source document is a table with "Columns" and "Values" arrays; members of
    // another shape are skipped. Rows from several files end up in one list, without removing
    // duplicates.
    std::vector<std::map<std::string, std::string>> rows;
    for (auto& e :
         std::filesystem::directory_iterator(std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data")) {
        if (e.path().extension() != ".json") continue;
        JObjectPtr doc = JObject::OptParse(testing_support::ReadFile(e.path().string()));
        for (const auto& member : *doc) {
            if (!table.empty() && member.key != table) continue;
            JObjectPtr t = member.value->GetObject();
            if (!t) continue;
            JArrayPtr cols = t["Columns"]->GetArray(), values = t["Values"]->GetArray();
            if (!cols || !values) continue;
            for (int r = 0; r < values->Count(); r++) {
                std::map<std::string, std::string> row;
                JArrayPtr v = values[r]->GetArray();
                // Cells pair with columns by position, up to the shorter of the two lists. Columns
                // A, B with values x, y give {A: x, B: y}. A row that is not an array still adds
                // an empty map, so callers must check that a column is present.
                for (int c = 0; v && c < cols->Count() && c < v->Count(); c++)
                    row[cols[c]->OptString()] = v[c]->OptString();
                rows.push_back(row);
            }
        }
    }
    return rows;
}

// Splits at underscores and returns one piece: for "a_b_c", index 2 gives "c", a negative index
// gives the last piece, and index 5 gives an empty string. The loop runs one step past the end to
// close the final piece, so even an empty input yields one part and back() is valid.
std::string Part(const std::string& s, int index) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); i++)
        if (i == s.size() || s[i] == '_') parts.push_back(s.substr(start, i - start)), start = i + 1;
    if (index < 0) return parts.back();
    return index < static_cast<int>(parts.size()) ? parts[index] : std::string();
}

// Samples are interleaved by channel. The zero defaults double as the failure result, since a
// format of 0 does not pass the PCM check in the sound test.
struct Wav {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
    double seconds() const {
        // 88200 samples in 2 channels at 44100 Hz make 1 second. A header that was not read gives
        // 0 instead of a division by zero.
        return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0;
    }
};

// A RIFF/WAVE reader for the baker's output: the chunks in any order, PCM samples.
Wav ReadWav(const std::string& file) {
    Wav w;
    std::string d = testing_support::ReadFile(file);
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return w;
    // memcpy is used because a chunk may start at an unaligned offset. The bytes are taken in host
    // order, which matches RIFF's little-endian numbers on a little-endian machine.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, d.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, d.data() + at, 2);
        return v;
    };
    for (size_t at = 12; at + 8 <= d.size();) {
        std::string id = d.substr(at, 4);
        size_t size = u32(at + 4), body = at + 8;
        // A chunk claiming more bytes than the file holds ends the walk; what was read before it
        // is kept.
        if (body + size > d.size()) break;
        if (id == "fmt " && size >= 16) {
            w.format = u16(body), w.channels = u16(body + 2), w.rate = static_cast<int>(u32(body + 4)),
            w.bits = u16(body + 14);
        } else if (id == "data") {
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), d.data() + body, w.samples.size() * 2);
        }
        // RIFF chunks are padded to an even length. A 5-byte chunk with its header at 12 has its
        // body at 20, and the next header is at 26, not 25.
        at = body + size + (size & 1);
    }
    return w;
}

double Db(double v) {
    // The floor keeps the logarithm finite: silence comes out as -180 dB, while an amplitude of
    // 0.5 gives about -6 dB.
    return 20 * std::log10(std::max(v, 1e-9));
}

// Level of the loudest `seconds` (50 ms: how loud a short effect sounds), in dB below full scale.
double LoudestDb(const Wav& w, double seconds = 0.05) {
    size_t win = static_cast<size_t>(w.rate * seconds) * w.channels;
    win = std::min(win, w.samples.size());
    double sum = 0, best = 0;
    for (size_t i = 0; i < w.samples.size(); i++) {
        double v = w.samples[i] / 32768.0;
        sum += v * v;
        if (i >= win) {
            double o = w.samples[i - win] / 32768.0;
            sum -= o * o;
        }
        if (i + 1 >= win) best = std::max(best, sum / win);
    }
    return Db(std::sqrt(best));
}

struct SoundCase {
    const char* path;
    bool music;
};
// Every sound resource the client plays by path.
const SoundCase SOUNDS[] = {
    {"Audio/Block_Fly", false},      {"Audio/Block_Destroy", false},
    {"Audio/Game_Win", false},       {"Audio/GetCoin", false},
    {"Audio/Game_Lose", false},      {"Audio/StarPop", false},
    {"Audio/BtnClick", false},       {"Audio/button", false},
    {"Audio/click", false},          {"Audio/sound_dc_unlock_cup", false},
    {"Audio/backgroundmusic", true}, {"Audio/music_1", true},
    {"Audio/music_2", true},
};

// Sprites of "UI/Atlas/Icon" that screens name in code.
std::vector<std::string> NamedIconSprites() {
    std::vector<std::string> names;
    for (int k = 1; k <= 28; k++)
        names.push_back("Icon_Block_" + std::to_string(k));
    for (const char* n : {"Icon_BtnAdorn11", "Icon_BtnAdorn13", "Icon_BtnAdorn5", "Icon_Diamond_1"})
        names.push_back(n);
    // Each number gives two names, such as Icon_PiggyBankMain_1 and Icon_PiggyBankMain_1Full.
    for (int k = 1; k <= 3; k++) {
        names.push_back("Icon_PiggyBankMain_" + std::to_string(k));
        names.push_back("Icon_PiggyBankMain_" + std::to_string(k) + "Full");
    }
    for (int k = 1; k <= 5; k++)
        names.push_back("Icon_Coin_" + std::to_string(k));
    return names;
}

TEST(Assets, EveryLooseResourceTheClientLoadsExists) {
    const char* files[] = {
        "Effect/Eff_Flower.png",  "Effect/Eff_Coin.png",
        "Effect/Eff_Diamond.png", "Effect_BoxOpen.png",
        "UI/Atlas/Icon.png",      "UI/Atlas/Icon.atlas.json",
        "UI/Atlas/Common.png",    "UI/Atlas/Common.atlas.json",
        "Fonts/Heading.ttf",      "Fonts/Body.ttf",
        "Fonts/Bold.ttf",         "Fonts/Thai.ttf",
        "Fonts/CJK.ttf",          "Fonts/Emoji.ttf",
    };
    for (const char* f : files)
        EXPECT_TRUE(Exists(f)) << f << " is not in " << BAKED;
    for (const auto& s : SOUNDS)
        EXPECT_TRUE(Exists(std::string(s.path) + ".wav")) << s.path;
    // Being present is not enough for these pictures: they must also decode and measure at least
    // 32 pixels each way.
    for (const char* tex : {"Effect/Eff_Flower", "Effect/Eff_Coin", "Effect/Eff_Diamond", "Effect_BoxOpen"}) {
        auto t = Texture::LoadFile(BAKED + "/" + tex + ".png");
        ASSERT_TRUE(t) << tex;
        EXPECT_GE(t->width(), 32) << tex;
        EXPECT_GE(t->height(), 32) << tex;
    }
}

TEST(Assets, IconAtlasHoldsEveryNamedSpriteAndTheTablesSprites) {
    auto atlas = LoadAtlas("UI/Atlas/Icon");
    ASSERT_TRUE(atlas);
    std::vector<std::string> want = NamedIconSprites();
    // Sprites the configuration tables name (items, wallpapers' grid icons and previews, sign-in).
    for (auto& row : TableRows(""))
        for (const char* col : {"SpriteName", "TryWallPaper", "ImgPath"})
            if (row.count(col) && !row[col].empty()) want.push_back(row[col]);
    for (const auto& name : want) {
        Sprite* s = atlas->GetSprite(name);
        // An ASSERT, because the sprite is dereferenced right below; the size checks after it let
        // the loop go on and report further sprites.
        ASSERT_TRUE(s) << "UI/Atlas/Icon lacks " << name;
        EXPECT_GT(s->rect().width, 8) << name;
        EXPECT_GT(s->rect().height, 8) << name;
        // The rectangle must end inside the atlas picture, or the sprite would sample beyond its
        // edge.
        EXPECT_LE(s->rect().x + s->rect().width, atlas->texture()->width()) << name;
        EXPECT_LE(s->rect().y + s->rect().height, atlas->texture()->height()) << name;
    }
}

// The 28 tile pictures are filled and told apart: no blank picture, and no two pictures alike in
// both colour and silhouette.
TEST(Assets, TilePicturesAreVisibleAndDistinct) {
    auto atlas = LoadAtlas("UI/Atlas/Icon");
    ASSERT_TRUE(atlas);
    // Colour is the alpha-weighted mean on a 0 to 255 scale. The mask holds the share of each grid
    // cell that is covered, from 0 to 1, so sprites of different sizes can be compared.
    struct Look {
        float r = 0, g = 0, b = 0;
        std::vector<float> mask; // 8 x 8 coverage
    };
    std::vector<Look> looks;
    for (int k = 1; k <= 28; k++) {
        Sprite* s = atlas->GetSprite("Icon_Block_" + std::to_string(k));
        ASSERT_TRUE(s) << k;
        Rect r = s->rect();
        Look look;
        look.mask.assign(64, 0.f);
        float weight = 0;
        int opaque = 0, total = 0;
        for (int y = 0; y < static_cast<int>(r.height); y++)
            for (int x = 0; x < static_cast<int>(r.width); x++) {
                Color32 c = atlas->texture()->GetPixel(static_cast<int>(r.x) + x, static_cast<int>(r.y) + y);
                float a = c.a / 255.f;
                total++;
                if (c.a > 128) opaque++;
                // Weighting by alpha keeps the hidden colour of transparent pixels out of the
                // mean.
                look.r += c.r * a, look.g += c.g * a, look.b += c.b * a, weight += a;
                // Multiplying before dividing maps a pixel to cells 0 to 7: in a picture 100 high,
                // row 99 gives 792 / 100 = 7. The largest index is thus 7 * 8 + 7 = 63.
                look.mask[(y * 8 / static_cast<int>(r.height)) * 8 + x * 8 / static_cast<int>(r.width)] += a;
            }
        EXPECT_GT(opaque, total / 8) << "Icon_Block_" << k << " is nearly empty";
        look.r /= weight, look.g /= weight, look.b /= weight;
        // Pixels per grid cell: a 128 x 128 sprite has 256, so a fully opaque cell sums to 256 and
        // becomes 1.
        float cell = r.width * r.height / 64;
        for (float& m : look.mask)
            m /= cell;
        looks.push_back(look);
    }
    // Starting j after i compares each pair once and never a picture with itself.
    for (size_t i = 0; i < looks.size(); i++)
        for (size_t j = i + 1; j < looks.size(); j++) {
            float dc = std::sqrt((looks[i].r - looks[j].r) * (looks[i].r - looks[j].r) +
                                 (looks[i].g - looks[j].g) * (looks[i].g - looks[j].g) +
                                 (looks[i].b - looks[j].b) * (looks[i].b - looks[j].b));
            float ds = 0;
            for (int m = 0; m < 64; m++)
                ds += std::fabs(looks[i].mask[m] - looks[j].mask[m]);
            // One clear difference is enough: two identical silhouettes pass at colour distance
            // 30. A shape value of 6 equals six of the 64 cells changing from empty to full.
            EXPECT_TRUE(dc > 25 || ds > 6)
                << "Icon_Block_" << i + 1 << " and Icon_Block_" << j + 1 << " look alike (colour distance "
                << dc << ", shape " << ds << ")";
        }
}

TEST(Assets, CommonAtlasPiecesHaveUsableBorders) {
    auto atlas = LoadAtlas("UI/Atlas/Common");
    ASSERT_TRUE(atlas);
    for (const char* name :
         {"Tile_Face",   "Tray_Bg",      "Tray_Slot",  "Panel",     "Ribbon_Orange", "Btn_Green",
          "Btn_Blue",    "Btn_Orange",   "Btn_Red",    "Btn_Close", "Bar_Bg",        "Bar_Fill_Green",
          "Star",        "Star_Empty",   "Lock",       "Tick",      "RedDot",        "Arrow_Left",
          "Arrow_Right", "Chest_Closed", "Chest_Open", "Wheel",     "Wheel_Pointer", "Gift_Box",
          "Toggle_On",   "Toggle_Off",   "White"})
        EXPECT_TRUE(atlas->GetSprite(name)) << "UI/Atlas/Common lacks " << name;
    int sliced = 0;
    for (const auto& name : atlas->SpriteNames()) {
        Sprite* s = atlas->GetSprite(name);
        SpriteBorder b = s->border();
        // Sprites without a border are not stretched in slices, so the middle-part rule does not
        // apply to them.
        if (b.IsZero()) continue;
        sliced++;
        // Stretching needs a middle: the borders leave a part of the sprite between them.
        EXPECT_LT(b.left + b.right, s->rect().width) << name;
        EXPECT_LT(b.top + b.bottom, s->rect().height) << name;
    }
    // Guards the loop above against passing with nothing to check, as it would if the atlas data
    // had lost its borders.
    EXPECT_GE(sliced, 8);
}

TEST(Assets, WallpapersExistForEveryTableRowAtScreenSize) {
    auto rows = TableRows("WallPaper");
    ASSERT_FALSE(rows.empty());
    for (auto& row : rows) {
        const std::string& big = row["BigTexture"];
        // For "a_b_c_d" the third piece "c" names the WallPaper_ file, while the blurry file below
        // uses the last piece "d". Names with fewer than three pieces fall back to the last one
        // here too.
        std::string third = Part(big, 2).empty() ? Part(big, -1) : Part(big, 2);
        for (const std::string& path : {"Wallpapers/" + big, "WallPaper_" + third}) {
            auto t = Texture::LoadFile(BAKED + "/" + path + ".png");
            ASSERT_TRUE(t) << path;
            EXPECT_EQ(t->width(), 1080) << path;
            EXPECT_EQ(t->height(), 1920) << path;
            // The centre pixel stands as a sample for the whole picture's opacity.
            EXPECT_EQ(t->GetPixel(540, 960).a, 255) << path << " is not opaque";
        }
        std::string blurry = "WallpapersBlurry/Main_Wallpaper_Blurry_" + Part(big, -1);
        auto t = Texture::LoadFile(BAKED + "/" + blurry + ".png");
        ASSERT_TRUE(t) << blurry;
        // Cross-multiplied to stay in whole numbers: 270 x 480 gives 4320 on both sides.
        EXPECT_EQ(t->width() * 16, t->height() * 9) << blurry << " is not 9:16";
    }
}

TEST(Assets, SoundsArePcmOfSaneLengthLevelAndNoClipping) {
    ASSERT_EQ(SDL_Init(0), 0);
    for (const auto& s : SOUNDS) {
        std::string file = BAKED + "/" + s.path + ".wav";
        Wav w = ReadWav(file);
        ASSERT_EQ(w.format, 1) << s.path << " is not PCM";
        ASSERT_EQ(w.bits, 16) << s.path;
        ASSERT_TRUE(w.channels == 1 || w.channels == 2) << s.path;
        ASSERT_GE(w.rate, 22050) << s.path;
        if (s.music) {
            // Long enough to change through an hour of play (the music goes on with another piece
            // after each pass), short enough to load at once.
            EXPECT_GE(w.seconds(), 75) << s.path;
            EXPECT_LE(w.seconds(), 120) << s.path;
        } else {
            EXPECT_GE(w.seconds(), 0.04) << s.path;
            EXPECT_LE(w.seconds(), 3) << s.path;
        }
        int peak = 0, clipped = 0;
        for (int16_t v : w.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            if (v >= 32767 || v <= -32767) clipped++;
        }
        EXPECT_EQ(clipped, 0) << s.path << " clips";
        EXPECT_GT(Db(peak / 32768.0), -16) << s.path << " is too quiet";
        double loud = LoudestDb(w);
        // Levels matched: nothing jumps out of the mix, nothing disappears in it.
        EXPECT_GT(loud, -30) << s.path;
        EXPECT_LT(loud, -15) << s.path;
        if (s.music) {
            // A seamless loop: the step from the last frame to the first is like any other step.
            int maxStep = 0, wrap = 0;
            for (size_t i = w.channels; i < w.samples.size(); i++)
                maxStep = std::max(maxStep, std::abs(w.samples[i] - w.samples[i - w.channels]));
            for (int c = 0; c < w.channels; c++)
                wrap = std::max(wrap, std::abs(w.samples[c] - w.samples[w.samples.size() - w.channels + c]));
            EXPECT_LE(wrap, maxStep / 2) << s.path << " jumps at its loop point";
        }
        // SDL's own reader (the one the mixer falls back on) accepts the file.
        SDL_AudioSpec wavFormat;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_TRUE(SDL_LoadWAV(file.c_str(), &wavFormat, &buf, &len)) << s.path << ": " << SDL_GetError();
        EXPECT_EQ(len, w.samples.size() * 2) << s.path;
        SDL_FreeWAV(buf);
    }
}

// The mix as the mixer makes it: every clip peaks at -10 dBFS at most, so the music and the two
// loudest effects at once stay under full scale; the music sits about 6 dB under the effects
// (its whole loop against the loudest 50 ms of the loudest effect) with no passage jumping out;
// the lose sound is softer than the rewards and still heard over the music.
TEST(Assets, TheMixNeverClipsAndTheMusicSitsSixDecibelsUnderTheEffects) {
    double effectPeaks[2] = {0, 0}, musicPeak = 0, effectsDb = -200, loseDb = 0;
    std::vector<std::pair<std::string, double>> musicRms;
    for (const auto& s : SOUNDS) {
        const Wav w = ReadWav(BAKED + "/" + s.path + ".wav");
        ASSERT_FALSE(w.samples.empty()) << s.path;
        double peak = 0, sum = 0;
        for (int16_t v : w.samples) {
            peak = std::max(peak, std::abs(v / 32768.0));
            sum += (v / 32768.0) * (v / 32768.0);
        }
        EXPECT_LE(Db(peak), -9.9) << s.path;
        if (s.music) {
            musicPeak = std::max(musicPeak, peak);
            const double rms = Db(std::sqrt(sum / w.samples.size()));
            musicRms.push_back({s.path, rms});
            EXPECT_LT(LoudestDb(w, 3.0) - rms, 4.0) << s.path << ": a passage jumps out";
            continue;
        }
        if (peak > effectPeaks[0])
            effectPeaks[1] = effectPeaks[0], effectPeaks[0] = peak;
        else
            effectPeaks[1] = std::max(effectPeaks[1], peak);
        effectsDb = std::max(effectsDb, LoudestDb(w));
        if (std::string(s.path) == "Audio/Game_Lose") loseDb = LoudestDb(w);
    }
    EXPECT_LT(musicPeak + effectPeaks[0] + effectPeaks[1], 1.0);
    ASSERT_EQ(musicRms.size(), 3u);
    for (const auto& [path, rms] : musicRms)
        EXPECT_NEAR(effectsDb - rms, 6.0, 1.0) << path;
    EXPECT_LT(loseDb, effectsDb - 2);
    EXPECT_GT(loseDb, musicRms.front().second);
}

} // namespace
