#include "screens/features/ChristmasTipsDialog.h"

#include "screens/common/Navigator.h"
#include "screens/progress/ProgressScreens.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "features/ActivityModule.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"

void ChristmasTipsDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("ChristmasTipsDialog.Show: no screen stack");
        return;
    }
    Navigator::Active()->OverlayWith({ProgressScreens::BACKDROP, PATH});
}

void ChristmasTipsDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content).Bind("Panel/Info", txtInfo).Bind("Panel/TimeLeft", txtTimeLeft);
}

void ChristmasTipsDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<ChristmasTipsDialog>::OnUIShow(args);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    if (txtInfo)
        txtInfo->SetText(LocalizedUtil::T(ActivityModule::IsBeforeStart(DateTime::Now())
                                              ? "UI_CHRISTMASTIPSDIALOG_INFOTEXT_OPEN"
                                              : "UI_CHRISTMASTIPSDIALOG_INFOTEXT_CLOSE"));
    Update();
}

void ChristmasTipsDialog::Update() {
    ActivityModule* activity = Client::Ins ? Client::Ins->Activity : nullptr;
    if (activity && txtTimeLeft) txtTimeLeft->SetText(activity->christmasTimeLeft);
}
