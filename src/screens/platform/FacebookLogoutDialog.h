#pragma once
// The cloud dialog's sign-out confirmation ("UI/Menu/FaceBookLogOutDialog").
#include "screens/platform/CloudConfirmDialog.h"

class FacebookLogoutDialog : public CloudConfirmDialog<FacebookLogoutDialog> {
  public:
    static constexpr const char* PATH = "UI/Menu/FaceBookLogOutDialog";
    static void Show();

    void BtnConfirm() override;
};
