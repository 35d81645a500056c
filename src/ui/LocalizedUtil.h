#pragma once
// Player-facing texts by key, in the current language. The dictionary is filled at start-up from the
// text tables "VornText", "ScriptText" and "UITemplateText" (later tables win on a repeated key);
// inside a text "$$$" is a line break.
#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class AudioClip;
class Font;
class Sprite;
class Texture;

// Resources of the current language: the language's folder first, then English, then the plain path.
namespace LResources {
std::optional<std::string> LoadText(std::string_view path);
// The path that LoadText would read, or nullopt when none of the three exists.
std::optional<std::string> Resolve(std::string_view path);
// Assets by the same search (Resources::Load of the first of the three paths that exists); nullptr,
// logged with the plain path, when none does. A font falls back to the built-in font of that name.
template <class T> T* Load(std::string_view path);
template <> Texture* Load<Texture>(std::string_view path);
template <> Sprite* Load<Sprite>(std::string_view path);
template <> AudioClip* Load<AudioClip>(std::string_view path);
template <> Font* Load<Font>(std::string_view path);
} // namespace LResources

class LocalizedDict {
  public:
    static LocalizedDict& Ins();

    // Adds every member of the text table at `path` (through LResources), in document order.
    void Load(std::string_view path);
    void UnLoad();
    // The text of `key` with its placeholders filled from `args`; the key itself when it is missing
    // or empty (logged).
    std::string Localized(std::string_view key, const std::vector<std::any>& args = {});
    bool Has(std::string_view key) const;
    size_t Count() const { return texts.size(); }

  private:
    std::unordered_map<std::string, std::string> texts;
};

namespace LocalizedUtil {
std::string T(std::string_view key);
std::string ToLocalized(std::string_view key);
std::string RecoverNewLine(std::string_view text);
// The three tables start-up loads, in order.
void LoadTextTables();
} // namespace LocalizedUtil
