#pragma once
// The language dialog ("UI/Menu/LanguageDialog" over the dimming layer), opened from the settings
// drawers of the main menu: a button for each language the game ships, by the language's own name
// ("UI/Menu/LanguageItem", named after the language: "Panel/Grid/ko"), the current one in green.
// Choosing another stores it as the "lang" preference and starts the screens again in it (the client
// restarts from the save, as after a downloaded save); the current one, the close button and the
// back key close the dialog.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/LanguageEnum.h"
#include "ui/UIBehaviour.h"

class Transform;

class LanguageDialog : public SingleUiBehaviour<LanguageDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/LanguageDialog";
    static constexpr const char* ITEM_PATH = "UI/Menu/LanguageItem";

    static void Show();

    // Stores `lang` and restarts the screens in it; closes the dialog for the current language. Only
    // the first choice counts (a second tap before the restart does nothing).
    void Choose(LanguageEnum lang);

    Ref<Transform> grid;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;

  private:
    bool chosen = false;
};
