#include "storage/CacheFile.h"

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::optional<std::string>& Root() {
    static std::optional<std::string> root;
    return root;
}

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
}

bool Save(const std::string& file, std::string_view content) {
    const std::string path = RootDir() + file;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            Debug::LogError("CacheFile: cannot save " + path + ": cannot create folder " + folder.string() +
                            ": " + ec.message());
            return false;
        }
    }
    std::string error;
    if (!AtomicFile::Write(path, content, &error)) {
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
    if (AtomicFile::Read(path, content, &error, &missing)) return true;
    content.clear();
    if (!missing) Debug::LogError("CacheFile: cannot read " + path + ": " + error);
    return false;
}

std::optional<std::string> Read(const std::string& file) {
    std::string content;
    if (!Read(file, content)) return std::nullopt;
    return content;
}

FileInfo GetFileInfo(const std::string& file) {
    FileInfo info;
    struct stat st {};
    if (::stat((RootDir() + file).c_str(), &st) != 0) return info;
    info.exists = true;
    info.isFile = S_ISREG(st.st_mode);
    if (info.isFile) info.size = static_cast<std::uint64_t>(st.st_size);
    info.modifiedUnix = static_cast<std::int64_t>(st.st_mtime);
    return info;
}

} // namespace CacheFile
