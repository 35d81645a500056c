#pragma once
// Numbers read back from the save document. The JSON model's AsInt keeps the low 32 bits of a wider
// integer (4294967301 reads as 5), which would turn a damaged or hand-edited amount into another
// valid-looking one; a save's amounts and counters saturate at the ends of their type instead, and
// the member is named in the log.
#include "engine/Debug.h"
#include "json/JToken.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The log lines about what reading the save dropped or changed: a value of the wrong type or beyond
// its range, a repeated key, an entry skipped. While a SavedLines lives (the client's start-up, from
// reading the save to the modules' Ready), each entry of the save (its top-level member: "ModBag")
// gets at most MAX_LINES of them in the log; the rest are counted, and when it ends one line says how
// many were not logged, by entry, so a save with thousands of damaged values cannot flood the log.
// Without one every line is logged. The innermost of the thread gets the lines.
//
// A file read in steps outside that scope (the purchase journal, whose entries are judged again on
// the first frame) keeps a detached one: it is no thread's, takes only the lines given to its Write,
// and sums them up when it ends.
class SavedLines {
  public:
    static constexpr std::size_t MAX_LINES = 20;

    // `file` names the save in the summary line.
    explicit SavedLines(std::string file);
    struct Detached {
        // What the lines are about, for the summary ("lines about <about> were not logged").
        std::string about;
    };
    SavedLines(std::string file, Detached detached);
    ~SavedLines();
    SavedLines(const SavedLines&) = delete;
    SavedLines& operator=(const SavedLines&) = delete;

    // `path` names what the line is about ("ModGame.IsLoggedIn", "ModBag member \"3\"", "ModLevel"): its
    // entry is the text before the first '.' or space.
    static void Log(std::string_view path, std::string_view line, LogLevel level = LogLevel::Error);
    // The line counted for this one's entry of `path`, logged while the entry has lines left.
    void Write(std::string_view path, std::string_view line, LogLevel level = LogLevel::Error);
    static std::string_view EntryOf(std::string_view path);
    // Lines not logged so far, over every entry.
    std::size_t Unlogged() const;

  private:
    struct Count {
        std::size_t logged = 0;
        std::size_t unlogged = 0;
    };
    std::string file;
    std::string about = "values dropped or changed";
    std::map<std::string, Count, std::less<>> entries;
    SavedLines* outer;
    bool detached = false;
};

// `counter` + `by` for a counter read from the save or the preferences: it stops at the ends of the int
// range instead of overflowing, since a damaged or hand-edited file may hold a counter at INT32_MAX.
constexpr std::int32_t CountOn(std::int32_t counter, std::int32_t by = 1) {
    const std::int64_t next = static_cast<std::int64_t>(counter) + by;
    return next > INT32_MAX ? INT32_MAX : next < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(next);
}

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
