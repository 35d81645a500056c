#include "engine/Resources.h"

#include "engine/AtomicFile.h"
#include "engine/Debug.h"

#include <filesystem>
#include <map>

namespace {

struct ResourceState {
    std::string root;
    std::map<std::string, std::string, std::less<>> texts;
};

ResourceState& R() {
    static ResourceState state;
    return state;
}

// Resource paths come from data (templates, tables): they must stay inside the root.
bool SafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

namespace Resources {

void SetRoot(std::string folder) {
    auto& r = R();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == r.root) return;
    r.root = std::move(folder);
    r.texts.clear();
}

const std::string& Root() {
    return R().root;
}

std::optional<std::string> FindFile(std::string_view path,
                                    std::initializer_list<std::string_view> extensions) {
    auto& r = R();
    if (r.root.empty() || !SafePath(path)) return std::nullopt;
    std::string base = r.root + "/" + std::string(path);
    if (IsFile(base)) return base;
    for (std::string_view ext : extensions) {
        std::string candidate = base + std::string(ext);
        if (IsFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> LoadText(std::string_view path) {
    auto& r = R();
    if (auto it = r.texts.find(path); it != r.texts.end()) return it->second;
    if (!SafePath(path)) {
        Debug::LogError("Resources: refused path '" + std::string(path) +
                        "' (empty, absolute or leaving the root)");
        return std::nullopt;
    }
    auto file = FindFile(path, {".txt", ".json", ".bytes"});
    if (!file) {
        Debug::LogWarning("Resources: '" + std::string(path) + "' not found under '" + r.root + "'");
        return std::nullopt;
    }
    std::string text, error;
    if (!AtomicFile::Read(*file, text, &error)) {
        Debug::LogError("Resources: '" + std::string(path) + "': " + error);
        return std::nullopt;
    }
    r.texts.emplace(std::string(path), text);
    return text;
}

void UnloadAll() {
    R().texts.clear();
}

} // namespace Resources
