#include "ui/Localization.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "json/JToken.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

JCulture CultureOf(const std::string& name) {
    JCulture c;
    c.name = name;
    // Cultures that write "1,5": the rest write "1.5".
    static const char* COMMA_CULTURES[] = {"fr-FR", "de-DE", "ru-RU", "pt-PT", "es-ES", "it-IT", "nl-NL"};
    for (const char* comma : COMMA_CULTURES) {
        if (name == comma) {
            c.decimalSeparator = ',';
            c.groupSeparator = (name == "de-DE" || name == "es-ES" || name == "it-IT" || name == "nl-NL") ? '.' : ' ';
        }
    }
    return c;
}

std::string LocaleDeviceLanguage() {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string locale;
    for (const char* var : vars) {
        const char* v = std::getenv(var);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // "zh_TW.UTF-8" -> language "zh", region "TW".
    std::string lang = locale.substr(0, locale.find_first_of("_.@"));
    std::string region;
    if (auto us = locale.find('_'); us != std::string::npos) region = locale.substr(us + 1, 2);
    struct Row {
        const char* code;
        const char* name;
    };
    static const Row ROWS[] = {{"en", "English"},  {"fr", "French"},     {"de", "German"},   {"it", "Italian"},
                               {"ja", "Japanese"}, {"ko", "Korean"},     {"nl", "Dutch"},    {"pt", "Portuguese"},
                               {"ru", "Russian"},  {"es", "Spanish"},    {"th", "Thai"},     {"vi", "Vietnamese"}};
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO") return "ChineseTraditional";
        return "ChineseSimplified";
    }
    for (const auto& row : ROWS)
        if (lang == row.code) return row.name;
    if (lang.empty() || lang == "C" || lang == "POSIX") return "Unknown";
    return lang;
}

LanguageEnum FromDeviceLanguage(const std::string& device) {
    struct Row {
        const char* device;
        LanguageEnum lang;
    };
    static const Row ROWS[] = {
        {"Chinese", LanguageEnum::zh},    {"ChineseSimplified", LanguageEnum::zh},
        {"ChineseTraditional", LanguageEnum::zht}, {"English", LanguageEnum::en},
        {"French", LanguageEnum::fr},     {"German", LanguageEnum::de},
        {"Italian", LanguageEnum::it},    {"Japanese", LanguageEnum::ja},
        {"Korean", LanguageEnum::ko},     {"Dutch", LanguageEnum::nl},
        {"Portuguese", LanguageEnum::rBR}, {"Russian", LanguageEnum::ru},
        {"Spanish", LanguageEnum::es},    {"Thai", LanguageEnum::th},
        {"Vietnamese", LanguageEnum::vi},
    };
    for (const auto& row : ROWS)
        if (device == row.device) return row.lang;
    return LanguageEnum::unkonwn;
}

} // namespace

void Localization::Init(LanguageEnum lang) { SetLanguage(lang); }

LanguageEnum Localization::Language() { return language; }

void Localization::SetLanguage(LanguageEnum lang) {
    Debug::Log(std::string("设置语言:") + LanguageName(lang));
    LanguageEnum old = language;
    language = lang;
    SetJsonCulture(CultureOf(LanguageCulture(lang)));
    if (OnLanguageChanged) OnLanguageChanged(old, lang);
}

std::string Localization::CurrentPath() { return LanguageFolder(language); }

std::string Localization::ConvertAssetPath(const std::string& path) { return CurrentPath() + path; }

std::string Localization::CurrentCulture() { return GetJsonCulture().name; }

LanguageEnum Localization::SystemLang() {
    const std::string file = Application::streamingAssetsPath() + "/language.txt";
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        auto lang = ParseLanguage(text.str());
        // The file is build data: a name that is not a language is a build fault, reported loudly.
        if (!lang) throw std::runtime_error(file + " does not name a language: \"" + text.str() + "\"");
        Debug::Log("使用StreamingAsset中的语言:" + text.str() + " => " + LanguageName(*lang));
        return *lang;
    }
    std::string device = DeviceLanguage ? DeviceLanguage() : LocaleDeviceLanguage();
    LanguageEnum lang = FromDeviceLanguage(device);
    Debug::Log("没有找到StreamingAsset中的语言,使用系统语言:" + device + " => " + LanguageName(lang));
    return lang;
}
