/*
 * Turns objects on or off by whether the current language is in a list. Templates supply the list,
 * the show flag and the optional Targets, and Refresh applies them. Awake calls Refresh once, so
 * after a later language change it takes another call to bring the objects up to date.
 */
#include "ui/ShowByLang.h"

#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "ui/Localization.h"
#include "json/JToken.h"

#include <algorithm>

namespace {

struct LanguageList {
    std::vector<LanguageEnum> langs;
};

} // namespace

// Lets a template property be written as an array of names such as ["zh", "zht"]. It has to stand
// before Register, whose Property<LanguageList> call uses it. One bad item fails the whole list,
// and the error quotes that item.
template <> struct TemplateValue<LanguageList> {
    static bool Parse(const JToken& json, LanguageList& out, std::string& error) {
        JArrayPtr array = json.GetArray();
        if (!array) {
            error = "expected an array of language names";
            return false;
        }
        out.langs.clear();
        for (const auto& item : *array) {
            const std::string* name = item ? item->GetString() : nullptr;
            auto lang = name ? ParseLanguage(*name) : std::nullopt;
            if (!lang) {
                error = "'" + (name ? *name : std::string(item ? item->ToString() : "null")) +
                        "' is not a language";
                return false;
            }
            out.langs.push_back(*lang);
        }
        return true;
    }
};

void ShowByLang::Awake() {
    Refresh();
}

bool ShowByLang::IsCurrentInList() const {
    return std::find(langs.begin(), langs.end(), Localization::Language()) != langs.end();
}

void ShowByLang::Refresh() {
    // With show set, the objects are active in the listed languages; with it cleared, in all the
    // others. For a list of zh and zht with show false, English gives false == false, so they are
    // active.
    const bool active = IsCurrentInList() == show;
    if (Targets.empty()) {
        gameObject()->SetActive(active);
        return;
    }
    // Targets destroyed since they were resolved are skipped. The component's own object is left
    // alone when there are targets.
    for (const Ref<GameObject>& target : Targets)
        if (GameObject* g = target.Get()) g->SetActive(active);
}

void ShowByLang::Register() {
    ComponentRegistry::Register<ShowByLang>("ShowByLang")
        .Property<LanguageList>("langs", [](ShowByLang& s, const LanguageList& l) { s.langs = l.langs; })
        .Property<bool>("show", [](ShowByLang& s, bool v) { s.show = v; });
    // Targets: node paths resolved after the whole tree is built, like a Reference, but many.
    ComponentType& type = ComponentRegistry::RegisterType(
        "ShowByLang", ComponentRegistry::TypeKey<ShowByLang>(),
        [](GameObject* g) -> Component* { return g->AddComponent<ShowByLang>(); },
        [](const GameObject* g) -> Component* { return g->GetComponent<ShowByLang>(); });
    ComponentType::Property targets;
    targets.name = "Targets";
    targets.phase = ComponentType::REFERENCES;
    // Compiling only checks the shape of the array and copies the paths. The nodes are looked up
    // when the setter runs, against the object it is applied to.
    targets.compile = [](const JToken& json, std::string& error) -> std::optional<TemplateSetter> {
        JArrayPtr array = json.GetArray();
        if (!array) {
            error = "expected an array of node paths";
            return std::nullopt;
        }
        std::vector<std::string> paths;
        for (const auto& item : *array) {
            const std::string* path = item ? item->GetString() : nullptr;
            if (!path) {
                error = "expected an array of node paths";
                return std::nullopt;
            }
            paths.push_back(*path);
        }
        return TemplateSetter([paths](Component& c, const TemplateApplyContext& ctx) {
            auto& self = static_cast<ShowByLang&>(c);
            // Applying the property replaces earlier targets and does not add to them.
            self.Targets.clear();
            for (const std::string& path : paths) {
                GameObject* node = ctx.Resolve(c.gameObject(), path);
                if (!node) {
                    ctx.Error(c.gameObject(),
                              "property 'Targets' refers to '" + path + "', which does not exist");
                    // A path that is not found is reported and the rest still resolve.
                    continue;
                }
                self.Targets.emplace_back(node);
            }
        });
    };
    type.AddProperty(std::move(targets));
}
