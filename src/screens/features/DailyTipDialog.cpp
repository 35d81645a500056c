#include "screens/features/DailyTipDialog.h"

#include "screens/common/Navigator.h"
#include "screens/progress/ProgressScreens.h"

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

void DailyTipDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("DailyTipDialog.Show: no screen stack");
        return;
    }
    Navigator::Active()->OverlayWith({ProgressScreens::BACKDROP, PATH});
}

void DailyTipDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content);
}

void DailyTipDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<DailyTipDialog>::OnUIShow(args);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}
