#include "screens/platform/FacebookDeleteCloudDataDialog.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "platform/CloudSave.h"
#include "screens/common/Navigator.h"
#include "screens/platform/CloudDialogs.h"
#include "screens/progress/ProgressScreens.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

void FacebookDeleteCloudDataDialog::Show() {
    CloudDialogs::Open(PATH);
}

void FacebookDeleteCloudDataDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content).Bind("Panel/BtnConfirm", btnConfirm).Bind("Panel/BtnCancel", btnCancel);
    Ref<FacebookDeleteCloudDataDialog> self(this);
    if (btnConfirm)
        btnConfirm->onClick.AddListener([self] {
            if (self) self->BtnConfirm();
        });
    if (btnCancel)
        btnCancel->onClick.AddListener([self] {
            if (self) self->BtnCancel();
        });
}

void FacebookDeleteCloudDataDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<FacebookDeleteCloudDataDialog>::OnUIShow(args);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

void FacebookDeleteCloudDataDialog::BtnConfirm() {
    CloudSave::Delete([](bool deleted) {
        if (deleted) ProgressScreens::ReturnToMainMenu();
    });
}

void FacebookDeleteCloudDataDialog::BtnCancel() {
    CloudDialogs::CloseTop(gameObject());
}
