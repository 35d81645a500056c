#include "screens/features/PiggyBankDialog.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "platform/PurchaseModule.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/FeatureScreens.h"
#include "time/SUtility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <algorithm>

using namespace ScreenKit;

using namespace ScreenModules;

void PiggyBankDialog::Show(const std::string& page, bool first, std::function<void()> callback) {
    FeatureScreens::ShowPiggyBank(page, first, std::move(callback));
}

const IAPProduct* PiggyBankDialog::ProductOf(int grade) {
    PurchaseModule* purchases = C() ? C()->Purchase : nullptr;
    if (!purchases) return nullptr;
    for (const IAPProduct* p : purchases->ProductsOf(ProductType::PiggyBank))
        if (p->PigType == grade) return p;
    return nullptr;
}

void PiggyBankDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Pig", imgPig)
        .Bind("Panel/Bar", bar)
        .Bind("Panel/Bar/Coins", txtCoin)
        .Bind("Panel/Bar/Capacity", txtCapacity)
        .Bind("Panel/Bar/Middle", txtMiddle)
        .Bind("Panel/Des", txtDes)
        .Bind("Panel/Iap", goIapBottom)
        .Bind("Panel/Iap/BtnBuy", btnBuy)
        .Bind("Panel/Iap/BtnBuy/Price", txtPrice)
        .Bind("Panel/Free", goFreeBottom)
        .Bind("Panel/Free/BtnAddCoin", btnAddCoin)
        .Bind("Panel/BtnClose", btnClose);
    ScreenKit::Wire(btnBuy, this, &PiggyBankDialog::BtnBuy);
    ScreenKit::Wire(btnAddCoin, this, &PiggyBankDialog::BtnAddCoin);
    ScreenKit::Wire(btnClose, this, &PiggyBankDialog::BtnClose);
}

void PiggyBankDialog::Awake() {
    UseShowArgs(&PiggyBankDialog::OnUIShowArgs);
}

void PiggyBankDialog::OnUIShowArgs(std::string page, bool first, Callback callback) {
    fromPage = std::move(page);
    isFirst = first;
    cb = std::move(callback.Fn);
    // The star timer holds while the bank is shown over a level, and runs on as before afterwards.
    if (LevelModule* level = Level(); level && !heldTimer) {
        heldTimer = true;
        level->Play().HoldTimer(this);
    }
    const bool iap = Config().SupportIAP;
    SetActive(goIapBottom, iap);
    SetActive(goFreeBottom, !iap);
    RefreshBar();
    int k = Config().piggy_icon;
    if (k < 1 || k > 3) {
        Debug::LogError("云控参数错误");
        k = 1;
    }
    if (imgPig)
        if (Sprite* s = Resources::LoadSprite(ICON_ATLAS, StringFormat("Icon_PiggyBankMain_{0}", {k})))
            imgPig->SetSprite(s);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    RefreshOffer();
}

void PiggyBankDialog::RefreshBar() {
    GameModule* game = Game();
    if (!game) return;
    const int grade = std::clamp(game->CurrentGrade(), 0, 1);
    CoinCount = game->AddBankMoneyNum();
    const int capacity = GameModule::TargetCoinArray[grade];
    const int middle = GameModule::TargetCoinArrayMiddle[grade];
    if (bar) {
        bar->SetMaxValue(static_cast<float>(capacity));
        bar->SetValue(static_cast<float>(std::min(CoinCount, capacity)));
    }
    if (txtCoin) txtCoin->SetText(std::to_string(CoinCount));
    if (txtCapacity) txtCapacity->SetText(std::to_string(capacity));
    if (txtMiddle) txtMiddle->SetText(std::to_string(middle));
    if (btnBuy) btnBuy->SetInteractable(CoinCount > middle);
}

void PiggyBankDialog::RefreshOffer() {
    GameModule* game = Game();
    piggyProduct = game ? ProductOf(game->CurrentGrade()) : nullptr;
    if (txtPrice) txtPrice->SetText(piggyProduct ? piggyProduct->Price : "");
    if (txtDes && game)
        txtDes->SetText(
            StringFormat(LocalizedUtil::T("UI_PIGGYBANKDIALOG_DES"), {game->PiggyBankCoinLimit()}));
}

void PiggyBankDialog::BtnBuy() {
    GameModule* game = Game();
    PurchaseModule* purchases = C() ? C()->Purchase : nullptr;
    if (!game) return;
    if (CoinCount < game->PiggyBankCoinLimit()) {
        CommonTip::Show(
            StringFormat(LocalizedUtil::T("UI_PIGGYBANKDIALOG_TEXT_4"), {game->PiggyBankCoinLimit()}));
        return;
    }
    if (!piggyProduct || !purchases) {
        CommonTip::Show(LocalizedUtil::T("GAMEUI_SHOPITEM_BTNCONSUMABLE"));
        return;
    }
    Ref<PiggyBankDialog> self(this);
    purchases->Buy(piggyProduct->Id, [self](const PurchaseModule::Goods& goods) {
        if (goods.empty()) {
            CommonTip::Show(LocalizedUtil::T("GAMEUI_SHOPITEM_BTNCONSUMABLE"));
            return;
        }
        // The grants have paid the bank into the coins and switched the grade.
        if (!self) return;
        self->RefreshBar();
        self->RefreshOffer();
        self->BtnClose();
    });
}

void PiggyBankDialog::BtnAddCoin() {
    FeatureScreens::OpenCoinOffer("PiggyBankDialog");
}

void PiggyBankDialog::BtnClose() {
    FeatureScreens::CloseTop(gameObject());
}

void PiggyBankDialog::OnUIClose() {
    SingleUiBehaviour<PiggyBankDialog>::OnUIClose();
    if (heldTimer) {
        heldTimer = false;
        if (LevelModule* level = Level()) level->Play().ReleaseTimer(this);
    }
    if (auto done = std::move(cb)) done();
    cb = nullptr;
    if (isFirst) FeatureScreens::ShowSpecialLuckyTurn("PiggyBankDialog_Close", false);
}

void PiggyBankDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) BtnClose();
}
