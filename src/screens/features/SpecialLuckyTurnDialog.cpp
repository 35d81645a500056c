#include "screens/features/SpecialLuckyTurnDialog.h"

#include "core/Client.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "platform/PurchaseModule.h"
#include "platform/StatEvent.h"
#include "progress/PlayerModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/FeatureScreens.h"
#include "screens/features/GiftPack.h"
#include "screens/features/LuckyTurnDialog.h"
#include "time/SUtility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <cmath>
#include <cstdio>

using namespace ScreenKit;

using ScreenModules::Turn;

namespace {

double PriceNumber(const std::string& text) {
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') kept += c;
    char* end = nullptr;
    const double value = kept.empty() ? 0 : std::strtod(kept.c_str(), &end);
    return std::nearbyint(value); // the default rounding mode: halves to even
}
} // namespace

void SpecialLuckyTurnDialog::Show(const std::string& scenes, bool isFirst) {
    FeatureScreens::ShowSpecialLuckyTurn(scenes, isFirst);
}

int SpecialLuckyTurnDialog::DiscountPercent(const std::string& normalPrice,
                                            const std::string& discountPrice) {
    const double p = PriceNumber(normalPrice), d = PriceNumber(discountPrice);
    if (p <= 0) return 0;
    return static_cast<int>(std::floor((1 - d / p) * 100));
}

const IAPProduct* SpecialLuckyTurnDialog::TurnProduct(int kind) {
    return GiftPack::ProductWith(static_cast<ItemTypeIAP>(kind));
}

void SpecialLuckyTurnDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/BtnBuy", btnBuy)
        .Bind("Panel/BtnBuy/Price", txtPrice)
        .Bind("Panel/BtnDiscountBuy", btnDiscountBuy)
        .Bind("Panel/BtnDiscountBuy/Price", txtDiscountPrice)
        .Bind("Panel/BtnDiscountBuy/Badge", badge)
        .Bind("Panel/BtnDiscountBuy/Badge/Text", txtBadge)
        .Bind("Panel/Pointer", pointer)
        .Bind("Panel/BtnClose", btnClose);
    wheel.Bind(b, "Panel");
    ScreenKit::Wire(btnBuy, this, &SpecialLuckyTurnDialog::BtnBuy);
    ScreenKit::Wire(btnDiscountBuy, this, &SpecialLuckyTurnDialog::BtnBuy);
    ScreenKit::Wire(btnClose, this, &SpecialLuckyTurnDialog::BtnClose);
}

void SpecialLuckyTurnDialog::Awake() {
    UseShowArgs(&SpecialLuckyTurnDialog::OnUIShowArgs);
    Ref<SpecialLuckyTurnDialog> self(this);
    onPaidSpin = EventListener([self](ClientEvent&, const EventArgs&) {
        if (self) self->SpinOwed();
    });
    LuckyTurnModule::EventOnPaidSpin.Register(onPaidSpin);
}

void SpecialLuckyTurnDialog::OnDestroy() {
    LuckyTurnModule::EventOnPaidSpin.Remove(onPaidSpin);
    if (badge) Tween::Kill(badge.Get());
    LuckyWheelView::PayIfCut(wheel);
}

void SpecialLuckyTurnDialog::OnUIShowArgs(std::string showScenes, bool first) {
    scenes = std::move(showScenes);
    isFirst = first;
    bought = false;
    if (LuckyTurnModule* turn = Turn()) turn->isStartTurn = true;
    Refresh();
    StatEvent::LuckyTurnBuyShow.Trigger({"scenes", scenes, "cost", Cost()});
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    SpinOwed();
}

void SpecialLuckyTurnDialog::Refresh() {
    LuckyTurnModule* turn = Turn();
    if (!turn) return;
    discount = turn->IsDiscountOffer();
    SetActive(btnBuy ? Ref<GameObject>(btnBuy->gameObject()) : Ref<GameObject>(), !discount);
    SetActive(btnDiscountBuy ? Ref<GameObject>(btnDiscountBuy->gameObject()) : Ref<GameObject>(), discount);
    const IAPProduct* normal = TurnProduct(static_cast<int>(ItemTypeIAP::NormalTurnPackage));
    const IAPProduct* cheap = TurnProduct(static_cast<int>(ItemTypeIAP::DiscountTurnPackage));
    if (txtPrice) txtPrice->SetText(normal ? normal->Price : "");
    if (txtDiscountPrice) txtDiscountPrice->SetText(cheap ? cheap->Price : "");
    if (discount && normal && cheap && txtBadge)
        txtBadge->SetText(std::to_string(DiscountPercent(normal->Price, cheap->Price)) + "%\nOFF");
    if (badge) {
        Tween::Kill(badge.Get());
        badge->SetLocalScale({1, 1, 1});
        if (discount)
            Tween::Scale(badge.Get(), 1.2f, 1.0f)->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Yoyo);
    }
    // The wheel of the spin under way, else the one this offer buys.
    wheel.Fill(LuckyTurnModule::Table(turn->SpinningWheel().value_or(turn->SpecialWheel())));
}

void SpecialLuckyTurnDialog::SpinOwed() {
    LuckyTurnModule* turn = Turn();
    if (!turn || wheel.IsSpinning() || turn->PaidSpins.empty()) return;
    std::optional<int> sector = turn->StartPaidSpin();
    if (!sector) return;
    Refresh();
    spinTime = 0;
    Ref<SpecialLuckyTurnDialog> self(this);
    wheel.Spin(*sector, [self] {
        if (LuckyTurnModule* model = Turn()) model->FinishSpin();
        if (!self) return;
        self->spinTime = -1;
        if (self->pointer) self->pointer->SetLocalEulerAngles({0, 0, 0});
        self->Refresh();
        self->SpinOwed();
    });
}

void SpecialLuckyTurnDialog::BtnBuy() {
    const IAPProduct* product = TurnProduct(
        static_cast<int>(discount ? ItemTypeIAP::DiscountTurnPackage : ItemTypeIAP::NormalTurnPackage));
    PurchaseModule* purchases = Client::Ins ? Client::Ins->Purchase : nullptr;
    if (!product || !purchases) {
        CommonTip::Show(LocalizedUtil::T("GAMEUI_SHOPITEM_BTNCONSUMABLE"));
        return;
    }
    if (wheel.IsSpinning()) return;
    Ref<SpecialLuckyTurnDialog> self(this);
    purchases->Buy(product->Id, [self](const PurchaseModule::Goods& goods) {
        if (goods.empty()) {
            CommonTip::Show(LocalizedUtil::T("GAMEUI_SHOPITEM_BTNCONSUMABLE"));
            return;
        }
        // The grants have recorded the spin in the model (which spins it here); what follows is
        // this showing's.
        CommonTip::Show(LocalizedUtil::T("UI_GET_ITEM_SUCCESS"));
        if (self) self->bought = true;
        StatEvent::GiftPackBuyFinish.Trigger({"IAPGift", "Finish"});
        LuckyTurnModule* turn = Turn();
        StatEvent::LuckyTurnBuyFinish.Trigger({"cost", turn ? turn->TakePurchaseReportCost() : "3.99"});
    });
}

void SpecialLuckyTurnDialog::BtnClose() {
    if (wheel.IsSpinning()) return;
    StatEvent::LuckyTurnBuyClose.Trigger({"scenes", scenes, "cost", Cost()});
    LuckyTurnModule* turn = Turn();
    if (turn) turn->OnSpecialClosed(bought);
    bought = false;
    const std::string from = scenes;
    FeatureScreens::CloseTop(gameObject());
    if (turn && turn->HasDailySpinLeft()) FeatureScreens::ShowLuckyTurn(from, true);
}

void SpecialLuckyTurnDialog::Update() {
    const float dt = Time::unscaledDeltaTime();
    wheel.Tick(dt);
    if (spinTime >= 0 && pointer) {
        spinTime += dt;
        const float ticking = spinTime - TICK_DELAY;
        float angle = 0;
        if (ticking > 0 && ticking < TICKS * 2 * TICK_SECONDS) {
            const float phase = std::fmod(ticking, 2 * TICK_SECONDS) / TICK_SECONDS; // 0..2
            angle = TICK_ANGLE * (phase <= 1 ? phase : 2 - phase);
        }
        pointer->SetLocalEulerAngles({0, 0, angle});
    }
    if (!Application::hasBackKey() || !Input::GetKeyUp(KeyCode::Escape) ||
        MenuBackBtn::BackKeyUsedThisFrame())
        return;
    // The back key closes without the close button's counting and without opening the daily wheel.
    if (!wheel.IsSpinning() && Navigator::Active() && Navigator::Active()->IsInTopGroup(gameObject()))
        FeatureScreens::CloseTop(gameObject());
}

// ---- LuckyTurnUpgradeDialog ----

void LuckyTurnUpgradeDialog::Show() {
    FeatureScreens::ShowLuckyTurnUpgrade();
}

void LuckyTurnUpgradeDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Now", txtNow)
        .Bind("Panel/Next", txtNext)
        .Bind("Panel/BtnOk/Cost", txtCost)
        .Bind("Panel/BtnOk", btnOk)
        .Bind("Panel/BtnClose", btnClose);
    ScreenKit::Wire(btnOk, this, &LuckyTurnUpgradeDialog::BtnOk);
    ScreenKit::Wire(btnClose, this, &LuckyTurnUpgradeDialog::BtnClose);
}

void LuckyTurnUpgradeDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<LuckyTurnUpgradeDialog>::OnUIShow(args);
    LuckyTurnModule* turn = Turn();
    char text[16];
    std::snprintf(text, sizeof text, "x%.1f", static_cast<double>(turn ? turn->UpgradeTimes : 1));
    if (txtNow) txtNow->SetText(text);
    std::snprintf(text, sizeof text, "x%.1f", static_cast<double>(turn ? turn->NextUpgradeTimes() : 1));
    if (txtNext) txtNext->SetText(text);
    if (txtCost) txtCost->SetText(StringFormat("x{0}", {LuckyTurnModule::UPGRADE_COST}));
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

void LuckyTurnUpgradeDialog::BtnOk() {
    LuckyTurnModule* turn = Turn();
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (!turn || !player) return;
    if (player->Coin() < LuckyTurnModule::UPGRADE_COST) {
        CommonTip::Show(LocalizedUtil::T("UI_COIN_NOT_ENOUGH"));
        FeatureScreens::OpenCoinOffer("LuckTurnUpgradeDialog");
        return;
    }
    if (turn->UpgradeTimes >= LuckyTurnModule::MAX_UPGRADE_VALUE) {
        CommonTip::Show(LocalizedUtil::T("UI_LUCKYTURNUPGRADEDIALOG_BTNOK_1"));
        return;
    }
    if (!turn->Upgrade()) return;
    CommonTip::Show(StringFormat(LocalizedUtil::T("UI_LUCKYTURNUPGRADEDIALOG_BTNOK_2"),
                                 {LuckyTurnModule::AmountText(turn->UpgradeTimes - 1)}));
    FeatureScreens::CloseTop(gameObject());
}

void LuckyTurnUpgradeDialog::BtnClose() {
    FeatureScreens::CloseTop(gameObject());
}
