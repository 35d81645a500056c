#pragma once
// Shows or hides objects by language: when created, `Targets` (or, with none, this behaviour's own
// object) become active exactly when "the current language is in `langs`" equals `show`.
//
//   { "type": "ShowByLang", "langs": ["zh", "zht"], "show": false, "Targets": ["Ribbon/Latin"] }
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "ui/LanguageEnum.h"

#include <vector>

class GameObject;

class ShowByLang : public MonoBehaviour {
  public:
    std::vector<LanguageEnum> langs;
    bool show = true;
    std::vector<Ref<GameObject>> Targets;

    // Whether the current language is in `langs`.
    bool IsCurrentInList() const;
    // Switches the targets for the current language again.
    void Refresh();

    // Registers the class for templates: langs (names), show, Targets (node paths).
    static void Register();

  protected:
    void Awake() override;
};
