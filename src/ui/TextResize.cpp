/*
 * Reads a list of language and font size pairs from a template and applies the one for the current
 * language to the Text on the same object. Parsing accepts an object or an array of pairs and
 * brings both to one list, which RefreshSize searches through a map.
 */
#include "ui/TextResize.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "ui/Localization.h"
#include "json/JToken.h"

namespace {

struct WordSizes {
    std::vector<std::pair<LanguageEnum, int>> pairs;
};

bool LanguageAndSize(const std::string& name, const JToken& size, WordSizes& out, std::string& error) {
    auto lang = ParseLanguage(name);
    if (!lang) {
        error = "'" + name + "' is not a language";
        return false;
    }
    // Accepts 40 but rejects 0, 40.5 and the text "40"; the comparison with the truncated value
    // catches fractions.
    if (size.Type() != JType::Number || size.AsDouble() < 1 ||
        size.AsDouble() != static_cast<int>(size.AsDouble())) {
        error = "the size of '" + name + "' is not a whole number of at least 1";
        return false;
    }
    out.pairs.emplace_back(*lang, size.AsInt());
    return true;
}

} // namespace

template <> struct TemplateValue<WordSizes> {
    static bool Parse(const JToken& json, WordSizes& out, std::string& error) {
        out.pairs.clear();
        if (JObjectPtr obj = json.GetObject()) {
            for (const auto& [name, size] : *obj)
                if (!LanguageAndSize(name, *size, out, error)) return false;
            return true;
        }
        if (JArrayPtr array = json.GetArray()) {
            for (const auto& item : *array) {
                JArrayPtr pair = item ? item->GetArray() : nullptr;
                // Checks the count before reading elements, so a null item or a pair of the wrong
                // length leaves name null and ends in the error below.
                const std::string* name = pair && pair->Count() == 2 ? pair->Get(0)->GetString() : nullptr;
                if (!name) {
                    error = "expected [language, size] pairs";
                    return false;
                }
                if (!LanguageAndSize(*name, *pair->Get(1), out, error)) return false;
            }
            return true;
        }
        error = "expected {\"language\": size, ...} or [[language, size], ...]";
        return false;
    }
};

void TextResize::Awake() {
    RefreshSize();
}

int TextResize::SizeFor(LanguageEnum lang) const {
    int found = 0;
    for (const auto& [l, size] : WordSizesArr)
        if (l == lang) found = size; // a repeated language: the later entry wins
    return found;
}

void TextResize::RefreshSize() {
    // Rebuilt at each call because WordSizesArr is public and may have changed. Later entries
    // overwrite earlier ones, which keeps the result in line with SizeFor.
    sizes.clear();
    for (const auto& [lang, size] : WordSizesArr)
        sizes[lang] = size;
    auto it = sizes.find(Localization::Language());
    // A language without an entry leaves the font size alone, and a missing Text is then not
    // reported.
    if (it == sizes.end()) return;
    Text* label = GetComponent<Text>();
    if (!label) {
        Debug::LogError("TextResize on '" + gameObject()->name + "' has no Text");
        return;
    }
    label->SetFontSize(it->second);
}

void TextResize::Register() {
    ComponentRegistry::Register<TextResize>("TextResize")
        .Property<WordSizes>("WordSizesArr",
                             [](TextResize& r, const WordSizes& w) { r.WordSizesArr = w.pairs; });
}
