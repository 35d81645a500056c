#pragma once
// Rich-text parsing and UTF-8 helpers shared by the text layout and its tests' neighbours in the
// renderer. Not for game code.
#include "engine/Math.h"
#include "engine/render/TextLayout.h"

#include <string>
#include <string_view>
#include <vector>

namespace TextDetail {

struct StyledChar {
    char32_t codePoint; // '\n' for every line break (CR LF, CR, LF)
    Color color;
    bool bold, italic;
};

// Tags that do not parse stay in the text as written.
std::vector<StyledChar> Parse(const std::string& text, bool richText, Color base, bool bold, bool italic);
void AppendUtf8(std::string& out, char32_t codePoint);
// Reads one code point at s[i] and moves i past it; malformed input gives U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& i);
// Hash over every field of the settings (for caches keyed by them).
size_t HashSettings(const TextSettings& settings);

} // namespace TextDetail
