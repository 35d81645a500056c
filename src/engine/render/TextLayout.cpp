#include "engine/render/TextLayout.h"
#include "engine/Utf8.h"

#include "engine/render/Font.h"
#include "engine/render/FontInternal.h"
#include "engine/render/TextInternal.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
// Names must be lower case, because ParseColorValue lowers its input alone before comparing.
constexpr NamedColor COLOR_NAMES[] = {
    {"aqua", 0x00FFFF},    {"black", 0x000000},    {"blue", 0x0000FF},      {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xFFA500},  {"purple", 0x800080},   {"red", 0xFF0000},       {"silver", 0xC0C0C0},
    {"teal", 0x008080},    {"white", 0xFFFFFF},    {"yellow", 0xFFFF00},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts 3, 4, 6 or 8 hex digits after '#', or a colour name, optionally in matching quotes.
// `out` is written just on success, so a false result leaves the caller's colour alone.
bool ParseColorValue(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string_view hex = v.substr(1);
        int digits[8];
        for (size_t i = 0; i < hex.size() && i < 8; i++)
            if ((digits[i] = HexDigit(hex[i])) < 0) return false;
        auto pair = [&](int i) { return (digits[i] * 16 + digits[i + 1]) / 255.f; };
        // A single digit stands for a doubled one: 8 gives 8 * 17 = 136, the same as hex 88, or
        // about 0.533.
        auto single = [&](int i) { return digits[i] * 17 / 255.f; };
        switch (hex.size()) {
        case 3:
            out = {single(0), single(1), single(2), 1};
            return true;
        case 4:
            out = {single(0), single(1), single(2), single(3)};
            return true;
        case 6:
            out = {pair(0), pair(2), pair(4), 1};
            return true;
        case 8:
            out = {pair(0), pair(2), pair(4), pair(6)};
            return true;
        default:
            return false;
        }
    }
    for (const auto& c : COLOR_NAMES) {
        if (v.size() != std::char_traits<char>::length(c.name)) continue;
        bool same = true;
        for (size_t i = 0; i < v.size() && same; i++)
            same = std::tolower(static_cast<unsigned char>(v[i])) == c.name[i];
        if (same) {
            out = {((c.rgb >> 16) & 255) / 255.f, ((c.rgb >> 8) & 255) / 255.f, (c.rgb & 255) / 255.f, 1};
            return true;
        }
    }
    return false;
}

struct Style {
    Color color;
    bool bold, italic;
};

// Recognises a tag at text[i] ('<'); returns its length (0: not a tag) and updates the style stacks.
size_t ReadTag(std::string_view text, size_t i, std::vector<Color>& colors, int& bold, int& italic,
               int& sizes) {
    // An opening bracket with no closing one after it, or with another opening one in between, is
    // plain text. Parse then tries the later bracket on its own.
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) return 0;
    std::string_view raw = text.substr(i + 1, close - i - 1);
    if (raw.empty() || raw.find('<') != std::string_view::npos) return 0;
    size_t len = close - i + 1;
    // Tag names in any case ("<Color=red>" appears in the text tables); values keep theirs.
    std::string lowered(raw);
    for (size_t k = 0; k < lowered.size() && lowered[k] != '='; k++)
        lowered[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[k])));
    std::string_view tag = lowered;
    if (tag.starts_with("color=")) {
        Color c;
        if (!ParseColorValue(tag.substr(6), c)) return 0;
        colors.push_back(c);
        return len;
    }
    if (tag == "/color") {
        // The bottom entry is the base colour and must stay, because Parse reads colors.back() for
        // each character. A stray closing tag therefore remains as text.
        if (colors.size() <= 1) return 0;
        colors.pop_back();
        return len;
    }
    if (tag == "b") return bold++, len;
    if (tag == "/b") return bold > 0 ? (bold--, len) : 0;
    if (tag == "i") return italic++, len;
    if (tag == "/i") return italic > 0 ? (italic--, len) : 0;
    // Size tags are counted so that opening and closing ones pair up and vanish from the text; the
    // depth changes no glyph size.
    if (tag.starts_with("size=")) return sizes++, len;
    if (tag == "/size") return sizes > 0 ? (sizes--, len) : 0;
    return 0;
}

bool IsBreakingIdeograph(char32_t c) {
    // Hangul is not among them: Korean puts spaces between words and breaks there.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x0E00 && c <= 0x0E7F) || (c >= 0x20000 && c <= 0x2FFFF) || (c >= 0x1F300 && c <= 0x1FAFF);
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Characters no line may start with: Thai vowels and marks that sit on or follow their consonant,
// and closing CJK punctuation, the prolonged sound mark and small kana.
bool NoBreakBefore(char32_t c) {
    if (c == 0x0E30 || c == 0x0E31 || c == 0x0E32 || c == 0x0E33 || c == 0x0E45 ||
        (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E))
        return true;
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x30FC:
    case 0xFF01:
    case 0xFF09:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
    case 0x2026:
    case 0x201D:
    case 0x3041:
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049:
    case 0x3063:
    case 0x3083:
    case 0x3085:
    case 0x3087:
    case 0x30A1:
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9:
    case 0x30C3:
    case 0x30E3:
    case 0x30E5:
    case 0x30E7:
    case '!':
    case '?':
    case ':':
    case ';':
    case ',':
    case '.':
    case ')':
        return true;
    default:
        return false;
    }
}

// Characters no line may end with: Thai leading vowels (written before their consonant) and
// opening brackets.
bool NoBreakAfter(char32_t c) {
    return (c >= 0x0E40 && c <= 0x0E44) || c == 0x300C || c == 0x300E || c == 0x3010 || c == 0xFF08 ||
           c == 0x201C || c == '(';
}

// Whether a line may break between `prev` and `next`: after a space, or beside a character of a
// script written without spaces (CJK, Thai) unless the pair must stay together.
bool CanBreakBetween(char32_t prev, char32_t next) {
    if (IsSpace(prev)) return true;
    if (!IsBreakingIdeograph(prev) && !IsBreakingIdeograph(next)) return false;
    return !NoBreakBefore(next) && !NoBreakAfter(prev);
}

struct Placed {
    TextDetail::StyledChar ch;
    int face;
    float advance;
};

struct LaidOut {
    std::vector<std::vector<Placed>> lines;
    float lineSkip = 0, advance = 0;
    float maxWidth = 0;
    float height = 0;
    int wordBreaks = 0;
};

LaidOut Break(const std::vector<TextDetail::StyledChar>& chars, const Font& font, int pixelSize,
              float wrapWidth, float lineSpacing) {
    LaidOut out;
    FontDetail::Face primary = FontDetail::Open(font, 0, pixelSize, false, false);
    out.lineSkip = primary.font ? primary.lineSkip : pixelSize * 1.2f;
    out.advance = out.lineSkip * lineSpacing;
    std::vector<Placed> line;
    float width = 0;
    int lastBreak = -1; // index in `line` after which a break may go
    int prevFace = 0;
    auto finish = [&](std::vector<Placed> l) {
        while (!l.empty() && IsSpace(l.back().ch.codePoint))
            l.pop_back();
        float w = 0;
        for (auto& p : l)
            w += p.advance;
        out.maxWidth = std::max(out.maxWidth, w);
        out.lines.push_back(std::move(l));
    };
    for (const auto& ch : chars) {
        if (ch.codePoint == '\n') {
            finish(std::move(line));
            line.clear();
            width = 0;
            lastBreak = -1;
            continue;
        }
        int face = FontDetail::IsInvisible(ch.codePoint) ? prevFace : font.FaceFor(ch.codePoint);
        if (face < 0) face = 0;
        prevFace = face;
        float adv = FontDetail::Advance(font, face, pixelSize, ch.bold, ch.italic, ch.codePoint);
        bool space = IsSpace(ch.codePoint);
        if (!line.empty() && CanBreakBetween(line.back().ch.codePoint, ch.codePoint))
            lastBreak = static_cast<int>(line.size()) - 1;
        if (!space && width + adv > wrapWidth && !line.empty()) {
            if (lastBreak < 0) out.wordBreaks++;
            int cut = lastBreak >= 0 ? lastBreak + 1 : static_cast<int>(line.size());
            std::vector<Placed> rest(line.begin() + cut, line.end());
            line.resize(cut);
            finish(std::move(line));
            // Spaces that ended the broken line do not start the next one.
            size_t skip = 0;
            while (skip < rest.size() && IsSpace(rest[skip].ch.codePoint))
                skip++;
            line.assign(rest.begin() + static_cast<long>(skip), rest.end());
            width = 0;
            for (auto& p : line)
                width += p.advance;
            lastBreak = -1;
        }
        line.push_back({ch, face, adv});
        width += adv;
    }
    finish(std::move(line));
    int n = static_cast<int>(out.lines.size());
    out.height = n > 0 ? out.advance * (n - 1) + out.lineSkip : 0;
    return out;
}

} // namespace

namespace TextDetail {

void AppendUtf8(std::string& out, char32_t c) {
    Utf8::Append(out, c);
}

char32_t DecodeUtf8(std::string_view s, size_t& i) {
    return Utf8::Next(s, i);
}

// Bold and italic hold if either the argument or an open tag asks for them, so tags can add a
// style but not remove one set by the caller.
std::vector<StyledChar> Parse(const std::string& text, bool richText, Color base, bool bold, bool italic) {
    std::vector<StyledChar> out;
    out.reserve(text.size());
    std::vector<Color> colors{base};
    int boldDepth = 0, italicDepth = 0, sizeDepth = 0;
    std::string_view s = text;
    size_t i = 0;
    while (i < s.size()) {
        if (richText && s[i] == '<') {
            if (size_t len = ReadTag(s, i, colors, boldDepth, italicDepth, sizeDepth)) {
                i += len;
                continue;
            }
        }
        if (s[i] == '\r') {
            // CR LF is consumed as a pair and yields one break; a lone LF goes through the decoder
            // below and comes out unchanged.
            i += (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
            out.push_back({'\n', colors.back(), bold || boldDepth > 0, italic || italicDepth > 0});
            continue;
        }
        char32_t cp = DecodeUtf8(s, i);
        out.push_back({cp, colors.back(), bold || boldDepth > 0, italic || italicDepth > 0});
    }
    return out;
}

// Equal settings must hash equal for the cache in PreferredSize. Leaving a field out costs extra
// collisions, whereas hashing something that equality ignores would make lookups miss.
size_t HashSettings(const TextSettings& s) {
    auto combine = [](size_t seed, size_t v) {
        return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
    };
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return static_cast<size_t>(u);
    };
    size_t h = std::hash<std::string>()(s.text);
    h = combine(h, std::hash<const void*>()(s.font));
    h = combine(h, static_cast<size_t>(s.fontSize) * 31 + static_cast<size_t>(s.fontStyle));
    h = combine(h, static_cast<size_t>(s.alignment) | static_cast<size_t>(s.richText) << 4 |
                       static_cast<size_t>(s.wrap) << 5 | static_cast<size_t>(s.truncateVertically) << 6 |
                       static_cast<size_t>(s.bestFit) << 7);
    for (float f : {s.color.r, s.color.g, s.color.b, s.color.a, s.lineSpacing, s.rectSize.x, s.rectSize.y})
        h = combine(h, bits(f));
    return combine(h, static_cast<size_t>(s.bestFitMin) << 16 | static_cast<size_t>(s.bestFitMax));
}

} // namespace TextDetail

namespace TextLayout {

TextBlock Layout(const TextSettings& settings, float scale) {
    TextBlock block;
    const Font* font = settings.font ? settings.font : Font::Default();
    if (scale <= 0) scale = 1;
    bool bold = settings.fontStyle == FontStyle::Bold || settings.fontStyle == FontStyle::BoldAndItalic;
    bool italic = settings.fontStyle == FontStyle::Italic || settings.fontStyle == FontStyle::BoldAndItalic;
    auto chars = TextDetail::Parse(settings.text, settings.richText, settings.color, bold, italic);
    float rectW = std::max(0.f, settings.rectSize.x) * scale,
          rectH = std::max(0.f, settings.rectSize.y) * scale;
    float wrapWidth = settings.wrap ? rectW : std::numeric_limits<float>::infinity();

    int fontSize = std::max(1, settings.fontSize);
    auto layoutAt = [&](int size) {
        return Break(chars, *font, std::max(1, static_cast<int>(std::lround(size * scale))), wrapWidth,
                     settings.lineSpacing);
    };
    LaidOut laid;
    if (settings.bestFit) {
        int lo = std::max(1, std::min(settings.bestFitMin, settings.bestFitMax)),
            hi = std::max(lo, settings.bestFitMax);
        // A size that only fits by splitting a word between its letters does not fit: a smaller
        // one that keeps the words whole is taken (the smallest size when none does).
        auto fits = [&](const LaidOut& l) {
            return l.height <= rectH + 0.5f && l.maxWidth <= rectW + 0.5f && l.wordBreaks == 0;
        };
        fontSize = lo;
        laid = layoutAt(lo);
        while (lo < hi) {
            int mid = (lo + hi + 1) / 2;
            LaidOut candidate = layoutAt(mid);
            if (fits(candidate)) {
                lo = mid;
                fontSize = mid;
                laid = std::move(candidate);
            } else {
                hi = mid - 1;
            }
        }
    } else {
        laid = layoutAt(fontSize);
    }
    int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    block.fontSize = fontSize;
    block.pixelSize = static_cast<float>(pixelSize);
    block.lineHeight = laid.advance;
    block.wordBreaks = laid.wordBreaks;

    size_t keep = laid.lines.size();
    if (settings.truncateVertically) {
        keep = 0;
        while (keep < laid.lines.size() && keep * laid.advance + laid.lineSkip <= rectH + 0.5f)
            keep++;
        block.droppedLines = static_cast<int>(laid.lines.size() - keep);
    }
    float minX = std::numeric_limits<float>::infinity(), maxX = -minX;
    int col = static_cast<int>(settings.alignment) % 3, row = static_cast<int>(settings.alignment) / 3;
    for (size_t li = 0; li < keep; li++) {
        TextLine line;
        line.y = li * laid.advance;
        for (const auto& p : laid.lines[li]) {
            bool same = !line.runs.empty() && line.runs.back().face == p.face &&
                        line.runs.back().bold == p.ch.bold && line.runs.back().italic == p.ch.italic &&
                        line.runs.back().color == p.ch.color;
            if (!same) line.runs.push_back({{}, p.face, p.ch.bold, p.ch.italic, p.ch.color, 0, 0});
            if (!FontDetail::IsInvisible(p.ch.codePoint))
                TextDetail::AppendUtf8(line.runs.back().text, p.ch.codePoint);
            line.runs.back().width += p.advance;
        }
        // Runs are drawn as whole strings (kerning, joined scripts), so measure them that way.
        float x = 0;
        for (auto& run : line.runs) {
            run.x = x;
            FontDetail::Face face = FontDetail::Open(*font, run.face, pixelSize, run.bold, run.italic);
            int w = 0, h = 0;
            if (face.font && !run.text.empty() && TTF_SizeUTF8(face.font, run.text.c_str(), &w, &h) == 0)
                run.width = w * face.scale;
            x += run.width;
        }
        line.width = x;
        float ax = col == 0 ? 0 : col == 1 ? (rectW - line.width) / 2 : rectW - line.width;
        line.x = std::round(ax);
        minX = std::min(minX, line.x);
        maxX = std::max(maxX, line.x + line.width);
        block.lines.push_back(std::move(line));
    }
    if (block.lines.empty()) return block;
    float height = (keep - 1) * laid.advance + laid.lineSkip;
    for (auto& line : block.lines)
        line.x -= minX;
    block.width = std::max(0.f, maxX - minX);
    block.height = height;
    block.offsetX = minX;
    block.offsetY = std::round(row == 0 ? 0 : row == 1 ? (rectH - height) / 2 : rectH - height);
    return block;
}

// Settings are normalised before the lookup, so that texts differing just in colour, alignment or
// rect size share one cache entry. A wrapWidth of 0 or less means no wrapping.
Vector2 PreferredSize(const TextSettings& settings, float wrapWidth) {
    TextSettings s = settings;
    s.bestFit = false;
    s.truncateVertically = false;
    s.wrap = wrapWidth > 0;
    s.rectSize = {wrapWidth > 0 ? wrapWidth : 0, 0};
    s.alignment = TextAnchor::UpperLeft;
    s.color = Color::white(); // colours do not change sizes
    // Layout groups ask every frame; the answers only change with the text's settings.
    struct Hash {
        size_t operator()(const TextSettings& t) const { return TextDetail::HashSettings(t); }
    };
    static std::unordered_map<TextSettings, Vector2, Hash> cache;
    if (auto it = cache.find(s); it != cache.end()) return it->second;
    // Emptying the whole cache bounds its memory without tracking which entries are old.
    if (cache.size() >= 2048) cache.clear();
    TextBlock b = Layout(s, 1);
    Vector2 size{b.width, b.height};
    cache.emplace(std::move(s), size);
    return size;
}

// Uses the same parser as Layout, so tags it does not accept stay in the result, and line breaks
// of each kind come out as LF.
std::string StripTags(const std::string& text) {
    std::string out;
    for (const auto& ch : TextDetail::Parse(text, true, Color::white(), false, false)) {
        if (ch.codePoint == '\n')
            out += '\n';
        else
            TextDetail::AppendUtf8(out, ch.codePoint);
    }
    return out;
}

} // namespace TextLayout
