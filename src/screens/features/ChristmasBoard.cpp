#include "screens/features/ChristmasBoard.h"

#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/ChristmasItem.h"
#include "screens/features/ChristmasTipsDialog.h"
#include "screens/features/DailyChallengeBoard.h"
#include "screens/features/SnowUtil.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/ProgressScreens.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"
#include "platform/PurchaseModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <string>

using ScreenKit::SetActive;
using ScreenModules::Activity;

void ChristmasBoard::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("ChristmasBoard.Show: no screen stack");
        return;
    }
    Navigator::Active()->CoverWith({PATH});
}

void ChristmasBoard::OpenChallenge(const DateTime& day) {
    DailyChallengeModule* daily = Client::Ins ? Client::Ins->DailyChallenge : nullptr;
    if (!daily) return;
    daily->ChooseDay(day);
    ProgressScreens::ReturnToMainMenu();
    DailyChallengeBoard::Show(true);
}

void ChristmasBoard::Bind(TemplateBinder& b) {
    b.Bind("Top/Socks/Count", txtSocks)
        .Bind("Top/TimeLeft", txtTimeLeft)
        .Bind("Top/BtnBack", btnBack)
        .Bind("Top/BtnTips", btnTips)
        .Bind("Days/Bar/Fill", progressFill)
        .Bind("Package", btnBuy)
        .Bind("Package/Picture", packagePicture)
        .Bind("Package/Text", txtPackage)
        .Bind("Package/BtnPrice/Price", txtPackagePrice)
        .Bind("Snow", snow)
        .Bind("Top/CoinDiamond", coinBar)
        .BindChildren("Days/Up", items);
    std::vector<Ref<ChristmasItem>> lower;
    b.BindChildren("Days/Down", lower);
    items.insert(items.end(), lower.begin(), lower.end());
    for (int k = 1; k <= 3; ++k) {
        const std::string node = "Exchange/Counter" + std::to_string(k);
        Counter& c = counters[k - 1];
        b.Bind(node, c.button)
            .Bind(node, c.image)
            .Bind(node + "/Picture", c.picture)
            .Bind(node + "/Amount", c.amount)
            .Bind(node + "/Uses", c.uses)
            .Bind(node + "/Price", c.price)
            .Bind(node + "/PriceIcon", c.priceIcon)
            .Bind(node + "/UsedUp", c.usedUp);
    }
    Ref<ChristmasBoard> self(this);
    auto wire = [self](const Ref<Button>& button, void (ChristmasBoard::*action)()) {
        if (!button) return;
        button->onClick.AddListener([self, action] {
            if (ChristmasBoard* board = self.Get()) (board->*action)();
        });
    };
    wire(counters[0].button, &ChristmasBoard::OnReward1Onclick);
    wire(counters[1].button, &ChristmasBoard::OnReward2Onclick);
    wire(counters[2].button, &ChristmasBoard::OnReward3Onclick);
    wire(btnTips, &ChristmasBoard::OnTipsClick);
    wire(btnBuy, &ChristmasBoard::OnBuyClick);
    wire(btnBack, &ChristmasBoard::OnBackClick);
    onRefresh = EventListener([self](ClientEvent&, const EventArgs&) {
        if (self) self->OnReFresh();
    });
    onSocks = EventListener([self](ClientEvent&, const EventArgs&) {
        if (self) self->RefreshSocks();
    });
    onTint = EventListener([self](ClientEvent&, const EventArgs&) {
        if (self) self->TintAll();
    });
}

void ChristmasBoard::Listen(bool on) {
    ActivityModule::EventOnRefresh.Listen(onRefresh, on);
    GameModule::EventOnReFreshSockNum.Listen(onSocks, on);
    ActivityModule::EventOnDownBtnFresh.Listen(onTint, on);
}

void ChristmasBoard::OnEnable() {
    Listen(true);
}

void ChristmasBoard::OnDisable() {
    Listen(false);
}

void ChristmasBoard::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<ChristmasBoard>::OnUIShow(args);
    if (snow) snow->ShowSnow();
    for (const Ref<ChristmasItem>& item : items)
        if (item) item->OnUIFresh();
    OnReFresh();
}

void ChristmasBoard::RefreshSocks() {
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (txtSocks && player) txtSocks->SetText(std::to_string(player->Sock()));
}

void ChristmasBoard::TintAll() {
    for (const Ref<ChristmasItem>& item : items)
        if (item) item->Tint();
}

void ChristmasBoard::OnReFresh() {
    ActivityModule* activity = Activity();
    if (!activity) return;
    RefreshSocks();
    for (int k = 1; k <= 3 && k <= static_cast<int>(activity->exchangeRewardDatas.size()); ++k) {
        const ExchangeRewardData& row = activity->exchangeRewardDatas[k - 1];
        Counter& c = counters[k - 1];
        const int uses = activity->Uses(k);
        if (c.amount && !row.christmasRewards.empty())
            c.amount->SetText(std::to_string(row.christmasRewards[0].RewardAmount));
        if (c.uses) c.uses->SetText(StringFormat("{0}/{1}", {uses, row.times}));
        if (c.price) c.price->SetText(std::to_string(row.consumeAmount));
        SetActive(c.usedUp, false);
        const bool usedUp = uses >= row.times;
        if (c.price) SetActive(Ref<GameObject>(c.price->gameObject()), !usedUp);
        if (c.priceIcon) SetActive(Ref<GameObject>(c.priceIcon->gameObject()), !usedUp);
        if (usedUp) {
            if (c.image) Tween::Fade(c.image.Get(), 0.5f, FADE_SECONDS)->SetUpdate(true);
            SetActive(c.usedUp, true);
        }
    }
    if (progressFill) progressFill->SetFillAmount(activity->Progress());
    const bool bought = Client::Ins && Client::Ins->Game && Client::Ins->Game->IsChristmasRewardShow();
    if (packagePicture)
        packagePicture->SetSprite(Resources::LoadSprite(
            ScreenKit::ICON_ATLAS, bought ? "Icon_ChristmasTree_2" : "Icon_ChristmasTree_1"));
    if (txtPackage) txtPackage->SetText(bought ? "1500" : LocalizedUtil::T("UI_CHRISTMASBOARD_PACKAGE"));
    PurchaseModule* purchases = Client::Ins ? Client::Ins->Purchase : nullptr;
    const IAPProduct* product = purchases ? purchases->Find(PACKAGE_ID) : nullptr;
    if (txtPackagePrice) txtPackagePrice->SetText(product ? product->Price : "");
    TintAll();
}

void ChristmasBoard::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) {
        OnBackClick();
        return;
    }
    if (ActivityModule* activity = Activity(); activity && txtTimeLeft)
        txtTimeLeft->SetText(activity->christmasTimeLeft);
}

void ChristmasBoard::OnRewardClick(int k) {
    ActivityModule* activity = Activity();
    if (!activity) return;
    if (activity->Exchange(k) != ExchangeResult::Done) return;
    if (activity->CoinsPaid(k) > 0) FlyCoins(counters[k - 1].picture.Get());
    OnReFresh();
}

void ChristmasBoard::FlyCoins(const Transform* from) {
    // The board aims at its own bar: the shared CoinDiamond::Ins may be a dialog's bar, or none.
    if (coinBar) coinBar->GetCurrencyEffFrom(from, CurrencyType::Coin);
}

void ChristmasBoard::OnTipsClick() {
    ChristmasTipsDialog::Show();
}

void ChristmasBoard::OnBuyClick() {
    PurchaseModule* purchases = Client::Ins ? Client::Ins->Purchase : nullptr;
    if (!purchases) return;
    Ref<ChristmasBoard> self(this);
    // A package bought before pays coins this time (ActivityModule::OnPackageBought grants them);
    // the board flies them in from the package and redraws.
    const bool paysCoins = Client::Ins && Client::Ins->Game && Client::Ins->Game->IsChristmasRewardShow();
    purchases->Buy(PACKAGE_ID, [self, paysCoins](const PurchaseModule::Goods& goods) {
        ChristmasBoard* board = self.Get();
        if (!board) return;
        if (paysCoins && !goods.empty() && board->packagePicture)
            board->FlyCoins(board->packagePicture->transform());
        board->OnReFresh();
    });
}

void ChristmasBoard::OnBackClick() {
    ProgressScreens::ReturnToMainMenu();
}
