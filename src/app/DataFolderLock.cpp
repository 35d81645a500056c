#include "app/DataFolderLock.h"

#include "engine/Application.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace DataFolderLock {

bool Hold(const std::string& dataDir) {
    static int held = -1; // open for the life of the process: closing it would drop the lock
    if (held >= 0) return true;
    const std::string dir = dataDir.empty() ? Application::DefaultDataPath() : dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec); // a failure is the engine's to report
    const std::string path = dir + "/" + LOCK_FILE;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool inUse = errno == EWOULDBLOCK;
        ::close(fd);
        if (!inUse) return true; // a file system without locks: as before
        std::fprintf(stderr,
                     "tiletrio: the data folder %s is in use by another Tiletrio process; close it first\n",
                     dir.c_str());
        return false;
    }
    held = fd;
    return true;
}

} // namespace DataFolderLock
