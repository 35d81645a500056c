#include "screens/features/DailyTipDialog.h"

#include "screens/progress/ProgressScreens.h"
#include "screens/startup/ModMenu.h"

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

void DailyTipDialog::Show() {
    if (!ModMenu::Ins) {
        Debug::LogError("DailyTipDialog.Show: no screen stack");
        return;
    }
    ModMenu::Ins->Overlay({ProgressScreens::BACKDROP, PATH});
}

void DailyTipDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content);
}

void DailyTipDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<DailyTipDialog>::OnUIShow(args);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}
