#include "screens/play/ItemTipDialog.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/StatEvent.h"
#include "progress/PlayerModule.h"
#include "progress/Props.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/play/PlayDialogs.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/UIButtonFeedback.h"

#include <string>

void ItemTipDialog::Show(ItemType type) {
    if (!FindProp(type)) {
        Debug::LogError("ItemTipDialog: 传入错误参数 (" + ItemTypeName(type) +
                        " is not a prop); nothing opened");
        return;
    }
    if (!Navigator::Active()) {
        Debug::LogError("ItemTipDialog: no menu stack to open on");
        return;
    }
    Navigator::Active()->OverlayWith({PlayDialogs::BACKDROP, PATH}, {type});
}

void ItemTipDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/Name", txtname)
        .Bind("Panel/Picture/Prop", imgProp)
        .Bind("Panel/BtnAds", btnAds)
        .Bind("Panel/BtnClose", btnExit);
}

void ItemTipDialog::Awake() {
    UIButtonFeedback::AddDefaultsToAll(gameObject());
    PlayDialogs::Wire(btnAds, this, &ItemTipDialog::ADs);
    PlayDialogs::Wire(btnExit, this, &ItemTipDialog::OnExitBtnClick);
}

void ItemTipDialog::Update() {
    // The key is claimed on behalf of this dialog's object, and only a successful claim closes it.
    if (MenuBackBtn::ClaimBackKey(gameObject())) OnExitBtnClick();
}

void ItemTipDialog::OnUIShowArgs(ItemType shown) {
    type = shown;
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));
    const PropRule* prop = FindProp(type);
    if (!prop) {
        Debug::LogError("ItemTipDialog: 传入错误参数 (" + ItemTypeName(type) + " is not a prop)");
        return;
    }
    if (txtname) txtname->SetText(LocalizedUtil::T(prop->titleKey));
    PlayDialogs::ShowPropPicture(imgProp.Get(), *prop);
}

void ItemTipDialog::ADs() {
    const std::string name = ItemTypeName(type);
    StatEvent::AdRewardAnyClick.Trigger({"scene", "GetPron", "local", "ItemTipDialog"});
    StatEvent::AdRewardGetRuneClick.Trigger({"Runename", name});
    Ref<ItemTipDialog> self(this);
    // The type and name are copied into the callback, so the reward matches the prop offered at
    // the click even if the dialog has since closed or been shown for another one.
    const ItemType granted = type;
    Utility::Ads_ShowVideo([self, granted, name] {
        // BuyProp raises GameModule::EventOnRefreshPropNum, so the prop counts refresh.
        if (Client::Ins && Client::Ins->Player) Client::Ins->Player->BuyProp(granted, 1, false);
        StatEvent::AdRewardAnyFinish.Trigger({"scene", "GetPron", "local", "ItemTipDialog"});
        StatEvent::AdRewardGetRuneFinish.Trigger({"Runename", name});
        PlayDialogs::Toast("UI_GET_ITEM_SUCCESS");
        // Only closing needs the dialog, so the grant above goes ahead even when it no longer
        // exists.
        if (self) PlayDialogs::Close(self.Get());
    });
}

void ItemTipDialog::OnExitBtnClick() {
    PlayDialogs::Close(this);
}
