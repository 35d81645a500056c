#pragma once
// UTF-8 decoding shared by the reader and the writer (internal to the JSON model), so both agree on
// what text is valid: what one keeps, the other writes back unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace jutf8 {

// Decodes one UTF-8 sequence (surrogates in their 3-byte form included) starting at `s[i]`, a byte of
// 0x80 or more. Returns the code point and advances `i`; an invalid byte gives U+FFFD and advances by 1.
inline unsigned DecodeUtf8(const unsigned char* s, std::size_t size, std::size_t& i) {
    unsigned char lead = s[i];
    auto continuation = [&](std::size_t k) { return i + k < size && (s[i + k] & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
        unsigned cp = ((lead & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
        i += 2;
        return cp;
    }
    if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
        unsigned cp = ((lead & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
        if (cp >= 0x800) {
            i += 3;
            return cp;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        unsigned cp = ((lead & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                      (s[i + 3] & 0x3Fu);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            i += 4;
            return cp;
        }
    }
    i += 1;
    return 0xFFFD;
}

// True when `text` holds a byte the decoder would replace.
inline bool HasInvalid(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        if (DecodeUtf8(s, size, i) == 0xFFFD && i == at + 1) return true;
    }
    return false;
}

// `text` with every invalid byte replaced by U+FFFD.
inline std::string Repair(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        if (s[i] < 0x80) {
            out += static_cast<char>(s[i++]);
            continue;
        }
        const std::size_t at = i;
        if (DecodeUtf8(s, size, i) == 0xFFFD && i == at + 1)
            out += "\xEF\xBF\xBD";
        else
            out.append(text.substr(at, i - at));
    }
    return out;
}

} // namespace jutf8
