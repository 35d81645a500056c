#pragma once
// Crash-safe replacement of a whole file: the content goes to a temporary file in the same folder, is
// flushed to disk, renamed over the target and the folder is flushed, so after a crash, a power cut
// or a full disk the target holds either the old or the new content, never a torn or empty one.
//
// Every system call goes through a FileSystem table. The default passes them to the system; tests
// install a layer of their own to fail chosen calls or to model a power cut. The code path is the
// same in every build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace AtomicFile {

// The calls Write, Read and RemoveStaleTemporaries make. Each answers like the system call it stands
// for: -1 with errno set on failure.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual int Open(const char* path, int flags, unsigned mode);
    virtual long Write(int fd, const void* data, std::size_t size);
    virtual long Read(int fd, void* data, std::size_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
    // Flushes the folder's entries (open it, fsync, close), which makes renames in it durable.
    virtual int SyncFolder(const char* folder);
};

// Makes `fs` the layer every call goes through (not owned); null restores the system's.
void SetFileSystem(FileSystem* fs);

// Writes `content` to `path` atomically. On failure false is returned, `error` (when given) names
// the step and the system's reason, and no temporary file is left behind. The target then holds the
// old content, except when only the final sync of the folder failed: the new content is in place
// but a power cut could still bring the old one back, so that counts as a failure too.
// A link is written through: the file at the end of its chain is replaced and the link stays. An
// existing file keeps its permission bits; one that is read-only (no owner write bit, or not
// writable by this process) or not a regular file is not written over (false).
bool Write(const std::string& path, std::string_view content, std::string* error = nullptr);

// The largest file Read takes.
constexpr std::uint64_t MAX_READ_BYTES = 64ull << 20;

// Reads a whole regular file of at most MAX_READ_BYTES. False (and `error`) when it cannot be opened
// or read, is no regular file (a FIFO or a device: never waited on) or is larger; a missing file
// sets `*missing` when given, so callers can tell "absent" from "unreadable".
bool Read(const std::string& path, std::string& out, std::string* error = nullptr, bool* missing = nullptr);

// The temporary name Write uses for `path` in this process: path + ".tmp-" + process id.
std::string TemporaryName(const std::string& path);
// The file `path` names once its links are followed (itself when it is no link).
std::string LinkTarget(const std::string& path);
// A regular file that exists and cannot be written over: no owner write bit, or not writable by this
// process (a read-only mount, permissions).
bool IsReadOnly(const std::string& path);
// Removes, in `folder` itself (not its subfolders), the temporary files Write left for the files
// `names` when its process died mid-write: "<name>.tmp-<pid>", and "<name>.corrupt-<digits>[-<digits>]
// .tmp-<pid>" for the copies kept aside, of processes that no longer run. Every other file, links and
// folders are left alone. Returns the paths removed; `failures` (when given) gets one line per file
// that could not be.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder,
                                                const std::vector<std::string>& names,
                                                std::vector<std::string>* failures = nullptr);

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
