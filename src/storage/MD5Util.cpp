#include "storage/MD5Util.h"

#include "engine/Debug.h"
#include "storage/OpenSslContext.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

std::string ToHex(const unsigned char* digest, unsigned int length) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    // Each byte gives two digits, high half first, so 0xAF becomes "af" and a 16-byte digest fills
    // 32 characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex[2 * i] = DIGITS[digest[i] >> 4];
        hex[2 * i + 1] = DIGITS[digest[i] & 0x0f];
    }
    return hex;
}

// MD5 is in OpenSSL's default provider, so this cannot fail short of memory exhaustion; that case
// is reported as an exception rather than a made-up digest. The digest is fetched once, from the
// client's library context when it is there (its providers are loaded for DES anyway), else from the
// process's default one.
MdCtx NewMd5() {
    static EVP_MD* const md5 = EVP_MD_fetch(OpenSslContext::Get(), "MD5", nullptr);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || !md5 || EVP_DigestInit_ex(ctx.get(), md5, nullptr) != 1)
        throw std::runtime_error("MD5Util: cannot initialise MD5");
    return ctx;
}

// Finalising ends the context's use: it needs a new init before more data can be added.
std::string Finish(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) throw std::runtime_error("MD5Util: MD5 failed");
    return ToHex(digest, length);
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

namespace MD5Util {

std::string GetMD5(std::string_view text) {
    MdCtx ctx = NewMd5();
    EVP_DigestUpdate(ctx.get(), text.data(), text.size());
    return Finish(ctx.get());
}

std::string GetMD5(std::span<const std::uint8_t> bytes) {
    MdCtx ctx = NewMd5();
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
    return Finish(ctx.get());
}

std::optional<std::string> GetMD5ForFile(const std::string& path) {
    std::error_code ec;
    // Opening a folder for reading can succeed on POSIX systems, with only the read failing, so
    // folders are turned away first. A missing path is not a folder and goes on to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        Debug::LogError("MD5Util: cannot read " + path + ": it is a folder");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("MD5Util: cannot open " + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    MdCtx ctx = NewMd5();
    char buffer[64 * 1024];
    // The last, short read sets the stream's fail state but gcount still tells how many bytes
    // arrived, so they are hashed before the loop ends: 100,000 bytes go in as 65,536 and 34,464.
    // An empty file hashes zero bytes.
    while (in) {
        in.read(buffer, sizeof buffer);
        EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        Debug::LogError("MD5Util: cannot read " + path);
        return std::nullopt;
    }
    return Finish(ctx.get());
}

bool EqualIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

} // namespace MD5Util
