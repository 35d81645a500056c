/*
 * Finds resources by trying the current language's folder, then "en/", then the plain path, and
 * fills one shared dictionary from the text tables found that way. T and ToLocalized read that
 * dictionary. The language matters when a table is loaded, not when a key is looked up, so after a
 * language change the texts stay as they were until the tables are loaded again.
 */
#include "ui/LocalizedUtil.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "tables/UResources.h"
#include "ui/Localization.h"
#include "ui/StringFormat.h"
#include "json/JToken.h"

namespace {

using Finder = std::optional<std::string> (*)(std::string_view, std::initializer_list<std::string_view>);

// The first of the language's, the English and the plain path with a file of those extensions.
std::optional<std::string> ResolveWith(Finder find, std::string_view path,
                                       std::initializer_list<std::string_view> extensions) {
    // For "UITemplateText" in Korean this tries "ko/UITemplateText", "en/UITemplateText", then
    // "UITemplateText". For unkonwn the folder is empty, so the plain path comes first and wins
    // over English.
    const std::string candidates[] = {Localization::CurrentPath() + std::string(path),
                                      "en/" + std::string(path), std::string(path)};
    for (const auto& candidate : candidates)
        if (find(candidate, extensions)) return candidate;
    return std::nullopt;
}

template <class T> T* LoadAsset(std::string_view path, std::initializer_list<std::string_view> extensions) {
    // Assets are packaged only (the update folder replaces texts). Missing everywhere: the plain
    // path, so the log line names what the caller asked for.
    auto resolved = ResolveWith(&Resources::FindFile, path, extensions);
    return Resources::Load<T>(resolved ? *resolved : std::string(path));
}

} // namespace

namespace LResources {

std::optional<std::string> Resolve(std::string_view path) {
    return ResolveWith(&UResources::FindFile, path, {".txt", ".json", ".bytes"});
}

template <> Texture* Load<Texture>(std::string_view path) {
    return LoadAsset<Texture>(path, {".png", ".jpg"});
}
template <> Sprite* Load<Sprite>(std::string_view path) {
    return LoadAsset<Sprite>(path, {".png", ".jpg"});
}
template <> AudioClip* Load<AudioClip>(std::string_view path) {
    return LoadAsset<AudioClip>(path, {".ogg", ".wav"});
}
template <> Font* Load<Font>(std::string_view path) {
    return LoadAsset<Font>(path, {".ttf", ".otf"});
}

std::optional<std::string> LoadText(std::string_view path) {
    auto resolved = Resolve(path);
    if (!resolved) return std::nullopt;
    return UResources::LoadText(*resolved);
}

} // namespace LResources

LocalizedDict& LocalizedDict::Ins() {
    static LocalizedDict dict;
    return dict;
}

// A table that is not found or does not parse is logged and leaves the dictionary untouched.
// Tables add to what is there, so loading them again without UnLoad reports their keys as
// repeated.
void LocalizedDict::Load(std::string_view path) {
    auto text = LResources::LoadText(path);
    if (!text) {
        Debug::LogError("没有找到当前语言对应的资源" + std::string(path));
        return;
    }
    JObjectPtr table;
    try {
        table = JObject::Parse(*text);
    } catch (const JsonException& e) {
        Debug::LogError("Text table " + std::string(path) + " does not parse: " + e.what());
        return;
    }
    if (!table) {
        Debug::LogError("Text table " + std::string(path) + " is not a JSON object");
        return;
    }
    for (const auto& member : *table) {
        const std::string value = member.value->OptString();
        // try_emplace leaves an existing entry alone, so the later value has to be assigned by
        // hand.
        auto [it, inserted] = texts.try_emplace(member.key, value);
        if (!inserted) {
            Debug::LogError("发现重复的key" + member.key + ",将替换该key对应的值");
            it->second = value;
        }
    }
}

void LocalizedDict::UnLoad() {
    texts.clear();
}

bool LocalizedDict::Has(std::string_view key) const {
    return texts.count(std::string(key)) > 0;
}

std::string LocalizedDict::Localized(std::string_view key, const std::vector<std::any>& args) {
    auto it = texts.find(std::string(key));
    // An empty text counts as missing here, although Has still reports its key.
    if (it == texts.end() || it->second.empty()) {
        Debug::LogError("没有找到相应的本地化字符串:" + std::string(key));
        return std::string(key);
    }
    // Without arguments the text skips StringFormat, so braces in it come out as written. Line
    // breaks are restored after formatting, so a "$$$" inside an argument becomes a break as well.
    std::string text = args.empty() ? it->second : StringFormat(it->second, args);
    return LocalizedUtil::RecoverNewLine(text);
}

namespace LocalizedUtil {

std::string T(std::string_view key) {
    return LocalizedDict::Ins().Localized(key);
}

std::string ToLocalized(std::string_view key) {
    return T(key);
}

std::string RecoverNewLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Near the end compare sees fewer than three characters and cannot match. The extra 2 and
        // the loop's own step skip the whole mark: "a$$$b" becomes "a", a line break, "b".
        if (text.compare(i, 3, "$$$") == 0) {
            out += "\r\n";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void LoadTextTables() {
    for (const char* table : {"VornText", "ScriptText", "UITemplateText"})
        LocalizedDict::Ins().Load(table);
}

} // namespace LocalizedUtil
