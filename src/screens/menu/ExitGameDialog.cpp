#include "screens/menu/ExitGameDialog.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "screens/common/Navigator.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

std::shared_ptr<UIGroup> ExitGameDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("ExitGameDialog.Show: no screen stack");
        return nullptr;
    }
    return Navigator::Active()->OverlayWith({"UI/Menu/AlphaBlock", PATH});
}

void ExitGameDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/OkBtn", oKBtn).Bind("Panel/CancelBtn", cancelBtn);
}

void ExitGameDialog::Awake() {
    Ref<ExitGameDialog> self(this);
    if (oKBtn)
        oKBtn->onClick.AddListener([self] {
            if (self) self->OnQuitClick();
        });
    // The cancel button's MenuBackBtn closes the dialog on a tap and on the back key.
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));
}

void ExitGameDialog::OnQuitClick() {
    Application::Quit();
}
