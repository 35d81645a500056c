#include "screens/platform/FacebookLogoutDialog.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "platform/CloudSave.h"
#include "screens/common/Navigator.h"
#include "screens/platform/CloudDialogs.h"
#include "screens/progress/ProgressScreens.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

void FacebookLogoutDialog::Show() {
    CloudDialogs::Open(PATH);
}

void FacebookLogoutDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content).Bind("Panel/BtnConfirm", btnConfirm).Bind("Panel/BtnCancel", btnCancel);
    Ref<FacebookLogoutDialog> self(this);
    if (btnConfirm)
        btnConfirm->onClick.AddListener([self] {
            if (self) self->BtnConfirm();
        });
    if (btnCancel)
        btnCancel->onClick.AddListener([self] {
            if (self) self->BtnCancel();
        });
}

void FacebookLogoutDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<FacebookLogoutDialog>::OnUIShow(args);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

void FacebookLogoutDialog::BtnConfirm() {
    CloudSave::SignOut();
    ProgressScreens::ReturnToMainMenu();
}

void FacebookLogoutDialog::BtnCancel() {
    CloudDialogs::CloseTop(gameObject());
}
