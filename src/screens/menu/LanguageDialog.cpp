#include "screens/menu/LanguageDialog.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/common/Navigator.h"
#include "storage/PlayerPrefsAES.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"
#include "ui/Localization.h"
#include "ui/UIButtonFeedback.h"

void LanguageDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("LanguageDialog: no menu stack to open on");
        return;
    }
    Navigator::Active()->OverlayWith({"UI/Menu/AlphaBlock", PATH});
}

void LanguageDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/Grid", grid);
}

void LanguageDialog::Awake() {
    std::shared_ptr<const Template> item = Template::Load(ITEM_PATH);
    if (grid && item) {
        Ref<LanguageDialog> self(this);
        for (LanguageEnum lang : SupportedLanguages()) {
            GameObject* cell = item->Instantiate(grid.Get());
            if (!cell) continue;
            cell->name = LanguageName(lang);
            if (Text* label = cell->GetComponentInChildren<Text>()) label->SetText(LanguageOwnName(lang));
            if (lang == Localization::Language())
                if (Image* face = cell->GetComponent<Image>())
                    if (Sprite* green = Resources::LoadSprite("UI/Atlas/Common", "Btn_Green"))
                        face->SetSprite(green);
            if (Button* button = cell->GetComponent<Button>())
                button->onClick.AddListener([self, lang] {
                    if (self) self->Choose(lang);
                });
        }
    } else {
        Debug::LogError(std::string("LanguageDialog: no grid or no ") + ITEM_PATH);
    }
    UIButtonFeedback::AddDefaultsToAll(gameObject());
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));
}

void LanguageDialog::Choose(LanguageEnum lang) {
    if (chosen) return;
    chosen = true;
    if (lang == Localization::Language()) {
        if (Navigator::Active()) Navigator::Active()->GoBack();
        return;
    }
    // The player's choice from now on, over the command line's for this run too.
    PlayerPrefsAES::SetString("lang", LanguageName(lang));
    Localization::Asked.reset();
    Debug::Log(std::string("LanguageDialog: ") + LanguageName(lang) + " chosen; the screens start again");
    if (Client::Ins) Client::Ins->RestartGame();
}
