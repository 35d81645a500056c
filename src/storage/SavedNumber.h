#pragma once
// Numbers read back from the save document. The JSON model's AsInt keeps the low 32 bits of a wider
// integer (4294967301 reads as 5), which would turn a damaged or hand-edited amount into another
// valid-looking one; a save's amounts and counters saturate at the ends of their type instead, and
// the member is named in the log.
#include "json/JToken.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// `node` as an int: an integer or a number with a fraction beyond the int range gives INT32_MAX or
// INT32_MIN, logged as "<member> holds <text>, beyond the range of an int; read as <value>". A
// fraction inside the range is truncated. `node` must be a number (JType::Number).
std::int32_t SavedInt(const JToken& node, std::string_view member);

// Typed reads of one module's member of the save: an absent key keeps `field`; a value of another
// kind is logged as "<module>.<key> holds <text>, not a value of its type; the default is kept" and
// keeps it too. Each read returns whether `field` was set.
class SavedReader {
  public:
    SavedReader(const JObjectPtr& obj, std::string module) : obj(obj), module(std::move(module)) {}

    bool Bool(const char* key, bool& field) const;
    // A whole number beyond the int range saturates (logged) rather than wrapping.
    bool Int(const char* key, int& field) const;
    bool Long(const char* key, int64_t& field) const;
    // A time stamp (seconds or milliseconds since 1970): clamped into [0, MAX_STAMP] (logged with the
    // text read), so that `now - stamp` cannot overflow whatever the file holds.
    bool Stamp(const char* key, int64_t& field) const;
    static constexpr int64_t MAX_STAMP = 253402300799999; // 9999-12-31 23:59:59.999 in milliseconds
    // The present value as text; nullopt when absent or not a text (logged).
    std::optional<std::string> Text(const char* key) const;

    // What a read could not take as it stands goes here with a short description: the running client
    // keeps the whole save file aside once per start (installed by the client; unset, nothing is kept).
    static inline std::function<void(const std::string& problem)> KeepAside;

  private:
    JToken* Find(const char* key) const;
    bool Bad(const char* key, const JToken* node) const;
    void Damaged(const std::string& problem) const;

    JObjectPtr obj;
    std::string module;
};
