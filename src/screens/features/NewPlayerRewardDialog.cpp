#include "screens/features/NewPlayerRewardDialog.h"

#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "platform/PurchaseModule.h"
#include "platform/StatEvent.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/FeatureScreens.h"
#include "time/SUtility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"

void NewPlayerRewardDialog::Show() {
    FeatureScreens::ShowNewPlayerReward();
}

void NewPlayerRewardDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content).Bind("Panel/BtnBuy", btnBuy).Bind("Panel/BtnExit", btnExit);
    pack.Bind(b, "Panel/Goods", "Panel/BtnBuy/Price");
    ScreenKit::Wire(btnBuy, this, &NewPlayerRewardDialog::BtnBuy);
    ScreenKit::Wire(btnExit, this, &NewPlayerRewardDialog::BtnExit);
}

void NewPlayerRewardDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<NewPlayerRewardDialog>::OnUIShow(args);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    pack.Fill(ItemTypeIAP::FirstPackage);
}

void NewPlayerRewardDialog::BtnBuy() {
    Ref<NewPlayerRewardDialog> self(this);
    pack.Buy([self] {
        // The grants paid the coins, the props and the wallpaper and marked the pack bought.
        CommonTip::Show(LocalizedUtil::T("UI_GET_ITEM_SUCCESS"));
        StatEvent::GiftPackBuyFinish.Trigger({"IAPGift", "Finish"});
        if (self) self->BtnExit();
    });
}

void NewPlayerRewardDialog::BtnExit() {
    FeatureScreens::CloseTop(gameObject());
}

void NewPlayerRewardDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) BtnExit();
}
