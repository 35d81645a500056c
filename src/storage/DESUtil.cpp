#include "storage/DESUtil.h"

#include "storage/CipherKey.h"
#include "storage/OpenSslContext.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>
#include <mutex>

namespace {

constexpr size_t DES_BLOCK = 8;

// OpenSSL 3 keeps DES in the legacy provider, which the client's own library context holds, so the
// process-wide default context keeps its usual providers.
struct DesProvider {
    EVP_CIPHER* cipher = nullptr;
    std::string error;

    DesProvider() {
        OSSL_LIB_CTX* libCtx = OpenSslContext::Get();
        if (!libCtx) {
            error = OpenSslContext::Error();
            return;
        }
        cipher = EVP_CIPHER_fetch(libCtx, "DES-CBC", nullptr);
        if (!cipher) {
            error = "DES-CBC is not offered by the OpenSSL providers";
            ERR_clear_error();
        }
    }
};

const EVP_CIPHER& DesCipher() {
    static DesProvider provider; // thread-safe one-time initialisation
    if (!provider.cipher) throw DESException("DESUtil: " + provider.error);
    return *provider.cipher;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::string OpenSslReason() {
    // Takes the oldest entry in the queue, the first thing that went wrong, and drops the rest.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown OpenSSL error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// OpenSSL gets the key and IV as bare pointers without a length, so a shorter one would make it
// read past the end.
void CheckKey(std::string_view key, std::string_view iv) {
    if (key.size() != DES_BLOCK)
        throw DESException("DESUtil: the key must be 8 bytes, got " + std::to_string(key.size()));
    if (iv.size() != DES_BLOCK)
        throw DESException("DESUtil: the IV must be 8 bytes, got " + std::to_string(iv.size()));
}

std::string Run(bool encrypt, std::string_view input, std::string_view key, std::string_view iv) {
    CheckKey(key, iv);
    const EVP_CIPHER& cipher = DesCipher();
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw DESException("DESUtil: cannot create a cipher context");
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    // Padding stays at OpenSSL's default, PKCS#7.
    if (EVP_CipherInit_ex2(ctx.get(), &cipher, keyBytes, ivBytes, encrypt ? 1 : 0, nullptr) != 1)
        throw DESException("DESUtil: cannot start DES-CBC: " + OpenSslReason());

    // Padding adds 1 to 8 bytes, so one extra block is always enough: 5 bytes of text become 8,
    // and 8 bytes become 16.
    std::string output(input.size() + DES_BLOCK, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        throw DESException("DESUtil: DES-CBC failed: " + OpenSslReason());
    // Handles the last block. When enciphering it writes the padding; when deciphering it checks
    // and removes it. Deciphering the 8 bytes made from a 5-byte text gives written 0 and tail 5,
    // and the sum is the real length.
    if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1) {
        ERR_clear_error();
        throw DESException("DESUtil: bad padding after deciphering (wrong key or IV, or damaged text)");
    }
    output.resize(static_cast<size_t>(written + tail));
    return output;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string ToBase64(const std::string& bytes) {
    // Three bytes become four characters, with the last group rounded up: 8 bytes give 4 * (10 /
    // 3) = 12. EVP_EncodeBlock also writes a closing zero, which lands on the string's own
    // terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// Strict decoding: the standard alphabet, length a multiple of 4 once whitespace is dropped, and
// '=' only as the last one or two characters. EVP_DecodeBlock counts the padding as zero bytes, so
// those are cut off here.
std::string FromBase64(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!IsSpace(c)) clean.push_back(c);
    if (clean.size() % 4 != 0) throw DESException("DESUtil: not Base64 text (length is not a multiple of 4)");
    size_t padding = 0;
    // Counts two '=' at most, so a third one falls to the loop below and is rejected as a
    // character outside the alphabet.
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    // Written as a sum because clean.size() - padding - 1 would wrap around for empty text. The
    // position in the message counts characters without the whitespace.
    for (size_t i = 0; i + padding < clean.size(); ++i)
        if (!IsBase64Char(clean[i]))
            throw DESException("DESUtil: not Base64 text (unexpected character at " + std::to_string(i) +
                               ")");
    std::string bytes(clean.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) throw DESException("DESUtil: not Base64 text");
    // For "QUI=" EVP_DecodeBlock returns 3 and padding is 1, which leaves the 2 bytes "AB".
    bytes.resize(static_cast<size_t>(n) - padding);
    return bytes;
}

} // namespace

namespace DESUtil {

std::string Encrypt(std::string_view text, std::string_view key, std::string_view iv) {
    return ToBase64(Run(true, text, key, iv));
}

std::string Decrypt(std::string_view text, std::string_view key, std::string_view iv) {
    // Run checks this too, but checking first means a bad key is reported as such even when the
    // text is also bad.
    CheckKey(key, iv);
    std::string bytes = FromBase64(text);
    // Padding gives even an empty text one full block, so zero bytes cannot be the result of
    // Encrypt.
    if (bytes.empty() || bytes.size() % DES_BLOCK != 0)
        throw DESException("DESUtil: not a DES ciphertext (" + std::to_string(bytes.size()) +
                           " bytes, expected a non-zero multiple of 8)");
    return Run(false, bytes, key, iv);
}

std::string DefaultDecrypt(std::string_view text) {
    // Declared outside the try so that only a failure to load the key is translated; what Decrypt
    // throws passes unchanged. The pointer stays valid because Default keeps its pair in a static.
    const CipherKey* key = nullptr;
    try {
        key = &DESKey::Default();
    } catch (const CipherKeyException& e) {
        throw DESException(std::string("DESUtil: ") + e.what());
    }
    return Decrypt(text, key->key, key->iv);
}

} // namespace DESUtil
