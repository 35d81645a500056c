/*
 * Converts between code points and UTF-8 bytes. Decode calls Next until the text is used up; Next
 * moves the index by at least one byte, so the loop ends on malformed input too.
 */
#include "engine/Utf8.h"

namespace Utf8 {

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must keep i below s.size().
char32_t Next(std::string_view s, size_t& i) {
    const size_t start = i;
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence.
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || start + len > s.size()) {
        i = start + 1;
        return U'\uFFFD';
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto cb = static_cast<unsigned char>(s[start + k]);
        if ((cb & 0xC0) != 0x80) {
            // Skipping one byte keeps what follows: C3 41 reads as U+FFFD, then 'A'.
            i = start + 1;
            return U'\uFFFD';
        }
        c = (c << 6) | (cb & 0x3F);
    }
    i = start + len;
    return c > 0x10FFFF ? U'\uFFFD' : c;
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out += Next(s, i);
    return out;
}

} // namespace Utf8
