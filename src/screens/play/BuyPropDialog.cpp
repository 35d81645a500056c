#include "screens/play/BuyPropDialog.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/StatEvent.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "progress/Props.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/play/PlayDialogs.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"
#include "ui/UIButtonFeedback.h"

#include <string>

namespace {
PlayerModule* Player() {
    return Client::Ins ? Client::Ins->Player : nullptr;
}
} // namespace

void BuyPropDialog::Show(ItemType type) {
    if (!FindProp(type)) {
        Debug::LogError("BuyPropDialog: " + ItemTypeName(type) + " is not a prop; nothing opened");
        return;
    }
    if (!Navigator::Active()) {
        Debug::LogError("BuyPropDialog: no menu stack to open on");
        return;
    }
    Navigator::Active()->OverlayWith({PlayDialogs::BACKDROP, PATH}, {type});
}

void BuyPropDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/Ribbon/Title", txtName)
        .Bind("Panel/Picture/Prop", imgProp)
        .Bind("Panel/Quantity/Box/Num", txtNum)
        .Bind("Panel/Quantity/BtnAdd", btnAdd)
        .Bind("Panel/Quantity/BtnMinus", btnMinus)
        .Bind("Panel/Cost/Text", txtCost)
        .Bind("Panel/BtnOK", btnOK)
        .Bind("Panel/BtnAds", btnAds)
        .Bind("Panel/BtnClose", btnCancel);
}

void BuyPropDialog::Awake() {
    UIButtonFeedback::AddDefaultsToAll(gameObject());
    PlayDialogs::Wire(btnAdd, this, &BuyPropDialog::BtnAdd);
    PlayDialogs::Wire(btnMinus, this, &BuyPropDialog::BtnMinus);
    PlayDialogs::Wire(btnOK, this, &BuyPropDialog::BtnOk);
    PlayDialogs::Wire(btnAds, this, &BuyPropDialog::ADs);
    PlayDialogs::Wire(btnCancel, this, &BuyPropDialog::BtnCancel);
    onRefreshCoins = Subscription::To(GameModule::EventOnRefreshCoinDiamond,
                                      [this](ClientEvent&, const EventArgs&) { RefreshInfo(); });
}

void BuyPropDialog::OnEnable() {
    Navigator::HoldTimeScale(this);
}

void BuyPropDialog::OnDisable() {
    Navigator::ReleaseTimeScale(this);
}

void BuyPropDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) BtnCancel();
}

void BuyPropDialog::OnUIShowArgs(ItemType shown) {
    type = shown;
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));
    num = 1;
    cost = 0;
    RefreshInfo();
    const PropRule* prop = FindProp(type);
    if (!prop) {
        Debug::LogError("BuyPropDialog: " + ItemTypeName(type) + " is not a prop");
        return;
    }
    if (txtName) txtName->SetText(LocalizedUtil::T(prop->titleKey));
    PlayDialogs::ShowPropPicture(imgProp.Get(), *prop);
}

void BuyPropDialog::RefreshInfo() {
    // If a prop cost 100, a quantity of 3 would give 300; a player with 250 coins would then see
    // ":300/250" with the 250 in red, and with exactly 300 coins it would be green.
    cost = num * GameModule::PROP_COST;
    if (txtNum) txtNum->SetText(std::to_string(num));
    PlayerModule* player = Player();
    const int coins = player ? player->Coin() : 0;
    if (coins < cost) {
        if (txtCost) txtCost->SetText(StringFormat(":{0}/<Color=red>{1}</Color>", {cost, coins}));
    } else {
        if (txtCost) txtCost->SetText(StringFormat(":{0}/<Color=green>{1}</Color>", {cost, coins}));
        if (btnOK) btnOK->SetInteractable(true);
    }
}

void BuyPropDialog::BtnAdd() {
    ++num;
    RefreshInfo();
}

void BuyPropDialog::BtnMinus() {
    // Keeps the quantity at 1 or more. BtnAdd sets no upper limit; the coin test in BtnOk decides
    // what can be bought.
    if (num <= 1) return;
    --num;
    RefreshInfo();
}

void BuyPropDialog::BtnOk() {
    PlayerModule* player = Player();
    if (!player || !PlayDialogs::IsOpen(this)) return;
    if (player->Coin() < cost) {
        PlayDialogs::Toast("UI_COIN_NOT_ENOUGH");
        PlayerModule::EventOnOpenCoinShop.Trigger({std::string(PAGE)});
        return;
    }
    if (num == 0 || !player->BuyProp(type, num, true)) return;
    if (const PropRule* prop = FindProp(type))
        prop->buyEvent->Trigger({"level", Client::Ins->Level ? Client::Ins->Level->CurrentLevel : 0});
    PlayDialogs::Toast("UI_BUYPROPDIALOG_BTNOK");
    PlayDialogs::Close(this);
}

void BuyPropDialog::BtnCancel() {
    PlayDialogs::Close(this);
}

void BuyPropDialog::ADs() {
    const std::string name = ItemTypeName(type);
    StatEvent::AdRewardAnyClick.Trigger({"scene", "GetPron", "local", "BuyPronDialog"});
    StatEvent::AdRewardGetRuneClick.Trigger({"Runename", name});
    Ref<BuyPropDialog> self(this);
    // The type and its name are copied because the dialog may be gone, or showing another prop,
    // when the video ends. The grant and the reports use the copies, and only the closing needs
    // the dialog itself.
    const ItemType granted = type;
    Utility::Ads_ShowVideo([self, granted, name] {
        if (PlayerModule* player = Player()) player->BuyProp(granted, 1, false);
        StatEvent::AdRewardAnyFinish.Trigger({"scene", "GetPron", "local", "BuyPronDialog"});
        StatEvent::AdRewardGetRuneFinish.Trigger({"Runename", name});
        PlayDialogs::Toast("UI_GET_ITEM_SUCCESS");
        if (self) PlayDialogs::Close(self.Get());
    });
}
