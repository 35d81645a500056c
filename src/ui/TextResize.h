#pragma once
// Per-language font sizes of a label: when it is created, the Text on its object takes the size
// given for the current language (other languages keep the template's size).
//
//   { "type": "TextResize", "WordSizesArr": { "ru": 40, "th": 44 } }
//   (or [["ru", 40], ["th", 44]]; languages by name, as LanguageEnum writes them)
#include "engine/MonoBehaviour.h"
#include "ui/LanguageEnum.h"

#include <map>
#include <utility>
#include <vector>

class TextResize : public MonoBehaviour {
  public:
    std::vector<std::pair<LanguageEnum, int>> WordSizesArr;

    // Applies the current language's size again (after a language change or a new list).
    void RefreshSize();
    // The size for `lang`, or 0 when the list has none.
    int SizeFor(LanguageEnum lang) const;

    // Registers the class for templates: WordSizesArr.
    static void Register();

  protected:
    void Awake() override;

  private:
    std::map<LanguageEnum, int> sizes;
};
