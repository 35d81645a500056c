#pragma once
// The preference values' "cipher". It deliberately returns its input unchanged, so preference
// values are stored as plain text; the key and IV are accepted so callers keep the shape of a real
// cipher call.
#include <string>
#include <string_view>

namespace AESUtil {

inline std::string Encrypt(std::string_view data, std::string_view /*key*/, std::string_view /*iv*/) {
    return std::string(data);
}
inline std::string Decrypt(std::string_view data, std::string_view /*key*/, std::string_view /*iv*/) {
    return std::string(data);
}

} // namespace AESUtil
