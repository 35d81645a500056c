#include "engine/render/Font.h"

#include "engine/Debug.h"
#include "engine/render/FontInternal.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace {

constexpr const char* FONT_ROOT = "/usr/share/fonts";
// The colour emoji face has bitmaps at this size only.
constexpr int EMOJI_STRIKE = 109;
constexpr int MAX_OPEN_FACES = 96;

// The defaulted ordering lets this be a std::map key. Style belongs to it because it is set on the
// open font itself, so sharing one font would restyle the other users' text.
struct FaceKey {
    std::string file;
    int size;
    int style;
    auto operator<=>(const FaceKey&) const = default;
};

struct OpenFace {
    TTF_Font* font = nullptr;
    std::unordered_map<char32_t, float> advances;
    uint64_t lastUse = 0;
};

struct FontState {
    bool ttfReady = false;
    bool ttfFailed = false;
    std::map<std::string, std::string> installed; // file name -> full path
    bool scanned = false;
    std::map<FaceKey, OpenFace> faces;
    std::set<std::string> reportedMissing;
    FontScript script = FontScript::Latin;
    // Built-in fonts by script and lower-case name; never freed, texts hold them.
    std::map<std::pair<FontScript, std::string>, std::unique_ptr<Font>> builtins;
    // Coverage per face file: code point -> has glyph.
    std::map<std::string, std::unordered_map<char32_t, bool>> coverage;
    uint64_t useClock = 0;
};

FontState& F() {
    static FontState state;
    return state;
}

bool EnsureTtf() {
    auto& f = F();
    if (f.ttfReady) return true;
    if (f.ttfFailed) return false;
    // Joins a library that is already running instead of starting it again. A failure is
    // remembered, so it is logged once and later calls give up at once.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        f.ttfFailed = true;
        Debug::LogError(std::string("Font: the font library does not start: ") + TTF_GetError());
        return false;
    }
    f.ttfReady = true;
    return true;
}

// Installed font files by file name, found once under the system font folder.
std::string Installed(const std::string& fileName) {
    auto& f = F();
    if (!f.scanned) {
        // Set before the walk, so a missing or unreadable folder is not walked again on each
        // lookup. For a file name found twice, emplace keeps the first path.
        f.scanned = true;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(FONT_ROOT, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec))
                f.installed.emplace(it->path().filename().string(), it->path().string());
        }
    }
    auto it = f.installed.find(fileName);
    return it == f.installed.end() ? std::string() : it->second;
}

bool IsEmojiFile(const std::string& file) {
    return file.find("ColorEmoji") != std::string::npos;
}

// The fallback chain after a primary face, in the script's order; bold picks the bold cuts where
// the packages have them.
std::vector<std::string> Chain(bool bold, FontScript script) {
    const char* latin = bold ? "NotoSans-Bold.ttf" : "NotoSans-Regular.ttf";
    const char* cjk = "DroidSansFallbackFull.ttf";
    const char* thai = bold ? "NotoSansThai-Bold.ttf" : "NotoSansThai-Regular.ttf";
    // Droid Sans Fallback has no Hangul syllables.
    const char* hangul = bold ? "NanumGothicBold.ttf" : "NanumGothic.ttf";
    const char* emoji = "NotoColorEmoji.ttf";
    std::vector<const char*> names = {latin, cjk, hangul, thai, emoji};
    if (script == FontScript::CJK) names = {cjk, latin, hangul, thai, emoji};
    if (script == FontScript::Hangul) names = {hangul, latin, cjk, thai, emoji};
    if (script == FontScript::Thai) names = {thai, latin, cjk, hangul, emoji};
    std::vector<std::string> files;
    for (const char* name : names) {
        std::string path = Installed(name);
        if (path.empty()) {
            if (F().reportedMissing.insert(name).second)
                Debug::LogWarning(std::string("Font: '") + name + "' is not installed under " + FONT_ROOT +
                                  "; its scripts fall back to the next face");
            continue;
        }
        files.push_back(path);
    }
    return files;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "NotoSans-Regular.ttf" -> "NotoSans-Bold.ttf" beside it, when installed.
std::string BoldCut(const std::string& file) {
    auto pos = file.rfind("-Regular.");
    if (pos == std::string::npos) return {};
    // "-Regular." is 9 characters long, so pos + 9 is where the extension's letters start.
    std::string bold = file.substr(0, pos) + "-Bold." + file.substr(pos + 9);
    std::error_code ec;
    return std::filesystem::is_regular_file(bold, ec) ? bold : std::string();
}

// Returns the cached face or opens it, stamping each use from a counter so that the smallest
// lastUse is the oldest. Adding faces does not move map nodes, but a later call may close this
// face to make room, so use the pointer before opening another. Null when the library or the file
// fails; a failing file is logged once but tried again on each call.
OpenFace* OpenRaw(const std::string& file, int size, int style) {
    auto& f = F();
    if (!EnsureTtf()) return nullptr;
    FaceKey key{file, size, style};
    if (auto it = f.faces.find(key); it != f.faces.end()) {
        it->second.lastUse = ++f.useClock;
        return &it->second;
    }
    if (static_cast<int>(f.faces.size()) >= MAX_OPEN_FACES) {
        auto oldest = std::min_element(f.faces.begin(), f.faces.end(),
                                       [](auto& a, auto& b) { return a.second.lastUse < b.second.lastUse; });
        TTF_CloseFont(oldest->second.font);
        f.faces.erase(oldest);
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), size);
    if (!font) {
        if (f.reportedMissing.insert(file).second)
            Debug::LogError("Font: cannot open '" + file + "': " + TTF_GetError());
        return nullptr;
    }
    if (style) TTF_SetFontStyle(font, style);
    auto& entry = f.faces[key];
    entry.font = font;
    entry.lastUse = ++f.useClock;
    return &entry;
}

} // namespace

Font::Font(std::string name, std::vector<std::string> files)
    : fontName(std::move(name)), files(std::move(files)) {}
Font::~Font() = default;

void Font::UseScript(FontScript script) {
    F().script = script;
}

FontScript Font::Script() {
    return F().script;
}

Font* Font::Builtin(std::string_view name) {
    auto& f = F();
    std::string key = Lower(name);
    if (key == "body" || key == "default" || key == "arial" || key.empty())
        key = "default";
    else if (key != "heading" && key != "bold")
        key = "default";
    const FontScript script = f.script;
    if (auto it = f.builtins.find({script, key}); it != f.builtins.end()) return it->second.get();
    std::vector<std::string> files;
    if (key == "heading") {
        // The rounded face draws the Latin letters and the digits of every script's headings;
        // Cyrillic takes the one that has Cyrillic letters.
        std::string q = script == FontScript::Cyrillic ? std::string() : Installed("Quicksand-Bold.ttf");
        if (q.empty()) q = Installed("Comfortaa-Bold.ttf");
        if (!q.empty())
            files.push_back(q);
        else
            Debug::LogWarning("Font: no rounded heading face installed; headings use Noto Sans Bold");
        // Hangul headings in Nanum's rounded face.
        if (script == FontScript::Hangul)
            if (std::string round = Installed("NanumSquareRoundB.ttf"); !round.empty())
                files.push_back(round);
        auto chain = Chain(true, script);
        files.insert(files.end(), chain.begin(), chain.end());
    } else {
        files = Chain(key == "bold", script);
    }
    if (files.empty()) Debug::LogError("Font: no face of the font chain is installed; text will not show");
    auto font = std::make_unique<Font>(key == "heading" ? "Heading"
                                       : key == "bold"  ? "Bold"
                                                        : "Default",
                                       files);
    Font* raw = font.get();
    f.builtins.emplace(std::pair{script, key}, std::move(font));
    return raw;
}

Font* Font::Default() {
    return Builtin("Default");
}

std::shared_ptr<Font> Font::FromFile(const std::string& file, std::string name) {
    if (!OpenRaw(file, 16, 0)) return nullptr;
    std::vector<std::string> files{file};
    auto chain = Chain(false, F().script);
    files.insert(files.end(), chain.begin(), chain.end());
    return std::make_shared<Font>(name.empty() ? file : std::move(name), std::move(files));
}

bool Font::HasGlyph(char32_t codePoint) const {
    return FaceFor(codePoint) >= 0;
}

// Walks the files in order and remembers each answer per file, so fonts with a common chain share
// the lookups. A file that cannot be opened is remembered as lacking the character, and the search
// moves on.
int Font::FaceFor(char32_t codePoint) const {
    auto& f = F();
    for (int i = 0; i < static_cast<int>(files.size()); i++) {
        auto& cov = f.coverage[files[i]];
        auto it = cov.find(codePoint);
        if (it == cov.end()) {
            OpenFace* face = OpenRaw(files[i], IsEmojiFile(files[i]) ? EMOJI_STRIKE : 16, 0);
            bool has = face && TTF_GlyphIsProvided32(face->font, codePoint);
            it = cov.emplace(codePoint, has).first;
        }
        if (it->second) return i;
    }
    return -1;
}

float Font::LineHeight(float pixelSize) const {
    auto face = FontDetail::Open(*this, 0, static_cast<int>(std::lround(pixelSize)), false, false);
    return face.font ? face.lineSkip : pixelSize * 1.2f;
}

namespace FontDetail {

namespace {

// Fills `out` only on success, so after a null return the caller's Face keeps its defaults. A
// separate bold file is preferred to SDL_ttf's synthetic bold, and emoji take neither bold nor
// italic.
OpenFace* OpenFor(const Font& font, int face, int pixelSize, bool bold, bool italic, Face& out) {
    const auto& files = font.faceFiles();
    if (face < 0 || face >= static_cast<int>(files.size())) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    std::string file = files[face];
    bool emoji = IsEmojiFile(file);
    int style = 0;
    if (bold && !emoji) {
        if (std::string cut = BoldCut(file); !cut.empty())
            file = cut;
        else
            style |= TTF_STYLE_BOLD;
    }
    if (italic && !emoji) style |= TTF_STYLE_ITALIC;
    OpenFace* open = OpenRaw(file, emoji ? EMOJI_STRIKE : pixelSize, style);
    if (!open) return nullptr;
    out.font = open->font;
    out.color = emoji;
    // Emoji open at 109 whatever size is asked for: at 40 pixels the scale is about 0.37, so an
    // ascent of 100 becomes about 36.7.
    out.scale = emoji ? static_cast<float>(pixelSize) / EMOJI_STRIKE : 1.f;
    out.ascent = TTF_FontAscent(open->font) * out.scale;
    out.descent = -TTF_FontDescent(open->font) * out.scale;
    out.lineSkip = TTF_FontLineSkip(open->font) * out.scale;
    return open;
}

} // namespace

Face Open(const Font& font, int face, int pixelSize, bool bold, bool italic) {
    Face out;
    OpenFor(font, face, pixelSize, bold, italic, out);
    return out;
}

float Advance(const Font& font, int face, int pixelSize, bool bold, bool italic, char32_t codePoint) {
    // Tested before a face is opened, so these characters take no width even where a face has a
    // glyph for them.
    if (IsInvisible(codePoint)) return 0;
    Face f;
    OpenFace* entry = OpenFor(font, face, pixelSize, bold, italic, f);
    if (!entry) return 0;
    if (auto it = entry->advances.find(codePoint); it != entry->advances.end()) return it->second;
    int minx, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(f.font, codePoint, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
    float a = advance * f.scale;
    entry->advances.emplace(codePoint, a);
    return a;
}

// The map holds raw TTF_Font pointers, so each is closed before the entries go. Faces handed out
// earlier are dead afterwards; coverage and built-in fonts stay, and later calls open faces again.
// SDL_ttf wants fonts closed before TTF_Quit.
void CloseAll() {
    auto& f = F();
    for (auto& [key, open] : f.faces)
        TTF_CloseFont(open.font);
    f.faces.clear();
}

bool IsInvisible(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || c == 0x200B || c == 0x200C || c == 0xFEFF ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

} // namespace FontDetail
