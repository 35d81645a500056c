#include "ui/LanguageEnum.h"

#include <charconv>

namespace {
struct LanguageRow {
    LanguageEnum lang;
    const char* name;
    const char* culture;
    FontScript script;
    // The language's name as its speakers write it, for a list to choose from.
    const char* ownName;
};

constexpr FontScript LATIN = FontScript::Latin;
constexpr LanguageRow LANGUAGES[] = {
    {LanguageEnum::unkonwn, "unkonwn", "en-US", LATIN, "English"},
    {LanguageEnum::zh, "zh", "zh-CN", FontScript::CJK, "简体中文"},
    {LanguageEnum::zht, "zht", "zh-TW", FontScript::CJK, "繁體中文"},
    {LanguageEnum::en, "en", "en-US", LATIN, "English"},
    {LanguageEnum::fr, "fr", "fr-FR", LATIN, "Français"},
    {LanguageEnum::vi, "vi", "fr-FR", LATIN, "Tiếng Việt"},
    {LanguageEnum::ja, "ja", "ja-JP", FontScript::CJK, "日本語"},
    {LanguageEnum::ko, "ko", "ko-KR", FontScript::Hangul, "한국어"},
    {LanguageEnum::de, "de", "de-DE", LATIN, "Deutsch"},
    {LanguageEnum::ru, "ru", "ru-RU", FontScript::Cyrillic, "Русский"},
    {LanguageEnum::rBR, "rBR", "pt-PT", LATIN, "Português"},
    {LanguageEnum::es, "es", "es-ES", LATIN, "Español"},
    {LanguageEnum::it, "it", "it-IT", LATIN, "Italiano"},
    {LanguageEnum::nl, "nl", "nl-NL", LATIN, "Nederlands"},
    {LanguageEnum::th, "th", "en-US", FontScript::Thai, "ไทย"},
};

constexpr LanguageEnum SUPPORTED[] = {LanguageEnum::zh, LanguageEnum::zht, LanguageEnum::en,
                                      LanguageEnum::de, LanguageEnum::es,  LanguageEnum::fr,
                                      LanguageEnum::ja, LanguageEnum::ko,  LanguageEnum::rBR,
                                      LanguageEnum::ru, LanguageEnum::th};

// Folds ASCII letters only; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
} // namespace

const char* LanguageName(LanguageEnum lang) {
    for (const auto& row : LANGUAGES)
        if (row.lang == lang) return row.name;
    return "unkonwn";
}

std::optional<LanguageEnum> ParseLanguage(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    for (const auto& row : LANGUAGES)
        if (EqualsIgnoreCase(row.name, text)) return row.lang;
    int value = 0;
    // The number must fill the whole text and belong to a row: "2000" gives en, while "2000x" and
    // "2001" give nullopt. "0" is a valid parse that gives unkonwn.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
        for (const auto& row : LANGUAGES)
            if (static_cast<int>(row.lang) == value) return row.lang;
    return std::nullopt;
}

const char* LanguageCulture(LanguageEnum lang) {
    for (const auto& row : LANGUAGES)
        if (row.lang == lang) return row.culture;
    return "en-US";
}

const char* LanguageOwnName(LanguageEnum lang) {
    for (const auto& row : LANGUAGES)
        if (row.lang == lang) return row.ownName;
    return "English";
}

FontScript LanguageScript(LanguageEnum lang) {
    for (const auto& row : LANGUAGES)
        if (row.lang == lang) return row.script;
    return LATIN;
}

std::span<const LanguageEnum> SupportedLanguages() {
    return SUPPORTED;
}

std::string LanguageFolder(LanguageEnum lang) {
    return lang == LanguageEnum::unkonwn ? std::string() : std::string(LanguageName(lang)) + "/";
}
