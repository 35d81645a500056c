#pragma once
// The language the game runs in: it picks the culture of number and date texts and the folder the
// text tables and language-specific screens load from.
#include "ui/LanguageEnum.h"

#include <functional>
#include <optional>
#include <string>

class Localization {
  public:
    static void Init(LanguageEnum lang);

    static LanguageEnum Language();
    // Logs the change, switches the culture and tells OnLanguageChanged (old, new).
    static void SetLanguage(LanguageEnum lang);
    static inline std::function<void(LanguageEnum, LanguageEnum)> OnLanguageChanged;

    static std::string CurrentPath();
    static std::string ConvertAssetPath(const std::string& path);
    static std::string CurrentCulture();

    // The language to use when none is stored: the packaged "language.txt" when present, else the
    // device's language (unkonwn for languages the game does not know).
    static LanguageEnum SystemLang();

    // The device language as an English name ("French", "ChineseTraditional"); unset, the
    // application's (Application::systemLanguage). Tests may replace it.
    static inline std::function<std::string()> DeviceLanguage;

    // The language asked for on the command line (--lang): start-up takes it as it takes a stored
    // "lang" preference, without storing it, until the player chooses a language in the game.
    static inline std::optional<LanguageEnum> Asked;

  private:
    static inline LanguageEnum language = LanguageEnum::unkonwn;
};
