/*
 * Resolves a resource path in two steps, first under UpdateDir and then through Resources.
 * LoadText and FindFile both refuse a path that fails IsSafe before it is joined to a folder.
 * LoadText stores a replacement's text in the shared Cache but not a packaged one, so a
 * replacement that appears later for a packaged path is found without ClearCache, while a changed
 * replacement is not.
 */
#include "tables/UResources.h"

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/Resources.h"

#include <sys/stat.h>
#include <unordered_map>

namespace {

// Lets find take a string_view directly, without building a std::string for the lookup.
struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

std::unordered_map<std::string, std::string, PathHash, std::equal_to<>>& Cache() {
    static std::unordered_map<std::string, std::string, PathHash, std::equal_to<>> cache;
    return cache;
}

// Relative, non-empty, no "." or ".." step, no empty step: the path cannot leave its folder.
bool IsSafe(std::string_view path) {
    // A NUL would end the name early in c_str(), so stat would look at a different path from the
    // one checked here.
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The <= makes a trailing slash count as an empty step: for "UI/" the second pass starts at 3,
    // the size, and refuses it. For "UI" start becomes 3, past the size of 2, and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view step = path.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") return false;
        start = end + 1;
    }
    return true;
}

// Folders do not count, so with a folder "Data" beside "Data.txt" the search goes on to the text
// file.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> FindIn(const std::string& folder, std::string_view path,
                                  std::initializer_list<std::string_view> extensions) {
    std::string base = folder + std::string(path);
    if (IsRegularFile(base)) return base;
    for (std::string_view extension : extensions) {
        std::string candidate = base + std::string(extension);
        if (IsRegularFile(candidate)) return candidate;
    }
    return std::nullopt;
}

} // namespace

namespace UResources {

std::string UpdateDir() {
    return Application::persistentDataPath() + "/Update/";
}

std::optional<std::string> LoadText(std::string_view path) {
    if (!IsSafe(path)) {
        Debug::LogError("UResources: refused resource path \"" + std::string(path) + "\"");
        return std::nullopt;
    }
    auto& cache = Cache();
    if (auto found = cache.find(path); found != cache.end()) return found->second;

    std::optional<std::string> replacement =
        FindIn(UpdateDir(), path, {".txt", ".json", ".bytes"}); // the extensions Resources tries
    if (replacement) {
        std::string text;
        std::string error;
        if (AtomicFile::Read(*replacement, text, &error)) {
            cache.emplace(std::string(path), text);
            return text;
        }
        Debug::LogError("UResources: cannot read the replacement of \"" + std::string(path) + "\": " + error +
                        "; using the packaged resource");
    }
    return Resources::LoadText(path);
}

std::optional<std::string> FindFile(std::string_view path,
                                    std::initializer_list<std::string_view> extensions) {
    if (!IsSafe(path)) return std::nullopt;
    if (auto replacement = FindIn(UpdateDir(), path, extensions)) return replacement;
    return Resources::FindFile(path, extensions);
}

void ClearCache() {
    Cache().clear();
}

} // namespace UResources
