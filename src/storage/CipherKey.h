#pragma once
// Key and IV pairs of the build's ciphers. Their values are build data: the resources "DESKey" and
// "AESKey" (assets/DESKey.json, assets/AESKey.json), each `{"key": "...", "iv": "..."}`; no key is
// ever written into the code.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// A key resource that is missing, does not parse, or lacks a usable key or iv. The message names
// the resource.
class CipherKeyException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CipherKey {
    std::string key;
    std::string iv;

    // Reads `{"key": "...", "iv": "..."}`. With `length` > 0 both must be exactly that many printable
    // ASCII characters. `source` (a resource name or file path) is named in the error.
    static CipherKey FromJson(std::string_view text, std::string_view source, size_t length = 0);
    // Loads the packaged resource `name` through the engine's resource loader and reads it as above.
    static CipherKey LoadResource(std::string_view name, size_t length = 0);
};

struct DESKey : CipherKey {
    static constexpr const char* DEFAULT_NAME = "DESKey";
    static constexpr size_t LENGTH = 8; // DES takes an 8-byte key and an 8-byte IV
    // Loaded on first use and kept (main thread); a failure throws every time until the resource is
    // there.
    static const CipherKey& Default();
};

struct AESKey : CipherKey {
    static constexpr const char* DEFAULT_NAME = "AESKey";
    static const CipherKey& Default();
};
