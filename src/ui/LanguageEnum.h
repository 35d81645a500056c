#pragma once
#include "engine/render/Font.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class LanguageEnum {
    unkonwn = 0,
    zh = 1000,
    zht = 1001,
    en = 2000,
    fr = 3000,
    vi = 4000,
    ja = 5000,
    ko = 6000,
    de = 7000,
    ru = 8000,
    rBR = 9000,
    es = 10000,
    it = 20000,
    nl = 30000,
    th = 40000,
};

// The language's name as written in preferences and logs ("en", "rBR").
const char* LanguageName(LanguageEnum lang);
// Parses a language name, ignoring case; a decimal number that is a language's value parses too.
std::optional<LanguageEnum> ParseLanguage(std::string_view text);
// The language's name in the language itself ("Deutsch", "한국어"), the same in every language.
const char* LanguageOwnName(LanguageEnum lang);
// The culture the language's numbers and dates follow ("en-US" for languages without their own).
const char* LanguageCulture(LanguageEnum lang);
// The language's resource folder ("ko/"; "" for unkonwn).
std::string LanguageFolder(LanguageEnum lang);
// The script the language is written in, which orders the faces of the built-in fonts.
FontScript LanguageScript(LanguageEnum lang);
// The languages the game ships texts for: a system language among them is used, any other is
// played in English.
std::span<const LanguageEnum> SupportedLanguages();
