#pragma once
// Crash-safe replacement of a whole file: the content goes to a temporary file in the same folder, is
// flushed to disk, renamed over the target and the folder is flushed, so after a crash, a power cut
// or a full disk the target holds either the old or the new content, never a torn or empty one.
#include <cstdint>
#include <string>
#include <string_view>

namespace AtomicFile {

// Writes `content` to `path` atomically. On failure the old file is untouched, no temporary file is
// left behind, false is returned and `error` (when given) names the step and the system's reason.
bool Write(const std::string& path, std::string_view content, std::string* error = nullptr);

// Reads a whole file. False (and `error`) when it cannot be opened or read; a missing file sets
// `*missing` when given, so callers can tell "absent" from "unreadable".
bool Read(const std::string& path, std::string& out, std::string* error = nullptr, bool* missing = nullptr);

// File-system calls made by Write and Read since the last Reset, for benchmarks and tests.
struct Stats {
    uint64_t writes = 0;     // completed Write calls
    uint64_t failures = 0;   // Write calls that returned false
    uint64_t opens = 0;      // open(2) calls (files and folders)
    uint64_t writeCalls = 0; // write(2) calls
    uint64_t readCalls = 0;  // read(2) calls
    uint64_t fsyncs = 0;     // fsync(2) calls
    uint64_t renames = 0;    // rename(2) calls
    uint64_t bytes = 0;      // bytes written
};
Stats GetStats();
void ResetStats();

} // namespace AtomicFile
