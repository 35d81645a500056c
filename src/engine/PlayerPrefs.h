#pragma once
// The engine's key-value preference store: one file "prefs" in the persistent data folder, loaded at
// Engine::Init. Changes are kept in memory and written (atomically) at the end of a frame in which
// something changed, on Save, on quit and on shutdown. A value has the type it was last set with;
// reading it as another type gives the default. Keys and values may hold any bytes.
//
// File format, one entry per line after the header line "tiletrio-prefs 1":
//   <type> TAB <key> TAB <value> LF     type: s (string), i (int), f (float)
// with backslash, tab, CR and LF in keys and values written as \\ \t \r \n. A file that does not
// parse is logged, moved aside as "prefs.corrupt-<unix seconds>" and the store starts empty. A file
// that exists but cannot be read (or cannot be moved aside) is held: the store starts empty and is
// never written over it in that session.
#include <functional>
#include <string>
#include <string_view>

namespace PlayerPrefs {

void SetString(std::string_view key, std::string_view value);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
void SetInt(std::string_view key, int value);
int GetInt(std::string_view key, int defaultValue = 0);
void SetFloat(std::string_view key, float value);
float GetFloat(std::string_view key, float defaultValue = 0);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
// Writes the file now if anything changed; false (logged) when the write failed, in which case the
// changes stay pending and are retried.
bool Save();

// The preference file's path ("" before Init).
const std::string& FilePath();
// Why the file is held (see above); empty when it is written normally.
const std::string& HeldReason();
// Holds the file for the rest of the session for `reason` (a run that must leave the data folder as
// it found it): changes stay in memory, nothing is written. Logged once at info level.
void HoldForSession(const std::string& reason);
// Called with the path and the reason when a write fails after the last one succeeded (the moment
// the failure is logged). One listener; Init and shutdown clear it.
using WriteFailureListener = std::function<void(const std::string& path, const std::string& reason)>;
void SetWriteFailureListener(WriteFailureListener listener);
// Serialisation, exposed for tests and tools. Parse returns false with a reason naming the line.
std::string Serialize();
bool ParseInto(std::string_view text, std::string* error);

} // namespace PlayerPrefs
