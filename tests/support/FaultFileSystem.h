#pragma once
// A file layer for tests between AtomicFile and the disk. Every call goes to the real file system
// unless the plan fails it, and the layer keeps a model of what the disk would hold after a power
// cut: data written since a file's last fsync is lost, and a new name, a rename or an unlink is lost
// until the folder it is in has been synced. PowerCut() puts the real folder into that state.
//
// Installed for its lifetime (AtomicFile::SetFileSystem); main thread only.
#include "engine/AtomicFile.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

class FaultFileSystem : public AtomicFile::FileSystem {
  public:
    enum class Op { Open, Write, Read, Fsync, Close, Rename, Unlink, SyncFolder };
    struct Call {
        int index; // 0-based, in the order made
        Op op;
        std::string path; // the file (for calls on a descriptor, the file it was opened as)
    };

    // Acts on the paths under `folder` only; every other call goes straight to the system, unrecorded
    // (the game's packaged resources, for one, stay readable through a power cut of the data folder).
    explicit FaultFileSystem(std::string folder);
    ~FaultFileSystem() override;
    FaultFileSystem(const FaultFileSystem&) = delete;
    FaultFileSystem& operator=(const FaultFileSystem&) = delete;

    // The plan: the errno a call fails with (it then does nothing), or 0 to let it through.
    std::function<int(const Call&)> fault;
    // From this call on the power is off: it and every later call fail with EIO and change nothing.
    int cutAt = -1;
    // The most bytes one write(2) takes (0: all), so a document is written in several calls.
    std::size_t maxWrite = 0;

    const std::vector<Call>& Calls() const { return calls; }
    // Leaves on disk what a power cut now would: closes what is open, then gives every file the
    // layer saw the content and the presence it last made durable.
    void PowerCut();

    static const char* Name(Op op);

    int Open(const char* path, int flags, unsigned mode) override;
    long Write(int fd, const void* data, std::size_t size) override;
    long Read(int fd, void* data, std::size_t size) override;
    int Fsync(int fd) override;
    int Close(int fd) override;
    int Rename(const char* from, const char* to) override;
    int Unlink(const char* path) override;
    int SyncFolder(const char* folder) override;

  private:
    struct Node {
        std::string data;   // what the file holds now
        std::string synced; // what it held at its last fsync (or before the layer saw it)
    };
    // Records the call; false (errno set) when the plan or the power cut fails it.
    bool Allowed(Op op, const std::string& path);
    bool Mine(const std::string& path) const { return path.compare(0, folder.size(), folder) == 0; }
    // Starts tracking `path` with what the disk holds now, taken as durable.
    void Track(const std::string& path);
    std::string PathOf(int fd) const;

    std::string folder;
    std::vector<Call> calls;
    std::vector<Node> nodes;
    std::map<std::string, int> current; // path -> node, as the running system sees it
    std::map<std::string, int> durable; // path -> node, as a power cut would leave it
    std::map<std::string, bool> tracked;
    std::map<int, std::pair<std::string, int>> open; // fd -> (path, node or -1 for a read)
};

} // namespace testing_support
