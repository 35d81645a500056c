#include "screens/platform/FacebookDeleteCloudDataDialog.h"

#include "platform/CloudSave.h"
#include "screens/progress/ProgressScreens.h"

void FacebookDeleteCloudDataDialog::Show() {
    CloudDialogs::Open(PATH);
}

void FacebookDeleteCloudDataDialog::BtnConfirm() {
    CloudSave::Delete([](bool deleted) {
        if (deleted) ProgressScreens::ReturnToMainMenu();
    });
}
