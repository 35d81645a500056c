#include "screens/features/TimeLimitGiftDialog.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/PurchaseModule.h"
#include "platform/StatEvent.h"
#include "progress/GameModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/FeatureScreens.h"
#include "screens/menu/MainBoard.h"
#include "time/SUtility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LanguageEnum.h"
#include "ui/Localization.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

using ScreenModules::Game;

void TimeLimitGiftDialog::Show() {
    FeatureScreens::ShowTimeLimitGift();
}

void TimeLimitGiftDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Bg", bg)
        .Bind("Panel/Top", top)
        .Bind("Panel/Top/Time", txtTime)
        .Bind("Panel/Bottom", bottom)
        .Bind("Panel/Bottom/BtnBuy", btnBuy)
        .Bind("Panel/Top/BtnClose", btnClose)
        .Bind("Panel/Goods/Coin", goods[0])
        .Bind("Panel/Goods/Revoke", goods[1])
        .Bind("Panel/Goods/Magic", goods[2])
        .Bind("Panel/Goods/Shuffling", goods[3]);
    pack.Bind(b, "Panel/Goods", "Panel/Bottom/BtnBuy/Price");
    ScreenKit::Wire(btnBuy, this, &TimeLimitGiftDialog::BtnBuy);
    ScreenKit::Wire(btnClose, this, &TimeLimitGiftDialog::BtnClose);
}

void TimeLimitGiftDialog::Awake() {
    // The clock starts at the first showing ever; the refresher lives as long as the dialog.
    Ref<TimeLimitGiftDialog> self(this);
    clock = Action([self] {
        if (self) self->RefreshTime();
    });
    if (GameModule* game = Game()) {
        game->RefreshTimeLeftGiftTime.Add(clock);
        game->SetTimeLimitGiftTime();
    }
}

void TimeLimitGiftDialog::OnDestroy() {
    if (GameModule* game = Game()) game->RefreshTimeLeftGiftTime.Remove(clock);
    for (const Ref<Transform>& t : {top, bottom})
        if (t) Tween::Kill(t.Get());
    for (Ref<Transform>& t : goods)
        if (t) Tween::Kill(t.Get());
}

void TimeLimitGiftDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<TimeLimitGiftDialog>::OnUIShow(args);
    if (pack.txtPrice) {
        const LanguageEnum lang = Localization::Language();
        const bool display =
            lang == LanguageEnum::zh || lang == LanguageEnum::zht || lang == LanguageEnum::en;
        pack.txtPrice->SetFontName(display ? "Heading" : "Body");
    }
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    pack.Fill(ItemTypeIAP::FirstLimitTimePackage);
    RefreshTime();
    if (opening.IsRunning()) StopCoroutine(opening);
    opening = StartCoroutine(Opening());
}

void TimeLimitGiftDialog::RefreshTime() {
    GameModule* game = Game();
    if (!txtTime || !game) return;
    const int64_t left = game->GetRealTime();
    if (game->IsTimeLimitRewardShow() || left <= 0)
        txtTime->SetText("00:00:00");
    else
        txtTime->SetText(StringFormat(LocalizedUtil::T("UI_TIMELIMITGIFTDIALOG_TXT_TIME"),
                                      {SUtility::Kit_NumToTime(static_cast<float>(left))}));
}

Routine TimeLimitGiftDialog::Opening() {
    opened = false;
    // The places of the template are where everything ends; it all starts folded in the middle.
    const Vector3 topPlace = top ? top->localPosition() : Vector3{};
    const Vector3 bottomPlace = bottom ? bottom->localPosition() : Vector3{};
    const Vector2 bgSize = bg ? bg->sizeDelta() : Vector2{};
    std::array<Vector3, 4> places{};
    for (size_t i = 0; i < goods.size(); ++i)
        if (goods[i]) {
            places[i] = goods[i]->localPosition();
            goods[i]->SetLocalPosition({0, 0, 0});
            goods[i]->SetLocalScale({0, 0, 1});
        }
    if (top) top->SetLocalPosition({topPlace.x, 0, topPlace.z});
    if (bottom) bottom->SetLocalPosition({bottomPlace.x, 0, bottomPlace.z});
    if (bg) bg->SetSizeDelta({bgSize.x, 0});
    co_await WaitForSecondsRealtime{OPEN_DELAY};
    if (top) Tween::MoveLocal(top.Get(), topPlace, UNFOLD_SECONDS)->SetEase(Ease::OutQuad)->SetUpdate(true);
    if (bottom)
        Tween::MoveLocal(bottom.Get(), bottomPlace, UNFOLD_SECONDS)->SetEase(Ease::OutQuad)->SetUpdate(true);
    if (bg) {
        Ref<RectTransform> rect = bg;
        Tween::To([rect] { return rect ? rect->sizeDelta().y : 0.0f; },
                  [rect](float h) {
                      if (rect) rect->SetSizeDelta({rect->sizeDelta().x, h});
                  },
                  bgSize.y, UNFOLD_SECONDS)
            ->SetTarget(bg.Get())
            ->SetUpdate(true);
    }
    co_await WaitForSecondsRealtime{UNFOLD_SECONDS};
    for (size_t n = goods.size(); n-- > 0;) {
        if (!goods[n]) continue;
        Tween::MoveLocal(goods[n].Get(), places[n], GOOD_SECONDS)->SetEase(Ease::OutBack)->SetUpdate(true);
        Tween::Scale(goods[n].Get(), 1.0f, GOOD_SECONDS)->SetUpdate(true);
        co_await WaitForSecondsRealtime{GOOD_SECONDS};
    }
    opened = true;
}

void TimeLimitGiftDialog::BtnBuy() {
    Ref<TimeLimitGiftDialog> self(this);
    pack.Buy([self] {
        // The grants paid the pack and marked the gift over (FirstLimitTimePackage).
        GameModule* game = Game();
        const int64_t left = game ? game->timeleft : 0;
        StatEvent::TimePackBuyFinish.Trigger(
            {"time", SUtility::Kit_NumToTime(static_cast<float>(left)), "local", "TimeLimitGiftDialog"});
        if (MainBoard::Ins) MainBoard::Ins->NewPlayerCheck();
        if (self) self->BtnClose();
    });
}

void TimeLimitGiftDialog::BtnClose() {
    FeatureScreens::CloseTop(gameObject());
}

void TimeLimitGiftDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) BtnClose();
}
