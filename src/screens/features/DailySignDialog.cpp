#include "screens/features/DailySignDialog.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "features/DailySignModule.h"
#include "platform/StatEvent.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/FeatureScreens.h"
#include "screens/progress/CoinDiamond.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

using namespace ScreenKit;

namespace {
DailySignModule* Module() {
    return Client::Ins ? Client::Ins->Sign : nullptr;
}
constexpr float TICK_SECONDS = 0.3f;
} // namespace

// ---- SignItem ----

void SignItem::Bind(TemplateBinder& b) {
    b.Bind("Today", goToday)
        .Bind("Normal", goNormal)
        .Bind("Signed", goSigned)
        .Bind("NotSigned", goNotSigned)
        .Bind("Day", txtDay)
        .Bind("NotSigned/Count", txtCount)
        .Bind("NotSigned/Icon", imgIcon)
        .Bind("Signed/Tick", tick);
}

void SignItem::SetData(const SignItemData* d) {
    data = d;
    SetOrigin();
    DailySignModule* sign = Module();
    if (data && sign && sign->DayNum >= data->DayNum) SetTick();
}

void SignItem::SetOrigin() {
    SetActive(goToday, false);
    SetActive(goNotSigned, true);
    SetActive(goSigned, false);
    if (!data) return;
    if (txtDay) txtDay->SetText(StringFormat(LocalizedUtil::T("UI_SIGNITEM_SETORIGIN"), {data->DayNum}));
    if (txtCount) txtCount->SetText("+" + std::to_string(data->Count));
    if (imgIcon)
        if (Sprite* s = Resources::LoadSprite(ICON_ATLAS, data->ImgPath)) {
            imgIcon->SetSprite(s);
            imgIcon->SetNativeSize();
        }
}

void SignItem::SetToday(bool show) {
    SetActive(goNormal, !show);
    SetActive(goToday, show);
}

void SignItem::SetTick() {
    SetActive(goSigned, true);
    SetActive(goNotSigned, false);
    if (!tick) return;
    Tween::Kill(tick.Get());
    tick->SetLocalScale({1.5f, 1.5f, 1});
    Tween::Scale(tick.Get(), 1.0f, TICK_SECONDS);
}

bool SignItem::IsTicked() const {
    return goSigned && goSigned->activeSelf();
}

// ---- DailySignDialog ----

void DailySignDialog::Show() {
    FeatureScreens::ShowDailySign();
}

void DailySignDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Buttons", goButtons)
        .Bind("Panel/SignedTip", goSignedTip)
        .Bind("Panel/Buttons/BtnSign", btnSign)
        .Bind("Panel/Buttons/BtnSign/Label", txtSign)
        .Bind("Panel/Buttons/BtnAdsSign", btnAdsSign)
        .Bind("Panel/BtnClose", btnClose)
        .BindChildren("Panel/Days", items);
    ScreenKit::Wire(btnSign, this, &DailySignDialog::BtnSign);
    ScreenKit::Wire(btnAdsSign, this, &DailySignDialog::BtnAdsSign);
    ScreenKit::Wire(btnClose, this, &DailySignDialog::BtnClose);
}

void DailySignDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<DailySignDialog>::OnUIShow(args);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    DailySignModule* sign = Module();
    if (!sign) return;
    sign->CheckSign();
    if (txtSign) txtSign->SetText(LocalizedUtil::T("UI_DAILYSIGNDIALOG_BTNSIGN"));
    const bool canSign = sign->IsCanSign();
    SetActive(goButtons, canSign);
    SetActive(goSignedTip, !canSign);
    today = nullptr;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (!items[i]) continue;
        items[i]->SetData(sign->GetDayReward(i + 1));
        items[i]->SetToday(false);
        if (canSign && i == sign->DayNum) {
            today = items[i];
            items[i]->SetToday(true);
        }
    }
}

void DailySignDialog::BtnSign() {
    Sign(true);
}

void DailySignDialog::BtnAdsSign() {
    StatEvent::AdRewardAnyClick.Trigger({"scene", "DoubleSign", "local", "DailySignDialog"});
    StatEvent::AdRewardDoubleSignClick.Trigger({"AdRewardDoubleSignClick", 1});
    Ref<DailySignDialog> self(this);
    Utility::Ads_ShowVideo([self] {
        StatEvent::AdRewardAnyFinish.Trigger({"scene", "DoubleSign", "local", "DailySignDialog"});
        StatEvent::AdRewardDoubleSignFinish.Trigger({"AdRewardDoubleSignFinish", 1});
        if (self) self->Sign(true);
    });
}

void DailySignDialog::Sign(bool isAdsSign) {
    DailySignModule* sign = Module();
    // The model refuses a second sign-in of the day, so a late video or a second press pays nothing.
    if (!sign || !sign->IsCanSign()) return;
    SetActive(goButtons, false);
    SetActive(goSignedTip, true);
    if (today) {
        today->SetToday(false);
        today->SetTick();
    }
    const SignItemData* reward = sign->Sign(isAdsSign);
    if (reward && CoinDiamond::Ins) CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, reward->CurrencyType);
}

void DailySignDialog::BtnClose() {
    FeatureScreens::CloseTop(gameObject());
}

void DailySignDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) BtnClose();
}
