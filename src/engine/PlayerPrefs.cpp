#include "engine/PlayerPrefs.h"

#include "engine/AtomicFile.h"
#include "engine/Clock.h"
#include "engine/EngineInternal.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

namespace {

constexpr std::string_view HEADER = "tiletrio-prefs 1";
// After a failed write, the end-of-frame flush waits this long (real seconds) before trying again;
// Save() always tries at once.
constexpr double RETRY_SECONDS = 5;

// text is what gets saved, for all three types; i and f are the parsed copies that the getters
// return, so a setter must fill both sides.
struct Value {
    char type = 's'; // 's', 'i' or 'f'
    std::string text;
    int i = 0;
    float f = 0;
};

struct PrefsState {
    // std::less<> lets find and count take a string_view without building a std::string for each
    // lookup.
    std::map<std::string, Value, std::less<>> values;
    std::string path;
    // The map holds changes that the file does not have yet; cleared only after a successful
    // write.
    bool dirty = false;
    // The last write attempt failed; keeps one log entry and one listener call per run of
    // failures.
    bool failing = false;
    double retryAt = 0;
    // Why the file must not be written over this session (it exists but could not be read, or could
    // not be kept aside); empty when it may be written.
    std::string held;
    PlayerPrefs::WriteFailureListener onWriteFailed;
};

PrefsState& P() {
    static PrefsState state;
    return state;
}

// After escaping, a raw tab or LF can only be a separator, which the parser relies on. The
// backslash is escaped too, or a stored backslash followed by t would come back as a tab.
void Escape(std::string& out, std::string_view in) {
    for (char c : in) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// Exact inverse of Escape. On false, out holds the part decoded so far and must not be used.
bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape.
        if (++i == in.size()) return false;
        switch (in[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

// to_chars without a precision writes the shortest text that reads back as the same float,
// whatever the locale: 0.1f becomes "0.1".
std::string FloatText(float f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

bool ParseText(std::string_view text, std::map<std::string, Value, std::less<>>& out, std::string& error) {
    // Lines may end in CR LF (a file that passed through an editor on another system): the writer
    // escapes every CR of a value, so a raw one before a line end belongs to the line end.
    const bool crlf = text.size() >= HEADER.size() + 2 && text.substr(HEADER.size(), 2) == "\r\n";
    if (text.substr(0, HEADER.size()) != HEADER ||
        (text.size() > HEADER.size() && text[HEADER.size()] != '\n' && !crlf) ||
        text.size() == HEADER.size()) {
        error = "missing header line \"" + std::string(HEADER) + "\"";
        return false;
    }
    size_t pos = HEADER.size() + (crlf ? 2 : 1);
    int line = 1;
    while (pos < text.size()) {
        ++line;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            error = "line " + std::to_string(line) + ": truncated (no line end)";
            return false;
        }
        std::string_view row = text.substr(pos, end - pos);
        pos = end + 1;
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        size_t tab1 = row.find('\t');
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : row.find('\t', tab1 + 1);
        if (tab1 != 1 || tab2 == std::string_view::npos ||
            row.find('\t', tab2 + 1) != std::string_view::npos) {
            error = "line " + std::to_string(line) + ": expected <type> TAB <key> TAB <value>";
            return false;
        }
        Value v;
        v.type = row[0];
        std::string key;
        if (!Unescape(row.substr(2, tab2 - 2), key) || !Unescape(row.substr(tab2 + 1), v.text)) {
            error = "line " + std::to_string(line) + ": bad escape sequence";
            return false;
        }
        const char* b = v.text.data();
        const char* e = b + v.text.size();
        bool ok = true;
        if (v.type == 'i') {
            auto r = std::from_chars(b, e, v.i);
            ok = r.ec == std::errc() && r.ptr == e && b != e;
        } else if (v.type == 'f') {
            auto r = std::from_chars(b, e, v.f);
            ok = r.ec == std::errc() && r.ptr == e && b != e;
        } else if (v.type != 's') {
            error = "line " + std::to_string(line) + ": unknown type '" + std::string(1, v.type) + "'";
            return false;
        }
        if (!ok) {
            error = "line " + std::to_string(line) + ": value \"" + v.text + "\" is not a valid number";
            return false;
        }
        out[std::move(key)] = std::move(v);
    }
    return true;
}

// From here on Write returns false, while the getters and setters keep working in memory.
void Hold(const std::string& reason) {
    P().held = reason;
    Debug::LogError("Preferences: " + P().path + " " + reason +
                    "; it is kept as it is and nothing is written over it until the game starts again");
}

// Moves an unreadable preference file out of the way so the next save cannot overwrite it.
void MoveAside(const std::string& path, const std::string& content) {
    std::string aside = path + ".corrupt-" + std::to_string(Clock::UnixSeconds());
    std::error_code ec;
    // Two files set aside in the same second would share a name, so -2, -3 and so on up to -99 are
    // tried.
    for (int n = 2; std::filesystem::exists(aside, ec) && n < 100; ++n)
        aside = path + ".corrupt-" + std::to_string(Clock::UnixSeconds()) + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        Debug::LogError("Preferences: the unreadable file was moved to " + aside);
        return;
    }
    // The rename failed, so the content already read is written as a copy. The original then stays
    // in place and the next save may replace it; if the copy fails too, the file is held instead.
    std::string error;
    if (AtomicFile::Write(aside, content, &error))
        Debug::LogError("Preferences: the unreadable file was copied to " + aside);
    else
        Hold("could not be kept aside (" + error + ")");
}

void Touch() {
    // Setters do not compare with the old value, so setting the same value again still causes a
    // write.
    P().dirty = true;
}

// Sets `key`; a value the file already holds (the same type and text) leaves nothing to write.
void Put(std::string_view key, Value value) {
    auto& values = P().values;
    auto it = values.find(key);
    if (it != values.end() && it->second.type == value.type && it->second.text == value.text) return;
    if (it == values.end())
        values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    Touch();
}

// True when nothing is left to write. fromFrame marks the automatic flush, the only caller that
// honours the retry delay.
bool Write(bool fromFrame) {
    auto& p = P();
    if (!p.dirty) return true;
    // The dirty flag stays up here, so Save keeps returning false while the file is held.
    if (p.path.empty() || !p.held.empty()) return false;
    if (fromFrame && p.failing && EngineDetail::Time().realtime < p.retryAt) return false;
    std::string error;
    if (!AtomicFile::Write(p.path, PlayerPrefs::Serialize(), &error)) {
        if (!p.failing) {
            Debug::LogError("Preferences: cannot write " + p.path + ": " + error +
                            " (kept in memory, retrying)");
            if (p.onWriteFailed) p.onWriteFailed(p.path, error);
        }
        p.failing = true;
        // Every failure moves the time on, also one from Save: failing at 12 s makes the frame
        // flush wait until 17 s.
        p.retryAt = EngineDetail::Time().realtime + RETRY_SECONDS;
        return false;
    }
    if (p.failing) Debug::Log("Preferences: " + p.path + " written again");
    p.failing = false;
    p.dirty = false;
    return true;
}

} // namespace

namespace PlayerPrefs {

void SetString(std::string_view key, std::string_view value) {
    Put(key, Value{'s', std::string(value), 0, 0});
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
    auto& values = P().values;
    auto it = values.find(key);
    return it != values.end() && it->second.type == 's' ? it->second.text : std::string(defaultValue);
}

void SetInt(std::string_view key, int value) {
    Put(key, Value{'i', std::to_string(value), value, 0});
}

int GetInt(std::string_view key, int defaultValue) {
    auto& values = P().values;
    auto it = values.find(key);
    return it != values.end() && it->second.type == 'i' ? it->second.i : defaultValue;
}

void SetFloat(std::string_view key, float value) {
    Put(key, Value{'f', FloatText(value), 0, value});
}

float GetFloat(std::string_view key, float defaultValue) {
    auto& values = P().values;
    auto it = values.find(key);
    return it != values.end() && it->second.type == 'f' ? it->second.f : defaultValue;
}

// Ignores the type: a key set as a string exists here, though GetInt returns its default for it.
bool HasKey(std::string_view key) {
    return P().values.count(key) > 0;
}

void DeleteKey(std::string_view key) {
    auto& values = P().values;
    auto it = values.find(key);
    // Deleting an unknown key changes nothing and so causes no write.
    if (it == values.end()) return;
    values.erase(it);
    Touch();
}

void DeleteAll() {
    P().values.clear();
    Touch();
}

bool Save() {
    return Write(false);
}

const std::string& FilePath() {
    return P().path;
}

const std::string& HeldReason() {
    return P().held;
}

void HoldForSession(const std::string& reason) {
    if (!P().held.empty()) return;
    P().held = reason;
    Debug::Log("Preferences: " + P().path + " is not written this session: " + reason);
}

void SetWriteFailureListener(WriteFailureListener listener) {
    P().onWriteFailed = std::move(listener);
}

// The map is sorted by key, so equal contents give identical text whatever the order of the calls.
std::string Serialize() {
    std::string out(HEADER);
    out += '\n';
    for (auto& [key, v] : P().values) {
        out += v.type;
        out += '\t';
        Escape(out, key);
        out += '\t';
        Escape(out, v.text);
        out += '\n';
    }
    return out;
}

// Replaces the whole store, and only if all of the text parses; on failure the old values remain.
// It does not raise the dirty flag, so loading alone never causes a write. error may be null.
bool ParseInto(std::string_view text, std::string* error) {
    std::map<std::string, Value, std::less<>> parsed;
    std::string reason;
    if (!ParseText(text, parsed, reason)) {
        if (error) *error = reason;
        return false;
    }
    P().values = std::move(parsed);
    return true;
}

} // namespace PlayerPrefs

namespace EngineDetail {

void PrefsInit(const std::string& folder, bool hold) {
    auto& p = P();
    p = PrefsState{};
    p.path = folder + "/prefs";
    if (hold) PlayerPrefs::HoldForSession("the data folder is left as it was found");
    std::string text, error;
    bool missing = false;
    if (!AtomicFile::Read(p.path, text, &error, &missing)) {
        if (!missing) Hold("cannot be read (" + error + "), so the preferences start empty");
        return;
    }
    if (!PlayerPrefs::ParseInto(text, &error)) {
        Debug::LogError("Preferences: " + p.path + " is corrupt (" + error + "); starting empty");
        if (p.held.empty()) MoveAside(p.path, text);
    }
}

void PrefsEndOfFrame() {
    Write(true);
}

void PrefsShutdown() {
    // Tries at once, even within the retry delay. The next line discards the state, so changes
    // that fail to write here are lost.
    Write(false);
    P() = PrefsState{};
}

} // namespace EngineDetail
