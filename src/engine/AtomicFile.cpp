#include "engine/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counters are atomic: the save file may be written from the main thread while a tool thread reads.
struct Counters {
    std::atomic<uint64_t> writes{0}, failures{0}, opens{0}, writeCalls{0}, readCalls{0}, fsyncs{0},
        renames{0}, bytes{0};
};

Counters& FileCounters() {
    static Counters c;
    return c;
}

// Reads errno, so it has to run before any other call that may change it.
std::string Reason(const char* step, const std::string& path) {
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

// Counts a failed Write and hands back false, so callers can return its result directly. Read does
// not use it, which keeps read errors out of the failures count.
bool Fail(std::string* error, std::string message) {
    FileCounters().failures++;
    if (error) *error = std::move(message);
    return false;
}

AtomicFile::FileSystem& SystemCalls() {
    static AtomicFile::FileSystem system;
    return system;
}

AtomicFile::FileSystem*& Installed() {
    static AtomicFile::FileSystem* fs = nullptr;
    return fs;
}

AtomicFile::FileSystem& FS() {
    AtomicFile::FileSystem* fs = Installed();
    return fs ? *fs : SystemCalls();
}

// The process id of a name Write gives its temporary files ("<name>.tmp-<digits>"), or 0.
pid_t TemporaryOwner(const std::string& name) {
    static constexpr std::string_view MARK = ".tmp-";
    // The last mark counts, and a name must stand before it: "save.json.tmp-123" gives 123, while
    // ".tmp-123" and "save.tmp-12a" give 0.
    const size_t at = name.rfind(MARK);
    if (at == std::string::npos || at == 0) return 0;
    const std::string digits = name.substr(at + MARK.size());
    // Nine digits at most keep the number below the limit of a 32-bit pid_t, so stol cannot throw
    // here and the cast cannot overflow.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::stol(digits));
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// `base` is one of `names`, or a copy of one kept aside: "<name>.corrupt-<digits>[-<digits>]".
bool IsOwnName(std::string_view base, const std::vector<std::string>& names) {
    static constexpr std::string_view ASIDE = ".corrupt-";
    if (const size_t at = base.rfind(ASIDE); at != std::string_view::npos) {
        std::string_view stamp = base.substr(at + ASIDE.size());
        const size_t dash = stamp.find('-');
        if (AllDigits(stamp.substr(0, dash)) &&
            (dash == std::string_view::npos || AllDigits(stamp.substr(dash + 1))))
            base = base.substr(0, at);
    }
    return std::find(names.begin(), names.end(), base) != names.end();
}

bool ProcessRuns(pid_t pid) {
    // Signal 0 delivers nothing and just checks that the process exists. EPERM means it exists but
    // belongs to another user, so it counts as running.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// "save.json" gives ".", "/save.json" gives "/", and "/data/save.json" gives "/data". The result
// is never empty, so it can be opened as a folder.
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

namespace AtomicFile {

bool Write(const std::string& linkPath, std::string_view content, std::string* error) {
    if (linkPath.empty() || linkPath.back() == '/')
        return Fail(error, "write: not a file path: '" + linkPath + "'");
    const std::string path = LinkTarget(linkPath);
    unsigned mode = 0644;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return Fail(error, "write " + path + ": not a regular file");
        if (IsReadOnly(path)) return Fail(error, "write " + path + ": the file is read-only");
        mode = static_cast<unsigned>(st.st_mode & 07777);
    }
    // The temporary name carries the process id so two processes sharing a data folder never write
    // into the same temporary file.
    AtomicFile::FileSystem& fs = FS();
    std::string tmp = TemporaryName(path);
    FileCounters().opens++;
    int fd = fs.Open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return Fail(error, Reason("create", tmp));
    // The creation mask may have narrowed the mode of the file being replaced.
    if (exists) ::fchmod(fd, static_cast<mode_t>(mode));

    auto abandon = [&](const char* step, const std::string& what) {
        std::string message = Reason(step, what);
        if (fd >= 0) fs.Close(fd);
        fs.Unlink(tmp.c_str());
        return Fail(error, std::move(message));
    };

    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        FileCounters().writeCalls++;
        long n = fs.Write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write", tmp);
        }
        if (n == 0) {
            errno = ENOSPC;
            return abandon("write", tmp);
        }
        p += n;
        left -= static_cast<size_t>(n);
        FileCounters().bytes += static_cast<uint64_t>(n);
    }
    FileCounters().fsyncs++;
    if (fs.Fsync(fd) != 0) return abandon("fsync", tmp);
    int closeResult = fs.Close(fd);
    fd = -1;
    if (closeResult != 0) return abandon("close", tmp);

    FileCounters().renames++;
    if (fs.Rename(tmp.c_str(), path.c_str()) != 0) return abandon("rename", path);

    // The rename is only durable once the folder entry is on disk. The new content is in place
    // whatever happens here, but without the sync a power cut may bring the old one back: the
    // caller is told, so it keeps the change pending instead of taking it as kept.
    std::string folder = FolderOf(path);
    FileCounters().opens++;
    FileCounters().fsyncs++;
    if (fs.SyncFolder(folder.c_str()) != 0) return Fail(error, Reason("sync folder", folder));
    FileCounters().writes++;
    return true;
}

bool Read(const std::string& path, std::string& out, std::string* error, bool* missing) {
    if (missing) *missing = false;
    AtomicFile::FileSystem& fs = FS();
    FileCounters().opens++;
    // Without blocking: a FIFO in place of the file must not stop the game.
    int fd = fs.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) {
        if (missing && errno == ENOENT) *missing = true;
        if (error) *error = Reason("open", path);
        return false;
    }
    auto refuse = [&](const std::string& why) {
        fs.Close(fd);
        if (error) *error = "read " + path + ": " + why;
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
        if (static_cast<std::uint64_t>(st.st_size) > MAX_READ_BYTES)
            return refuse("larger than " + std::to_string(MAX_READ_BYTES >> 20) + " MB");
    }
    out.clear();
    char buf[64 * 1024];
    for (;;) {
        FileCounters().readCalls++;
        long n = fs.Read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = Reason("read", path);
            fs.Close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > MAX_READ_BYTES) {
            out.clear();
            return refuse("larger than " + std::to_string(MAX_READ_BYTES >> 20) + " MB");
        }
    }
    fs.Close(fd);
    return true;
}

std::string TemporaryName(const std::string& path) {
    return path + ".tmp-" + std::to_string(::getpid());
}

std::string LinkTarget(const std::string& path) {
    namespace fs = std::filesystem;
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) { // the kernel's own limit on a chain of links
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return at;
        at = to.is_absolute() ? to.string() : (fs::path(at).parent_path() / to).string();
    }
    return at;
}

bool IsReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder,
                                                const std::vector<std::string>& names,
                                                std::vector<std::string>* failures) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        if (!fs::is_regular_file(it->symlink_status(statError))) continue;
        const std::string name = it->path().filename().string();
        const pid_t owner = TemporaryOwner(name);
        if (owner <= 0 || !IsOwnName(name.substr(0, name.rfind(".tmp-")), names) || ProcessRuns(owner))
            continue;
        const std::string path = it->path().string();
        if (FS().Unlink(path.c_str()) == 0)
            removed.push_back(path);
        else if (failures)
            failures->push_back(Reason("remove", path));
    }
    if (ec && failures && ec != std::errc::no_such_file_or_directory)
        failures->push_back("scan " + folder + ": " + ec.message());
    return removed;
}

// ---- FileSystem: the system's calls ----

int FileSystem::Open(const char* path, int flags, unsigned mode) {
    return ::open(path, flags, static_cast<mode_t>(mode));
}
long FileSystem::Write(int fd, const void* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}
long FileSystem::Read(int fd, void* data, std::size_t size) {
    return static_cast<long>(::read(fd, data, size));
}
int FileSystem::Fsync(int fd) {
    return ::fsync(fd);
}
int FileSystem::Close(int fd) {
    return ::close(fd);
}
int FileSystem::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int FileSystem::Unlink(const char* path) {
    return ::unlink(path);
}
int FileSystem::SyncFolder(const char* folder) {
    int dfd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return -1;
    const int result = ::fsync(dfd);
    // close may change errno, and the caller builds its message from the result of fsync.
    const int saved = errno;
    ::close(dfd);
    errno = saved;
    return result;
}

void SetFileSystem(FileSystem* fs) {
    Installed() = fs;
}

// Each counter is loaded on its own, so a snapshot taken during a write on another thread may mix
// values from before and after it.
Stats GetStats() {
    auto& c = FileCounters();
    Stats s;
    s.writes = c.writes;
    s.failures = c.failures;
    s.opens = c.opens;
    s.writeCalls = c.writeCalls;
    s.readCalls = c.readCalls;
    s.fsyncs = c.fsyncs;
    s.renames = c.renames;
    s.bytes = c.bytes;
    return s;
}

void ResetStats() {
    auto& c = FileCounters();
    c.writes = 0;
    c.failures = 0;
    c.opens = 0;
    c.writeCalls = 0;
    c.readCalls = 0;
    c.fsyncs = 0;
    c.renames = 0;
    c.bytes = 0;
}

} // namespace AtomicFile
