#pragma once
// A whole file as DES-enciphered Base64 text (the update checker's local index).
#include <optional>
#include <string>
#include <string_view>

namespace DESFileUtil {

// Writes DESUtil::Encrypt(text, key, iv) to `path`, replacing the file atomically (the old content
// survives a failed write). False, logged with the path and the reason, when the file cannot be
// written. A bad key or IV throws DESException before anything is touched.
bool WriteAllText(const std::string& path, std::string_view text, std::string_view key, std::string_view iv);

// DESUtil::Decrypt of the file's content. nullopt for a missing file (not logged: absent is normal)
// and for an unreadable one (logged); DESException when the content does not decipher.
std::optional<std::string> ReadAllText(const std::string& path, std::string_view key, std::string_view iv);

} // namespace DESFileUtil
