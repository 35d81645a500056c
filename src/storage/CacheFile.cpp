#include "storage/CacheFile.h"

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Empty until the folder is first needed or set, which is how RootDir knows whether to ask the
// engine.
std::optional<std::string>& Root() {
    static std::optional<std::string> root;
    return root;
}

// Files of this session that must not be written over, by full path, with the reason.
std::map<std::string, std::string>& Held() {
    static std::map<std::string, std::string> held;
    return held;
}

// Set by HoldAll: every file is held, for this reason.
std::string& AllHeld() {
    static std::string reason;
    return reason;
}

std::string& LastError() {
    static std::string error;
    return error;
}

// File names are appended by plain concatenation, so the root must end in a slash: "/data" becomes
// "/data/", and "/data/" stays as it is.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

} // namespace

namespace CacheFile {

const std::string& RootDir() {
    if (!Root()) Root() = WithSlash(Application::persistentDataPath());
    return *Root();
}

void SetRootDirForTests(std::string folder) {
    Root() = WithSlash(std::move(folder));
    Held().clear();
    AllHeld().clear();
}

void Hold(const std::string& file, const std::string& reason) {
    const std::string path = RootDir() + file;
    // emplace leaves an existing entry alone, so the first reason stands and a second Hold logs
    // nothing.
    if (!Held().emplace(path, reason).second) return;
    Debug::LogError("CacheFile: " + path + " " + reason +
                    "; it is kept as it is and nothing is written over "
                    "it until the game starts again");
}

bool IsHeld(const std::string& file) {
    return !AllHeld().empty() || Held().count(RootDir() + file) > 0;
}

void HoldAll(const std::string& reason) {
    if (!AllHeld().empty()) return;
    AllHeld() = reason;
    Debug::Log("CacheFile: nothing in " + RootDir() + " is written this session: " + reason);
}

const std::string& LastSaveError() {
    return LastError();
}

bool Save(const std::string& file, std::string_view content) {
    const std::string path = RootDir() + file;
    // Refused without a new log line: Hold said why.
    if (IsHeld(file)) {
        const auto held = Held().find(path);
        LastError() = held != Held().end() ? path + " is held: it " + held->second
                                           : path + " is not written: " + AllHeld();
        return false;
    }
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            LastError() = "cannot create folder " + folder.string() + ": " + ec.message();
            Debug::LogError("CacheFile: cannot save " + path + ": " + LastError());
            return false;
        }
    }
    std::string error;
    if (!AtomicFile::Write(path, content, &error)) {
        LastError() = error;
        Debug::LogError("CacheFile: cannot save " + path + ": " + error);
        return false;
    }
    return true;
}

bool Read(const std::string& file, std::string& content) {
    content.clear();
    const std::string path = RootDir() + file;
    std::string error;
    bool missing = false;
    if (AtomicFile::Read(path, content, &error, &missing)) {
        // Read, but not to be replaced: the session plays on and keeps nothing in it.
        if (AtomicFile::IsReadOnly(path)) Hold(file, "is read-only");
        return true;
    }
    content.clear();
    if (!missing) Hold(file, "cannot be read (" + error + ")");
    return false;
}

std::optional<std::string> Read(const std::string& file) {
    std::string content;
    if (!Read(file, content)) return std::nullopt;
    return content;
}

std::vector<std::string> RemoveStaleTemporaries(const std::vector<OwnFiles>& files) {
    std::vector<std::string> failures, removed;
    if (!AllHeld().empty()) return removed; // the folder stays as it was found, leftovers included
    for (const OwnFiles& own : files) {
        std::vector<std::string> gone =
            AtomicFile::RemoveStaleTemporaries(RootDir() + own.folder, own.names, &failures);
        removed.insert(removed.end(), gone.begin(), gone.end());
    }
    for (const std::string& path : removed)
        Debug::Log("CacheFile: removed " + path +
                   ", left by an interrupted write of a process that no longer runs");
    for (const std::string& failure : failures)
        Debug::LogError("CacheFile: cannot remove a stale temporary file: " + failure);
    return removed;
}

FileInfo GetFileInfo(const std::string& file) {
    FileInfo info;
    struct stat st {};
    // Any failure of stat, not only an absent file, is reported as not existing.
    if (::stat((RootDir() + file).c_str(), &st) != 0) return info;
    info.exists = true;
    info.isFile = S_ISREG(st.st_mode);
    if (info.isFile) info.size = static_cast<std::uint64_t>(st.st_size);
    info.modifiedUnix = static_cast<std::int64_t>(st.st_mtime);
    return info;
}

} // namespace CacheFile
