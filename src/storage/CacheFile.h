#pragma once
// Files of player data in the persistent data folder, above all the save document "SaveData".
// Writes replace the file atomically: after a failed write or a crash the file holds the old
// content or the new, never a torn or empty one. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CacheFile {

// The persistent data folder followed by "/", taken from the engine on first use and then fixed.
const std::string& RootDir();
// Points RootDir at `folder` (a trailing "/" is added when missing), for tests and tools that work
// on a folder of their own. Starts a new session: no file is held.
void SetRootDirForTests(std::string folder);

// Writes `content` to RootDir() + file, creating its folder when missing. False, logged with the
// file and the reason, when the folder or the file cannot be written; the old file is then intact.
// False without writing for a held file.
bool Save(const std::string& file, std::string_view content);

// The whole text of RootDir() + file. `content` is cleared first. False for a missing file (not
// logged) and for one that exists but cannot be read: that one is held (logged once), so a later
// Save cannot replace data the game never saw.
bool Read(const std::string& file, std::string& content);
std::optional<std::string> Read(const std::string& file);

// Keeps RootDir() + file as it is for the rest of the session: Save refuses to write over it. The
// reason ("cannot be read (...)") is logged once with the path.
void Hold(const std::string& file, const std::string& reason);
bool IsHeld(const std::string& file);
// Holds every file of RootDir() for the rest of the session (a run that must leave the data folder
// as it found it); logged once.
void HoldAll(const std::string& reason);
// Why the last Save that returned false wrote nothing.
const std::string& LastSaveError();

// The files the game writes in one folder of RootDir(): `folder` is "" for RootDir() itself, else a
// name followed by "/".
struct OwnFiles {
    std::string folder;
    std::vector<std::string> names;
};
// Removes the temporary files that writes of processes no longer running left for `files` (see
// AtomicFile::RemoveStaleTemporaries), each logged; returns their paths. Nothing else in the data
// folder is touched: it may be shared with other programs. Nothing at all after HoldAll.
std::vector<std::string> RemoveStaleTemporaries(const std::vector<OwnFiles>& files);

struct FileInfo {
    bool exists = false;
    bool isFile = false;           // a regular file (not a folder)
    std::uint64_t size = 0;        // bytes; 0 unless isFile
    std::int64_t modifiedUnix = 0; // last modification, Unix seconds; 0 when absent
};
FileInfo GetFileInfo(const std::string& file);

} // namespace CacheFile
