#pragma once
// Small values in the engine's preference store. Each key is stored under the lower-case hex MD5 of
// its UTF-8 bytes; values are texts: numbers in decimal, booleans "True"/"False". Values go through
// AESUtil, which passes them unchanged, so the store holds them in plain text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace PlayerPrefsAES {

// The store key of `key`: 32 lower-case hexadecimal characters.
std::string HashedKey(std::string_view key);

void SetString(std::string_view key, std::string_view value);
// The stored text; `opt` when nothing or an empty text is stored.
std::string GetString(std::string_view key, std::string_view opt = {});
// The stored text; nullopt when nothing or an empty text is stored (the "no default" form).
std::optional<std::string> TryGetString(std::string_view key);

void SetInt(std::string_view key, std::int32_t value);
void SetLong(std::string_view key, std::int64_t value);
void SetBool(std::string_view key, bool value);
// The stored text parsed (decimal with an optional sign; booleans "true"/"false" in any case,
// surrounding whitespace ignored); `opt` when nothing is stored or it does not parse.
std::int32_t GetInt(std::string_view key, std::int32_t opt);
std::int64_t GetLong(std::string_view key, std::int64_t opt);
bool GetBool(std::string_view key, bool opt);

bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);

} // namespace PlayerPrefsAES
