#pragma once
// MD5 digests as 32 lower-case hexadecimal characters: the preference store's hashed keys and the
// digests the update check compares file contents with. Not a security measure.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace MD5Util {

// Digest of the text's bytes (the text is UTF-8 already).
std::string GetMD5(std::string_view text);
std::string GetMD5(std::span<const std::uint8_t> bytes);

// Digest of a file's content, read in chunks; nullopt (logged with the path) when the file cannot
// be read.
std::optional<std::string> GetMD5ForFile(const std::string& path);

// Equality ignoring ASCII case, which is what comparing hexadecimal digests needs.
bool EqualIgnoreCase(std::string_view a, std::string_view b);

} // namespace MD5Util
