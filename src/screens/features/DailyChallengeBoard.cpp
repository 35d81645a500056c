#include "screens/features/DailyChallengeBoard.h"

#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/DailyGameCell.h"
#include "screens/features/DailyTipDialog.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/ProgressScreens.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/template/Template.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "features/DailyChallengeModule.h"
#include "ui/CommonTip.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <algorithm>
#include <string>

using ScreenKit::SetActive;
using ScreenModules::Daily;

namespace {

const char* RewardPropIcon(int id) {
    switch (id) {
    case 2:
        return "Icon_Prop_Revoke";
    case 3:
        return "Icon_Prop_Magic";
    case 4:
        return "Icon_Prop_Shuffling";
    default:
        return nullptr;
    }
}

template <class F> void WireBoard(const Ref<Button>& button, Ref<DailyChallengeBoard> self, F action) {
    if (!button) return;
    button->onClick.AddListener([self, action] {
        if (DailyChallengeBoard* board = self.Get()) action(*board);
    });
}

} // namespace

DailyChallengeBoard::DailyChallengeBoard() {
    UseShowArgs(&DailyChallengeBoard::OnUIShowArgs);
}

void DailyChallengeBoard::Show(bool isChristmas) {
    if (!Navigator::Active()) {
        Debug::LogError("DailyChallengeBoard.Show: no screen stack");
        return;
    }
    Navigator::Active()->CoverWith({PATH}, {isChristmas});
}

void DailyChallengeBoard::Bind(TemplateBinder& b) {
    b.Bind("Panel/Scroll", scroll)
        .Bind("Panel/Scroll/Viewport/Content", content)
        .Bind("Panel/Header/BtnLeft", btnLeft)
        .Bind("Panel/Header/BtnLeft", imgLeft)
        .Bind("Panel/Header/BtnRight", btnRight)
        .Bind("Panel/Header/BtnRight", imgRight)
        .Bind("Panel/Header/Month", txtMonth)
        .Bind("Panel/Days", txtDays)
        .Bind("Panel/BtnPlay", btnPlay)
        .Bind("Panel/BtnPlay/Label", txtPlay)
        .Bind("Panel/BtnPlay/Video", goVideo)
        .Bind("Top/BtnBack", btnBack)
        .Bind("Top/BtnTips", btnTips)
        .Bind("Tree", goTree)
        .Bind("Rewards/Bar", progressBar)
        .Bind("Rewards/Bar/Fill", progressFill)
        .Bind("CoinDiamond", coinBar);
    for (int k = 1; k <= 3; ++k) {
        const std::string node = "Rewards/Reward" + std::to_string(k);
        RewardView& view = rewards[k - 1];
        b.Bind(node, view.rect)
            .Bind(node + "/Picture", view.picture)
            .Bind(node + "/Amount", view.amount)
            .Bind(node + "/BtnClaim", view.claim)
            .Bind(node + "/Claimed", view.claimed);
        if (k == 2) b.Bind(node + "/Picture", view.propIcon);
    }
    Ref<DailyChallengeBoard> self(this);
    WireBoard(btnLeft, self, [](DailyChallengeBoard& d) { d.OnLeftClick(); });
    WireBoard(btnRight, self, [](DailyChallengeBoard& d) { d.OnRightClick(); });
    WireBoard(btnPlay, self, [](DailyChallengeBoard& d) { d.OnPlayClick(); });
    WireBoard(btnBack, self, [](DailyChallengeBoard& d) { d.OnBackClick(); });
    WireBoard(btnTips, self, [](DailyChallengeBoard& d) { d.OnTipsClick(); });
    for (int k = 1; k <= 3; ++k)
        WireBoard(rewards[k - 1].claim, self, [k](DailyChallengeBoard& d) { d.OnRewardClick(k); });
    if (scroll) {
        scroll->onPageChanged.AddListener([self](int page) {
            if (self) self->OnPageChanged(page);
        });
        scroll->onSnapEnded.AddListener([self](int page) {
            if (self) self->OnSnapEnded(page);
        });
    }
    freshPlay = EventListener([self](ClientEvent&, const EventArgs&) {
        if (self) self->FreshBtnPlay();
    });
}

void DailyChallengeBoard::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<DailyChallengeBoard>::OnUIShow(args);
}

void DailyChallengeBoard::OnUIShowArgs(bool isChristmas) {
    DailyChallengeModule* daily = Daily();
    if (!daily) return;
    if (!listening) {
        DailyChallengeModule::EventOnFreshBtnPlay.Register(freshPlay);
        listening = true;
    }
    daily->OpenCalendar(isChristmas);
    backCount = daily->maxIndex - daily->nowIndex;
    BuildPages();
    if (scroll) scroll->ScrollToPage(daily->nowIndex, 0);
    if (txtDays)
        txtDays->SetText(StringFormat(LocalizedUtil::T("UI_DAILYCHALLENGE_CONTENT_DAYEND_TEXT"),
                                      {daily->DaysInTodayMonth()}));
    SetActive(goTree, false);
    FreshBoard();
}

void DailyChallengeBoard::OnDisable() {
    if (listening) {
        DailyChallengeModule::EventOnFreshBtnPlay.Remove(freshPlay);
        listening = false;
    }
    if (DailyChallengeModule* daily = Daily()) daily->CloseCalendar();
}

void DailyChallengeBoard::BuildPages() {
    DailyChallengeModule* daily = Daily();
    if (!daily || !content) return;
    auto pageTemplate = Template::Load(DailyContainerItem::PATH);
    if (!pageTemplate) return;
    const int count = daily->maxIndex + 1;
    while (static_cast<int>(pages.size()) < count) {
        GameObject* go = pageTemplate->Instantiate(content.Get());
        if (!go) return;
        go->name = "Month" + std::to_string(pages.size());
        pages.emplace_back(go->GetComponent<DailyContainerItem>());
    }
    Ref<DailyChallengeBoard> self(this);
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        DailyContainerItem* page = pages[i].Get();
        if (!page) continue;
        page->gameObject()->SetActive(i < count);
        if (i < count)
            page->Show(daily->MonthAt(i), [self](const DateTime& day) {
                if (self) self->OnCellTap(day);
            });
    }
}

void DailyChallengeBoard::RedrawCurrentPage() {
    DailyChallengeModule* daily = Daily();
    if (!daily || daily->nowIndex < 0 || daily->nowIndex >= static_cast<int>(pages.size())) return;
    if (DailyContainerItem* page = pages[daily->nowIndex].Get()) page->Refresh();
}

void DailyChallengeBoard::FreshBoard() {
    DailyChallengeModule* daily = Daily();
    if (!daily) return;
    const bool atNewest = daily->currentMonth == daily->maxMonth;
    const bool atOldest = daily->currentMonth == daily->startMonth;
    if (imgRight)
        imgRight->SetSprite(
            Resources::LoadSprite("UI/Atlas/Common", atNewest ? "Arrow_Right_Off" : "Arrow_Right"));
    if (imgLeft)
        imgLeft->SetSprite(
            Resources::LoadSprite("UI/Atlas/Common", atOldest ? "Arrow_Left_Off" : "Arrow_Left"));

    // The month's progress is reset first when today's month is a new one, so the claims below
    // show the new month's state.
    daily->RefreshMonthState();
    for (int k = 1; k <= 3; ++k) {
        RewardView& view = rewards[k - 1];
        const bool reached = daily->IsRewardReached(k);
        const bool canClaim = daily->CanClaimReward(k);
        if (view.claim) SetActive(Ref<GameObject>(view.claim->gameObject()), canClaim);
        SetActive(view.claimed, reached && !canClaim);
        if (view.picture)
            Tween::Fade(view.picture.Get(), reached ? 1.0f : 0.5f, FADE_SECONDS)->SetUpdate(true);
    }
    if (txtMonth)
        txtMonth->SetText(LocalizedUtil::T("UI_DAILYCHALLENGECALENDAR_SHOWGETCROWNANIM_" +
                                           std::to_string(daily->currentMonth.Month())));
    if (const MonthRewardInfo* row = daily->TodayMonthReward()) {
        if (rewards[0].amount && !row->Rewad1.empty())
            rewards[0].amount->SetText(StringFormat("X{0}", {row->Rewad1[0].RewardAmount}));
        if (!row->Rewad2.empty()) {
            if (rewards[1].amount) rewards[1].amount->SetText(std::to_string(row->Rewad2[0].RewardAmount));
            if (const char* icon = RewardPropIcon(row->Rewad2[0].RewardID); icon && rewards[1].propIcon)
                rewards[1].propIcon->SetSprite(Resources::LoadSprite(ScreenKit::ICON_ATLAS, icon));
        }
        if (rewards[2].amount) rewards[2].amount->SetText(std::to_string(daily->DaysInTodayMonth()));
    }
    const int n = daily->DaysInTodayMonth();
    PlaceRewards(n);
    if (progressFill)
        progressFill->SetFillAmount(daily->totalPerMonth >= n ? 1.0f
                                                              : static_cast<float>(daily->totalPerMonth) / n);
    FreshBtnPlay();
}

void DailyChallengeBoard::PlaceRewards(int daysInMonth) {
    DailyChallengeModule* daily = Daily();
    if (!daily || !progressBar || daysInMonth <= 0) return;
    const float width = progressBar->rect().width;
    const float left = progressBar->anchoredPosition().x - width / 2;
    for (int k = 1; k <= 3; ++k) {
        RectTransform* rect = rewards[k - 1].rect.Get();
        if (!rect) continue;
        const float share = std::min(1.0f, static_cast<float>(daily->RewardThreshold(k)) / daysInMonth);
        rect->SetAnchoredPosition({left + width * share, rect->anchoredPosition().y});
    }
}

void DailyChallengeBoard::FreshBtnPlay() {
    DailyChallengeModule* daily = Daily();
    if (!daily) return;
    const bool passed = daily->Cell(daily->selectdDate) != nullptr;
    if (txtPlay)
        txtPlay->SetText(
            LocalizedUtil::T(passed ? "UI_DAILYCHALLENGE_CONTENT_REPLAY" : "UI_DAILYCHALLENGE_CONTENT_PLAY"));
    SetActive(goVideo, !passed && !daily->IsToday(daily->selectdDate));
}

void DailyChallengeBoard::OnLeftClick() {
    DailyChallengeModule* daily = Daily();
    if (!daily || daily->currentMonth <= daily->startMonth ||
        backCount > DailyChallengeModule::MONTH_DIFF_VALUE)
        return;
    backCount = std::min(backCount + 1, DailyChallengeModule::MONTH_DIFF_VALUE + 1);
    daily->ShowMonth(daily->nowIndex - 1);
    RedrawCurrentPage();
    FreshBoard();
    if (scroll) scroll->ScrollToPage(daily->nowIndex, PAGE_SECONDS);
}

void DailyChallengeBoard::OnRightClick() {
    DailyChallengeModule* daily = Daily();
    if (!daily || daily->currentMonth >= daily->maxMonth) return;
    backCount = std::max(backCount - 1, 0);
    daily->ShowMonth(daily->nowIndex + 1);
    RedrawCurrentPage();
    FreshBoard();
    if (scroll) scroll->ScrollToPage(daily->nowIndex, PAGE_SECONDS);
}

void DailyChallengeBoard::OnPageChanged(int page) {
    DailyChallengeModule* daily = Daily();
    if (!daily || page == daily->nowIndex) return;
    if (page < daily->nowIndex)
        backCount = std::min(backCount + 1, DailyChallengeModule::MONTH_DIFF_VALUE + 1);
    else
        backCount = std::max(backCount - 1, 0);
    daily->ShowMonth(page);
    FreshBoard();
    RedrawCurrentPage();
}

void DailyChallengeBoard::OnSnapEnded(int page) {
    DailyChallengeModule* daily = Daily();
    if (!daily || page == daily->nowIndex) return;
    daily->ShowMonth(page);
    backCount = daily->maxIndex - daily->nowIndex;
    RedrawCurrentPage();
    FreshBoard();
}

void DailyChallengeBoard::OnCellTap(const DateTime& day) {
    ScreenKit::PlaySfx(&AudioManager::BtnClick);
    DailyChallengeModule* daily = Daily();
    if (!daily) return;
    if (!daily->SelectDay(day)) {
        CommonTip::Show(LocalizedUtil::T("UI_CHRISTMASBOARD_FUTUREDAY_INFO"));
        return;
    }
    RedrawCurrentPage();
    FreshBtnPlay();
}

void DailyChallengeBoard::OnPlayClick() {
    DailyChallengeModule* daily = Daily();
    if (!daily) return;
    Ref<DailyChallengeBoard> self(this);
    daily->PlaySelected([self] {
        // The board gives way to the pre-level dialog over the main menu.
        if (self && Ins.Get() == self.Get()) ProgressScreens::ReturnToMainMenu();
        Navigator::Open(ScreenId::PreLevel, {true, PlayType::DailyChallenge, false});
    });
}

void DailyChallengeBoard::OnRewardClick(int k) {
    DailyChallengeModule* daily = Daily();
    if (!daily) return;
    const std::optional<MonthRewardGrant> grant = daily->ClaimMonthReward(k);
    if (!grant) return;
    // The coins set off from the reward's picture (the fly-in's curve first dips by an eighth of its
    // way, which from the claim button at the screen's foot would leave the screen).
    if (grant->coins > 0 && coinBar && rewards[k - 1].picture)
        coinBar->GetCurrencyEffFrom(rewards[k - 1].picture->transform(), CurrencyType::Coin);
    FreshBoard();
}

void DailyChallengeBoard::OnTipsClick() {
    DailyTipDialog::Show();
}

void DailyChallengeBoard::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) OnBackClick();
}

void DailyChallengeBoard::OnBackClick() {
    ProgressScreens::ReturnToMainMenu();
}
