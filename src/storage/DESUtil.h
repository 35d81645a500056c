#pragma once
// DES-CBC with PKCS#7 padding over Base64 text: the cipher of the enciphered build resources
// (the client configuration) and of the update checker's local index. Keys and IVs are the ASCII
// bytes of 8-character strings from the "DESKey" build resource.
#include <stdexcept>
#include <string>
#include <string_view>

// Every failure of the cipher: text that is not Base64, a key or IV that is not 8 bytes, a wrong key
// (seen as bad padding), or an OpenSSL without its legacy provider.
class DESException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace DESUtil {

// Base64 (standard alphabet, padded, no line breaks) of the enciphered bytes of `text`.
std::string Encrypt(std::string_view text, std::string_view key, std::string_view iv);

// The reverse of Encrypt. ASCII whitespace in `text` (line breaks of a file) is ignored. The result
// is the deciphered bytes as they are; a wrong key is nearly always caught by the padding check,
// not always, so callers still parse what they get.
std::string Decrypt(std::string_view text, std::string_view key, std::string_view iv);

// Decrypt with the key and IV of the "DESKey" resource; a missing or broken key resource is a
// DESException too, naming the resource.
std::string DefaultDecrypt(std::string_view text);

} // namespace DESUtil
