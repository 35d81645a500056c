#pragma once
// UTF-8 for the engine's text: every malformed byte reads as one U+FFFD, so text from outside never
// stops a decoder.
#include <string>
#include <string_view>

namespace Utf8 {

void Append(std::string& out, char32_t codePoint);
// The code point at `s[i]`; advances `i` past it (by one byte for a malformed one).
char32_t Next(std::string_view s, size_t& i);
std::u32string Decode(std::string_view s);

} // namespace Utf8
