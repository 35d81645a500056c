#include "screens/features/ChristmasItem.h"

#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/ChristmasBoard.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"

#include <string>

using ScreenKit::SetActive;
using ScreenModules::Activity;

namespace {

void FadeCellPart(const Ref<Image>& image, float alpha) {
    if (image) Tween::Fade(image.Get(), alpha, ChristmasItem::FADE_SECONDS)->SetUpdate(true);
}

void FadeCellPart(const Ref<Text>& text, float alpha) {
    if (text) Tween::Fade(text.Get(), alpha, ChristmasItem::FADE_SECONDS)->SetUpdate(true);
}

} // namespace

void ChristmasItem::Bind(TemplateBinder& b) {
    b.Bind("", btnGet)
        .Bind("Picture", picture)
        .Bind("Amount", txtAmount)
        .Bind("Label", txtLabel)
        .Bind("Ticket", goTicket)
        .Bind("Video", goVideo)
        .Bind("RedDot", goRedDot)
        .Bind("BtnChallenge", btnChallenge)
        .Bind("BtnChallenge", challengePicture)
        .Bind("BtnChallenge/Label", txtChallenge);
    Ref<ChristmasItem> self(this);
    if (btnGet)
        btnGet->onClick.AddListener([self] {
            if (self) self->OnGetRewardClick();
        });
    if (btnChallenge)
        btnChallenge->onClick.AddListener([self] {
            if (self) self->OnStartChallengeClick();
        });
}

void ChristmasItem::OnEnable() {
    ActivityModule* activity = Activity();
    if (activity && dayNum >= 0 && dayNum < static_cast<int>(activity->rewardDatas.size()) && txtAmount) {
        const ChristmasRewardData& row = activity->rewardDatas[dayNum];
        txtAmount->SetText(std::to_string(isUp ? row.signRewardAmount : row.challengeRewardAmount));
    }
    SetActive(goTicket, false);
    OnUIFresh();
}

void ChristmasItem::OnUIFresh() {
    ActivityModule* activity = Activity();
    if (!activity || dayNum < 0 || dayNum >= static_cast<int>(activity->dayRewards.size())) return;
    const DayView view = activity->RefreshDay(dayNum);
    const DayReward& r = activity->dayRewards[dayNum];
    if (isUp) {
        if (btnChallenge) SetActive(Ref<GameObject>(btnChallenge->gameObject()), false);
        SetActive(goVideo, view.upNeedsVideo);
        if (btnGet) btnGet->SetInteractable(!r.isUpGet);
        SetActive(goTicket, r.isUpGet);
    } else {
        SetActive(goVideo, false);
        SetActive(goTicket, r.isDownGet);
    }
    ActivityModule::EventOnDownBtnFresh.Trigger();
}

void ChristmasItem::Tint() {
    ActivityModule* activity = Activity();
    if (!activity || dayNum < 0 || dayNum >= static_cast<int>(activity->dayRewards.size())) return;
    const DayView view = activity->RefreshDay(dayNum);
    const DayReward& r = activity->dayRewards[dayNum];
    if (isUp) {
        SetActive(goRedDot, r.isUpCanGet);
        const float alpha = r.isUpGet || (r.isUpCanGet && !view.isPast) ? 1.0f : 0.5f;
        FadeCellPart(picture, alpha);
        FadeCellPart(txtAmount, alpha);
        return;
    }
    SetActive(goRedDot, r.isDownCanGet);
    const float alpha = (r.isDownGet || r.isDownCanGet) && !view.isFuture ? 1.0f : 0.5f;
    FadeCellPart(picture, alpha);
    FadeCellPart(txtAmount, alpha);
    FadeCellPart(txtLabel, view.isFuture ? 0.5f : 1.0f);
    if (btnChallenge) {
        SetActive(Ref<GameObject>(btnChallenge->gameObject()), !r.isDownGet);
        btnChallenge->SetInteractable(view.challengeEnabled);
        FadeCellPart(challengePicture, view.challengeEnabled ? 1.0f : 0.5f);
        FadeCellPart(txtChallenge, view.challengeEnabled ? 1.0f : 0.5f);
    }
}

void ChristmasItem::OnGetRewardClick() {
    ActivityModule* activity = Activity();
    if (!activity) return;
    Ref<ChristmasItem> self(this);
    if (isUp)
        activity->CollectSign(dayNum, [self] {
            if (self) self->OnUIFresh();
        });
    else
        activity->CollectChallenge(dayNum);
    OnUIFresh();
}

void ChristmasItem::OnStartChallengeClick() {
    ActivityModule* activity = Activity();
    DailyChallengeModule* daily = Client::Ins ? Client::Ins->DailyChallenge : nullptr;
    if (!activity || !daily) return;
    const DayView view = activity->RefreshDay(dayNum);
    if (!view.challengeEnabled) return;
    ChristmasBoard::OpenChallenge(view.date);
}
