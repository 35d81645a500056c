#include "screens/progress/AddDiamondDialog.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/StatEvent.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenLinks.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/ProgressScreens.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

void AddDiamondDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("AddDiamondDialog.Show: no screen stack");
        return;
    }
    Navigator::Active()->OverlayWith({ProgressScreens::BACKDROP, PATH});
}

void AddDiamondDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Reward/Amount", txtAmount)
        .Bind("Panel/BtnWatch", btnWatch)
        .Bind("Panel/BtnClose", btnCancel);
    Ref<AddDiamondDialog> self(this);
    if (btnWatch)
        btnWatch->onClick.AddListener([self] {
            if (self) self->BtnWatch();
        });
    if (btnCancel)
        btnCancel->onClick.AddListener([self] {
            if (self) self->BtnCancel();
        });
}

void AddDiamondDialog::OnEnable() {
    Navigator::HoldTimeScale(this);
}

void AddDiamondDialog::OnDisable() {
    Navigator::ReleaseTimeScale(this);
}

void AddDiamondDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<AddDiamondDialog>::OnUIShow(args);
    // With a reward of 100 this reads ": 100".
    if (txtAmount) txtAmount->SetText(StringFormat(": {0}", {GameModule::ADS_REWARD_COIN}));
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

void AddDiamondDialog::BtnWatch() {
    Ref<AddDiamondDialog> self(this);
    GameModule::WatchVideoForCoins("addDiamond", PAGE, [self] {
        if (CoinDiamond::Ins && ProgressScreens::IsOpen(ProgressScreens::MAIN_BOARD) &&
            !(ScreenLinks::Play.isOpen && ScreenLinks::Play.isOpen()))
            CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, CurrencyType::Coin);
        if (self) ProgressScreens::CloseTop(self->gameObject());
    });
}

void AddDiamondDialog::BtnCancel() {
    ProgressScreens::CloseTop(gameObject());
}
