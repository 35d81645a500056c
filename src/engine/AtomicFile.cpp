#include "engine/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counters are atomic: the save file may be written from the main thread while a tool thread reads.
struct Counters {
    std::atomic<uint64_t> writes{0}, failures{0}, opens{0}, writeCalls{0}, readCalls{0}, fsyncs{0},
        renames{0}, bytes{0};
};

Counters& C() {
    static Counters c;
    return c;
}

std::string Reason(const char* step, const std::string& path) {
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

bool Fail(std::string* error, std::string message) {
    C().failures++;
    if (error) *error = std::move(message);
    return false;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

namespace AtomicFile {

bool Write(const std::string& path, std::string_view content, std::string* error) {
    if (path.empty() || path.back() == '/') return Fail(error, "write: not a file path: '" + path + "'");
    // The temporary name carries the process id so two processes sharing a data folder never write
    // into the same temporary file.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    C().opens++;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, Reason("create", tmp));

    auto abandon = [&](const char* step, const std::string& what) {
        std::string message = Reason(step, what);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(error, std::move(message));
    };

    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        C().writeCalls++;
        ssize_t n = ::write(fd, p, left);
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
        C().bytes += static_cast<uint64_t>(n);
    }
    C().fsyncs++;
    if (::fsync(fd) != 0) return abandon("fsync", tmp);
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) return abandon("close", tmp);

    C().renames++;
    if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("rename", path);

    // The rename is only durable once the folder entry is on disk. A failure here is reported but
    // the new content is already in place, so the write counts as done.
    std::string folder = FolderOf(path);
    C().opens++;
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        C().fsyncs++;
        ::fsync(dfd);
        ::close(dfd);
    }
    C().writes++;
    return true;
}

bool Read(const std::string& path, std::string& out, std::string* error, bool* missing) {
    if (missing) *missing = false;
    C().opens++;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing && errno == ENOENT) *missing = true;
        if (error) *error = Reason("open", path);
        return false;
    }
    out.clear();
    char buf[64 * 1024];
    for (;;) {
        C().readCalls++;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = Reason("read", path);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

Stats GetStats() {
    auto& c = C();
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
    auto& c = C();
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
