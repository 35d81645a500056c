#pragma once
// The cloud dialog's confirmation to delete the cloud copy ("UI/Menu/FacebookDeleteCloudDataDialog").
#include "screens/platform/CloudConfirmDialog.h"

class FacebookDeleteCloudDataDialog : public CloudConfirmDialog<FacebookDeleteCloudDataDialog> {
  public:
    static constexpr const char* PATH = "UI/Menu/FacebookDeleteCloudDataDialog";
    static void Show();

    void BtnConfirm() override;
};
