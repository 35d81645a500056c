/*
 * Turns resource paths into files below one root folder and hands out shared assets loaded from
 * them. The asset loaders refuse a bad path, let FindFile probe the extensions, then go through
 * LoadCached, which loads a file at most once while its load succeeds. Fonts fall back to a
 * built-in one, and atlases added in code are found before any file. The state lives in one static
 * object without locking, so callers must not use it from several threads at once. Until SetRoot
 * gives a non-empty root, FindFile finds nothing.
 */
#include "engine/Resources.h"

#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace {

// Assets are cached by the file they came from, so a root change cannot hand out a stale one and
// pointers handed out stay valid for the run.
template <class T> using AssetCache = std::map<std::string, std::shared_ptr<T>, std::less<>>;

// The asset maps use the resolved file as key, while texts and addedAtlases use the resource path.
struct ResourceState {
    std::string root;
    // Keyed by path alone, so an entry says nothing of the root it was read from; SetRoot must
    // clear it.
    std::map<std::string, std::string, std::less<>> texts;
    AssetCache<Texture> textures;
    AssetCache<Sprite> sprites;
    AssetCache<Font> fonts;
    AssetCache<AudioClip> clips;
    AssetCache<SpriteAtlas> atlases;
    // Atlases made in code, by resource path.
    AssetCache<SpriteAtlas> addedAtlases;
    // Keeps atlases pushed out by AddAtlas alive, as callers may hold raw pointers into them.
    // Nothing here empties it.
    std::vector<std::shared_ptr<SpriteAtlas>> replaced;
};

// Built on first use, so the order of static initialisation in other files does not matter.
ResourceState& ResourceData() {
    static ResourceState state;
    return state;
}

// Resource paths come from data (templates, tables): they must stay inside the root.
bool SafePath(std::string_view path) {
    // An embedded NUL would end the name early in a C file call, so the file opened would not be
    // the path checked.
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Walks the path part by part. "a/../b" is refused at its second part, while "a..b" passes
    // because only a whole part equal to ".." counts. With a trailing slash, start equals the size
    // and the last part is empty, which is why the test is <= and not <.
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
    // With an error code the call reports a missing or unreadable path as false instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

namespace Resources {

void SetRoot(std::string folder) {
    auto& r = ResourceData();
    // "data//" becomes "data", but "/" alone is kept. Trimming first makes "data/" equal to
    // "data", so setting the same root again keeps the text cache.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == r.root) return;
    r.root = std::move(folder);
    r.texts.clear();
}

const std::string& Root() {
    return ResourceData().root;
}

std::optional<std::string> FindFile(std::string_view path,
                                    std::initializer_list<std::string_view> extensions) {
    auto& r = ResourceData();
    if (r.root.empty() || !SafePath(path)) return std::nullopt;
    // Extensions are appended, never swapped: "UI/icon.v2" with ".png" tries "UI/icon.v2", then
    // "UI/icon.v2.png".
    std::string base = r.root + "/" + std::string(path);
    if (IsFile(base)) return base;
    for (std::string_view ext : extensions) {
        std::string candidate = base + std::string(ext);
        if (IsFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> LoadText(std::string_view path) {
    auto& r = ResourceData();
    // The cache can be asked before the path check because only paths that passed it are ever
    // stored. The caller gets a copy, so UnloadAll cannot pull the text away.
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
    // Reached only after a successful read, so a failed one is tried again at the next call.
    r.texts.emplace(std::string(path), text);
    return text;
}

void UnloadAll() {
    ResourceData().texts.clear();
}

} // namespace Resources

namespace {

// FindFile gives the same silent nullopt for a refused path and a missing file; checking here
// first lets the log tell them apart.
bool CheckPath(std::string_view path, const char* kind) {
    if (SafePath(path)) return true;
    Debug::LogError(std::string("Resources: refused ") + kind + " path '" + std::string(path) +
                    "' (empty, absolute or leaving the root)");
    return false;
}

void LogMissing(std::string_view path, const char* kind, const char* files) {
    Debug::LogWarning(std::string("Resources: ") + kind + " '" + std::string(path) + "' not found under '" +
                      ResourceData().root + "' (looked for " + files + ")");
}

// Calls load only on a cache miss. A null result is not stored, so a broken file is loaded again
// next time.
template <class T, class LoadFn> T* LoadCached(AssetCache<T>& cache, const std::string& file, LoadFn load) {
    if (auto it = cache.find(file); it != cache.end()) return it->second.get();
    std::shared_ptr<T> asset = load(file);
    if (!asset) return nullptr;
    // Taken before the move below, which leaves asset empty.
    T* raw = asset.get();
    cache.emplace(file, std::move(asset));
    return raw;
}

} // namespace

namespace Resources {

template <> Texture* Load<Texture>(std::string_view path) {
    if (!CheckPath(path, "texture")) return nullptr;
    auto file = FindFile(path, {".png", ".jpg"});
    if (!file) {
        LogMissing(path, "texture", ".png, .jpg");
        return nullptr;
    }
    // The key is the file found, so "UI/Icon" and "UI/Icon.png" can share one texture; it was
    // created with the path of the first request.
    return LoadCached(ResourceData().textures, *file,
                      [&](const std::string& f) { return Texture::LoadFile(f, std::string(path)); });
}

template <> Sprite* Load<Sprite>(std::string_view path) {
    if (!CheckPath(path, "sprite")) return nullptr;
    auto file = FindFile(path, {".png", ".jpg"});
    if (!file) {
        LogMissing(path, "sprite", ".png, .jpg");
        return nullptr;
    }
    // A known sprite returns here and skips the second path check and file search in
    // Load<Texture>.
    if (auto it = ResourceData().sprites.find(*file); it != ResourceData().sprites.end())
        return it->second.get();
    Texture* texture = Load<Texture>(path);
    if (!texture) return nullptr;
    // Load<Texture> has just cached the texture under this same key. The extension lists of both
    // loaders must stay equal and in the same order, or at() would throw. The sprite is given the
    // shared pointer, not the raw one.
    auto shared = ResourceData().textures.at(*file);
    return LoadCached(ResourceData().sprites, *file,
                      [&](const std::string&) { return Sprite::Create(shared, std::string(path)); });
}

// An empty, refused, missing or broken font file is no error here: each case falls through to the
// built-in font.
template <> Font* Load<Font>(std::string_view path) {
    if (!path.empty() && SafePath(path)) {
        if (auto file = FindFile(path, {".ttf", ".otf"}))
            if (Font* f = LoadCached(ResourceData().fonts, *file, [&](const std::string& file) {
                    return Font::FromFile(file, std::string(path));
                }))
                return f;
    }
    // Fonts named by templates ("Heading", "Body") come from the installed packages.
    std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    // "UI/Fonts/Heading" asks for "Heading"; a path without a slash is used whole.
    return Font::Builtin(name);
}

template <> AudioClip* Load<AudioClip>(std::string_view path) {
    if (!CheckPath(path, "sound")) return nullptr;
    auto file = FindFile(path, {".ogg", ".wav"});
    if (!file) {
        LogMissing(path, "sound", ".ogg, .wav");
        return nullptr;
    }
    return LoadCached(ResourceData().clips, *file,
                      [&](const std::string& f) { return AudioClip::LoadFile(f, std::string(path)); });
}

SpriteAtlas* LoadAtlas(std::string_view path) {
    auto& r = ResourceData();
    // Looked up before the path check and without touching the disk, so atlases made in code work
    // with no root set.
    if (auto it = r.addedAtlases.find(path); it != r.addedAtlases.end()) return it->second.get();
    if (!CheckPath(path, "atlas")) return nullptr;
    auto png = FindFile(path, {".png"});
    auto json = FindFile(std::string(path) + ".atlas.json", {});
    // Both files are required; one without the other counts as missing. The json file serves as
    // the cache key.
    if (!png || !json) {
        LogMissing(path, "atlas", ".png with .atlas.json");
        return nullptr;
    }
    return LoadCached(r.atlases, *json, [&](const std::string&) {
        return SpriteAtlas::LoadFiles(*png, *json, std::string(path));
    });
}

Sprite* LoadSprite(std::string_view atlasPath, std::string_view spriteName) {
    SpriteAtlas* atlas = LoadAtlas(atlasPath);
    // LoadAtlas has already logged why there is no atlas, so only a missing sprite is logged
    // below.
    if (!atlas) return nullptr;
    Sprite* sprite = atlas->GetSprite(spriteName);
    if (!sprite)
        Debug::LogWarning("Resources: atlas '" + std::string(atlasPath) + "' has no sprite '" +
                          std::string(spriteName) + "'");
    return sprite;
}

void AddAtlas(std::string path, std::shared_ptr<SpriteAtlas> atlas) {
    // A null atlas is ignored and does not remove the one already at this path.
    if (!atlas) return;
    auto& slot = ResourceData().addedAtlases[std::move(path)];
    // Images may still point at the sprites of the atlas being replaced.
    if (slot) ResourceData().replaced.push_back(std::move(slot));
    slot = std::move(atlas);
}

} // namespace Resources
