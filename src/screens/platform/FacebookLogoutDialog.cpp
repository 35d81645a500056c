#include "screens/platform/FacebookLogoutDialog.h"

#include "platform/CloudSave.h"
#include "screens/progress/ProgressScreens.h"

void FacebookLogoutDialog::Show() {
    CloudDialogs::Open(PATH);
}

void FacebookLogoutDialog::BtnConfirm() {
    CloudSave::SignOut();
    ProgressScreens::ReturnToMainMenu();
}
