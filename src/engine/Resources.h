#pragma once
// Assets by path without extension below the resources root ("UI/Menu/GameBoard"). Loaded text is
// cached until UnloadAll or a root change; misses are not cached, so a file that appears later
// is found.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class AudioClip;
class Font;
class Sprite;
class SpriteAtlas;
class Texture;

namespace Resources {

void SetRoot(std::string folder);
const std::string& Root();

// Tries the exact name, then with .txt, .json and .bytes. A missing resource, or a path that is
// absolute or climbs out of the root (".."), gives nullopt and a log line naming the path.
std::optional<std::string> LoadText(std::string_view path);
// The file a resource path resolves to: the exact name, then the name with each extension in turn
// (".png"). Nullopt, without logging, when none exists or the path is unsafe.
std::optional<std::string> FindFile(std::string_view path,
                                    std::initializer_list<std::string_view> extensions);
// Forgets cached texts. Loaded assets (textures, sprites, atlases, fonts, clips) stay alive for the
// whole run, so a pointer from Load stays valid; a root change makes later loads read the new root.
void UnloadAll();

// Assets by resource path, cached per root, never owned by the caller. A missing or broken file
// gives nullptr and a log line naming the path (a miss is not cached).
//   Texture:   P.png (or .jpg)
//   Sprite:    the whole texture P.png as one sprite
//   Font:      P.ttf / P.otf, else the built-in font of that name (Font.h): never null
//   AudioClip: P.ogg / P.wav
template <class T> T* Load(std::string_view path);
template <> Texture* Load<Texture>(std::string_view path);
template <> Sprite* Load<Sprite>(std::string_view path);
template <> Font* Load<Font>(std::string_view path);
template <> AudioClip* Load<AudioClip>(std::string_view path);

// A sprite atlas: P.png with P.atlas.json (format in render/SpriteAtlas.h).
SpriteAtlas* LoadAtlas(std::string_view path);
// One sprite of an atlas; nullptr and a log line naming the atlas and the sprite when absent.
Sprite* LoadSprite(std::string_view atlasPath, std::string_view spriteName);
// Puts an atlas made in code at a resource path (it wins over files there); tests and the showcase.
void AddAtlas(std::string path, std::shared_ptr<SpriteAtlas> atlas);

} // namespace Resources
