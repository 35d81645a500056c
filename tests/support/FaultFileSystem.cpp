/*
 * Passes file calls on to the base class's real implementation while modelling which bytes and
 * which names a power cut would leave. A call on the watched folder is first logged by Allowed,
 * which may fail it; one that goes through is carried out and the model then follows its result.
 * File contents live in nodes, and two maps point paths at them: one follows opens, renames and
 * unlinks at once, the other catches up when the folder is synced. PowerCut rewrites the real
 * files from that second map and the bytes each node had at its last fsync.
 */
#include "support/FaultFileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

// "a/b.json" gives "a", "b.json" gives "." and "/b.json" gives "/". SyncFolder compares this text
// with the folder it was given, so both must be spelled alike.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

FaultFileSystem::FaultFileSystem(std::string under) : folder(std::move(under)) {
    AtomicFile::SetFileSystem(this);
}

FaultFileSystem::~FaultFileSystem() {
    AtomicFile::SetFileSystem(nullptr);
    // Naming the base class bypasses the plan and the log, so an injected failure cannot keep
    // these descriptors open.
    for (const auto& [fd, file] : open)
        AtomicFile::FileSystem::Close(fd);
}

const char* FaultFileSystem::Name(Op op) {
    switch (op) {
    case Op::Open:
        return "open";
    case Op::Write:
        return "write";
    case Op::Read:
        return "read";
    case Op::Fsync:
        return "fsync";
    case Op::Close:
        return "close";
    case Op::Rename:
        return "rename";
    case Op::Unlink:
        return "unlink";
    case Op::SyncFolder:
        return "sync folder";
    }
    return "?";
}

bool FaultFileSystem::Allowed(Op op, const std::string& path) {
    if (!Mine(path)) return true;
    // The index is the log's size before this call joins it. With cutAt at 2, calls 0 and 1 may
    // pass and call 2 onwards fails.
    const Call call{static_cast<int>(calls.size()), op, path};
    calls.push_back(call);
    int error = cutAt >= 0 && call.index >= cutAt ? EIO : 0;
    // The plan is asked only while the power is on. A call it fails is still in the log.
    if (!error && fault) error = fault(call);
    if (!error) return true;
    errno = error;
    return false;
}

// Must run before the operation that changes the file, because the starting content is read from
// the disk. Later calls for the same path do nothing. A path with no regular file is marked as
// tracked but gets no node, so a power cut removes it unless a folder sync has made it durable.
void FaultFileSystem::Track(const std::string& path) {
    if (tracked.count(path)) return;
    tracked[path] = true;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    nodes.push_back({text.str(), text.str()});
    current[path] = durable[path] = static_cast<int>(nodes.size()) - 1;
}

std::string FaultFileSystem::PathOf(int fd) const {
    auto it = open.find(fd);
    return it == open.end() ? std::string() : it->second.first;
}

int FaultFileSystem::Open(const char* path, int flags, unsigned mode) {
    if (!Allowed(Op::Open, path)) return -1;
    const bool writes = (flags & (O_WRONLY | O_RDWR)) != 0 && Mine(path);
    // Comes before the real open, which with O_TRUNC would wipe the content to be recorded.
    if (writes) Track(path);
    const int fd = AtomicFile::FileSystem::Open(path, flags, mode);
    if (fd < 0) return fd;
    int node = -1;
    if (writes) {
        auto it = current.find(path);
        if (it != current.end()) {
            node = it->second;
            // The synced bytes stay, so a cut after truncation but before the next fsync brings
            // the old content back.
            if (flags & O_TRUNC) nodes[static_cast<size_t>(node)].data.clear();
        } else {
            // A new name enters the running view alone; it becomes durable when its folder is
            // synced.
            nodes.push_back({});
            node = current[path] = static_cast<int>(nodes.size()) - 1;
        }
    }
    open[fd] = {path, node};
    return fd;
}

long FaultFileSystem::Write(int fd, const void* data, std::size_t size) {
    if (!Allowed(Op::Write, PathOf(fd))) return -1;
    // With maxWrite at 4, a request for 10 bytes takes 4, and the caller has to send the other 6
    // itself.
    if (maxWrite > 0 && size > maxWrite) size = maxWrite;
    const long n = AtomicFile::FileSystem::Write(fd, data, size);
    auto it = open.find(fd);
    // Appends the n bytes the system took, which may be fewer than were asked for.
    if (n > 0 && it != open.end() && it->second.second >= 0)
        nodes[static_cast<size_t>(it->second.second)].data.append(static_cast<const char*>(data),
                                                                  static_cast<size_t>(n));
    return n;
}

long FaultFileSystem::Read(int fd, void* data, std::size_t size) {
    if (!Allowed(Op::Read, PathOf(fd))) return -1;
    return AtomicFile::FileSystem::Read(fd, data, size);
}

int FaultFileSystem::Fsync(int fd) {
    if (!Allowed(Op::Fsync, PathOf(fd))) return -1;
    const int result = AtomicFile::FileSystem::Fsync(fd);
    auto it = open.find(fd);
    if (result == 0 && it != open.end() && it->second.second >= 0) {
        Node& node = nodes[static_cast<size_t>(it->second.second)];
        // Makes the bytes durable but not the name: a new file also needs its folder synced.
        node.synced = node.data;
    }
    return result;
}

int FaultFileSystem::Close(int fd) {
    // The descriptor is released whatever the answer, as close(2) does.
    const bool allowed = Allowed(Op::Close, PathOf(fd));
    // The real close may change errno, so the injected error is kept and put back.
    const int saved = errno;
    const int result = AtomicFile::FileSystem::Close(fd);
    open.erase(fd);
    if (allowed) return result;
    errno = saved;
    return -1;
}

int FaultFileSystem::Rename(const char* from, const char* to) {
    if (!Allowed(Op::Rename, to)) return -1;
    if (!Mine(to)) return AtomicFile::FileSystem::Rename(from, to);
    // Both ends are recorded before the move, since afterwards the old content of the target is
    // gone from the disk.
    Track(from);
    Track(to);
    const int result = AtomicFile::FileSystem::Rename(from, to);
    if (result == 0) {
        auto it = current.find(from);
        if (it != current.end()) {
            // The node moves with the name while the durable map stays as it was, so a cut before
            // the folder sync restores both paths to their earlier state.
            current[to] = it->second;
            current.erase(from);
        }
    }
    return result;
}

int FaultFileSystem::Unlink(const char* path) {
    if (!Allowed(Op::Unlink, path)) return -1;
    if (!Mine(path)) return AtomicFile::FileSystem::Unlink(path);
    Track(path);
    const int result = AtomicFile::FileSystem::Unlink(path);
    // The node stays in the list, as the durable map may still refer to it by index.
    if (result == 0) current.erase(path);
    return result;
}

int FaultFileSystem::SyncFolder(const char* folder) {
    if (!Allowed(Op::SyncFolder, folder)) return -1;
    const int result = AtomicFile::FileSystem::SyncFolder(folder);
    if (result != 0) return result;
    for (const auto& [path, seen] : tracked) {
        if (FolderOf(path) != folder) continue;
        auto it = current.find(path);
        if (it == current.end())
            durable.erase(path);
        else
            durable[path] = it->second;
    }
    return result;
}

// Uses the real calls directly, so it works while cutAt is failing everything else.
void FaultFileSystem::PowerCut() {
    for (const auto& [fd, file] : open)
        AtomicFile::FileSystem::Close(fd);
    open.clear();
    for (const auto& [path, seen] : tracked) {
        std::error_code ec;
        auto it = durable.find(path);
        if (it == durable.end()) {
            std::filesystem::remove(path, ec);
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Synced rather than current bytes: a new file whose folder was synced but which had no
        // fsync comes back empty.
        const std::string& content = nodes[static_cast<size_t>(it->second)].synced;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
}

} // namespace testing_support
