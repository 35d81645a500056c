#include "storage/PlayerPrefsAES.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "storage/AESUtil.h"
#include "storage/CipherKey.h"
#include "storage/MD5Util.h"

#include <charconv>
#include <mutex>
#include <unordered_map>

namespace {

// The AES key only shapes the pass-through cipher call, so a missing key resource must not stop
// preference values from working: it is logged once and an empty key is used.
const CipherKey& AesKey() {
    // Filled on the first call in either branch, so later calls neither reload nor log again, and
    // the dereference at the end has a value. A fallback key stays in use until the process ends.
    static std::optional<CipherKey> key;
    if (!key) {
        try {
            key = AESKey::Default();
        } catch (const CipherKeyException& e) {
            Debug::LogError(std::string("PlayerPrefsAES: ") + e.what());
            key = CipherKey{};
        }
    }
    return *key;
}

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The store keys of the keys read so far: screens and modules read some every frame, and the digest
// is the cost of a read (and allocates). Bounded: past the limit keys are hashed on each read.
constexpr size_t STORE_KEY_CACHE_LIMIT = 4096;

template <class F> auto WithStoreKey(std::string_view key, F&& use) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> cache;
    std::unique_lock lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= STORE_KEY_CACHE_LIMIT) {
            lock.unlock();
            return use(std::string_view(MD5Util::GetMD5(key)));
        }
        it = cache.emplace(std::string(key), MD5Util::GetMD5(key)).first;
    }
    // Entries are never removed, so the key stays valid after the lock is released.
    std::string_view stored = it->second;
    lock.unlock();
    return use(stored);
}

std::string_view Trim(std::string_view text) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

template <class T> std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    // from_chars accepts a leading minus but no plus, so one plus is dropped here. "+-5" keeps its
    // plus and is therefore rejected, as is a lone "+".
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and fit T: "12a" gives nullopt, and "3000000000" does so for
    // a 32-bit T but parses for a 64-bit one.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Only `text` is folded, so `lower` must already be in lower case.
bool EqualsIgnoreCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

} // namespace

namespace PlayerPrefsAES {

// Existing values are found again only while this mapping stays the same; a change to the hash or
// its letter case would orphan them. Key names are case-sensitive.
std::string HashedKey(std::string_view key) {
    return MD5Util::GetMD5(key);
}

void SetString(std::string_view key, std::string_view value) {
    const CipherKey& aes = AesKey();
    PlayerPrefs::SetString(HashedKey(key), AESUtil::Encrypt(value, aes.key, aes.iv));
}

std::optional<std::string> TryGetString(std::string_view key) {
    std::string stored = WithStoreKey(key, [](std::string_view k) { return PlayerPrefs::GetString(k); });
    if (stored.empty()) return std::nullopt;
    const CipherKey& aes = AesKey();
    std::string value = AESUtil::Decrypt(stored, aes.key, aes.iv);
    if (value.empty()) return std::nullopt;
    return value;
}

std::string GetString(std::string_view key, std::string_view opt) {
    std::optional<std::string> value = TryGetString(key);
    return value ? std::move(*value) : std::string(opt);
}

void SetInt(std::string_view key, std::int32_t value) {
    SetString(key, std::to_string(value));
}
void SetLong(std::string_view key, std::int64_t value) {
    SetString(key, std::to_string(value));
}
void SetBool(std::string_view key, bool value) {
    SetString(key, value ? "True" : "False");
}

std::int32_t GetInt(std::string_view key, std::int32_t opt) {
    std::optional<std::string> text = TryGetString(key);
    return text ? ParseInteger<std::int32_t>(*text).value_or(opt) : opt;
}

std::int64_t GetLong(std::string_view key, std::int64_t opt) {
    std::optional<std::string> text = TryGetString(key);
    return text ? ParseInteger<std::int64_t>(*text).value_or(opt) : opt;
}

bool GetBool(std::string_view key, bool opt) {
    std::optional<std::string> text = TryGetString(key);
    if (!text) return opt;
    std::string_view value = Trim(*text);
    if (EqualsIgnoreCase(value, "true")) return true;
    if (EqualsIgnoreCase(value, "false")) return false;
    return opt;
}

bool HasKey(std::string_view key) {
    return WithStoreKey(key, [](std::string_view k) { return PlayerPrefs::HasKey(k); });
}
void DeleteKey(std::string_view key) {
    PlayerPrefs::DeleteKey(HashedKey(key));
}

} // namespace PlayerPrefsAES
