/*
 * Turns a JSON key resource into a checked key and IV pair, or throws an exception that names the
 * resource. LoadResource fetches the text, FromJson parses it and Field checks each of the two
 * values; the Default methods keep the pair once it has loaded.
 */
#include "storage/CipherKey.h"

#include "engine/Resources.h"
#include "json/JToken.h"

#include <optional>

namespace {

std::string Field(const JObject& json, const char* field, std::string_view source, size_t length) {
    const std::string* value = json.Get(field)->GetString();
    std::string where = "key resource \"" + std::string(source) + "\"";
    if (!value) throw CipherKeyException(where + ": \"" + field + "\" is missing or not a string");
    // A length of 0 switches this check off.
    if (length > 0 && value->size() != length)
        throw CipherKeyException(where + ": \"" + field + "\" must be " + std::to_string(length) +
                                 " characters, it has " + std::to_string(value->size()));
    // Where char is signed, bytes above 0x7f are negative and fail the first comparison; where it
    // is unsigned they fail the second.
    for (char c : *value)
        if (c < 0x20 || c > 0x7e)
            throw CipherKeyException(where + ": \"" + field + "\" must be printable ASCII");
    return *value;
}

} // namespace

CipherKey CipherKey::FromJson(std::string_view text, std::string_view source, size_t length) {
    JObjectPtr json;
    try {
        json = JObject::Parse(text);
    } catch (const JsonException& e) {
        throw CipherKeyException("key resource \"" + std::string(source) + "\" is not JSON: " + e.what());
    }
    if (!json) throw CipherKeyException("key resource \"" + std::string(source) + "\" is not a JSON object");
    return CipherKey{Field(*json, "key", source, length), Field(*json, "iv", source, length)};
}

CipherKey CipherKey::LoadResource(std::string_view name, size_t length) {
    std::optional<std::string> text = Resources::LoadText(std::string(name));
    if (!text) throw CipherKeyException("key resource \"" + std::string(name) + "\" is missing");
    return FromJson(*text, name, length);
}

const CipherKey& DESKey::Default() {
    static std::optional<CipherKey> loaded;
    // Assigned only after a successful load: an exception leaves `loaded` empty, so the next call
    // tries again.
    if (!loaded) loaded = LoadResource(DEFAULT_NAME, LENGTH);
    return *loaded;
}

const CipherKey& AESKey::Default() {
    static std::optional<CipherKey> loaded;
    // No length is passed, so unlike the DES pair this one is not held to a fixed size.
    if (!loaded) loaded = LoadResource(DEFAULT_NAME);
    return *loaded;
}
