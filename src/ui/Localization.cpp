#include "ui/Localization.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "ui/Culture.h"
#include "json/JToken.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Names must match exactly, case included. Plain "Chinese" counts as zh, and a name without a row
// gives unkonwn.
LanguageEnum FromDeviceLanguage(const std::string& device) {
    struct Row {
        const char* device;
        LanguageEnum lang;
    };
    static const Row ROWS[] = {
        {"Chinese", LanguageEnum::zh},
        {"ChineseSimplified", LanguageEnum::zh},
        {"ChineseTraditional", LanguageEnum::zht},
        {"English", LanguageEnum::en},
        {"French", LanguageEnum::fr},
        {"German", LanguageEnum::de},
        {"Italian", LanguageEnum::it},
        {"Japanese", LanguageEnum::ja},
        {"Korean", LanguageEnum::ko},
        {"Dutch", LanguageEnum::nl},
        {"Portuguese", LanguageEnum::rBR},
        {"Russian", LanguageEnum::ru},
        {"Spanish", LanguageEnum::es},
        {"Thai", LanguageEnum::th},
        {"Vietnamese", LanguageEnum::vi},
    };
    for (const auto& row : ROWS)
        if (device == row.device) return row.lang;
    return LanguageEnum::unkonwn;
}

} // namespace

void Localization::Init(LanguageEnum lang) {
    SetLanguage(lang);
}

LanguageEnum Localization::Language() {
    return language;
}

void Localization::SetLanguage(LanguageEnum lang) {
    Debug::Log(std::string("设置语言:") + LanguageName(lang));
    LanguageEnum old = language;
    language = lang;
    SetJsonCulture(Culture::NumberFormat(LanguageCulture(lang)));
    Font::UseScript(LanguageScript(lang));
    if (OnLanguageChanged) OnLanguageChanged(old, lang);
}

std::string Localization::CurrentPath() {
    return LanguageFolder(language);
}

std::string Localization::ConvertAssetPath(const std::string& path) {
    return CurrentPath() + path;
}

std::string Localization::CurrentCulture() {
    return GetJsonCulture().name;
}

LanguageEnum Localization::SystemLang() {
    const std::string file = Application::streamingAssetsPath() + "/language.txt";
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        // ParseLanguage trims a line break at the end of the file. An empty file names no
        // language, so it throws too and does not fall back to the device.
        auto lang = ParseLanguage(text.str());
        // The file is build data: a name that is not a language is a build fault, reported loudly.
        if (!lang) throw std::runtime_error(file + " does not name a language: \"" + text.str() + "\"");
        Debug::Log("使用StreamingAsset中的语言:" + text.str() + " => " + LanguageName(*lang));
        return *lang;
    }
    std::string device = DeviceLanguage ? DeviceLanguage() : Application::systemLanguage();
    LanguageEnum lang = FromDeviceLanguage(device);
    Debug::Log("没有找到StreamingAsset中的语言,使用系统语言:" + device + " => " + LanguageName(lang));
    return lang;
}
