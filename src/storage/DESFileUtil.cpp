/*
 * Joins DESUtil's text cipher to whole-file access: writing enciphers first and then replaces the
 * file, reading loads the file and then deciphers it.
 */
#include "storage/DESFileUtil.h"

#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "storage/DESUtil.h"

namespace DESFileUtil {

bool WriteAllText(const std::string& path, std::string_view text, std::string_view key, std::string_view iv) {
    std::string cipherText = DESUtil::Encrypt(text, key, iv);
    std::string error;
    if (!AtomicFile::Write(path, cipherText, &error)) {
        Debug::LogError("DESFileUtil: cannot write " + path + ": " + error);
        return false;
    }
    return true;
}

std::optional<std::string> ReadAllText(const std::string& path, std::string_view key, std::string_view iv) {
    std::string content;
    std::string error;
    bool missing = false;
    if (!AtomicFile::Read(path, content, &error, &missing)) {
        if (!missing) Debug::LogError("DESFileUtil: cannot read " + path + ": " + error);
        return std::nullopt;
    }
    // Exceptions from Decrypt pass through, so a caller must handle both nullopt for file trouble
    // and DESException for bad content.
    return DESUtil::Decrypt(content, key, iv);
}

} // namespace DESFileUtil
