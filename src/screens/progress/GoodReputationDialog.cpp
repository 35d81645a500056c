#include "screens/progress/GoodReputationDialog.h"

#include "screens/common/Modules.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "progress/GameModule.h"
#include "screens/common/Navigator.h"
#include "screens/progress/ProgressScreens.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

#include <string>

using ScreenModules::Game;

namespace {

void SaveClient() {
    if (Client::Ins) Client::Ins->Save();
}

} // namespace

void GoodReputationDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("GoodReputationDialog.Show: no screen stack");
        return;
    }
    Navigator::Active()->OverlayWith({ProgressScreens::BACKDROP, PATH});
}

void GoodReputationDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content).Bind("Panel/BtnConfirm", btnConfirm).Bind("Panel/BtnClose", btnClose);
    // The listeners hold a checked reference, so a click that arrives after the dialog is gone
    // does nothing.
    Ref<GoodReputationDialog> self(this);
    for (int k = 1; k <= STAR_COUNT; ++k) {
        // Stars count from 1 and the arrays from 0: k = 1 binds "Panel/Stars/Star1" to
        // btnStars[0].
        const std::string star = "Panel/Stars/Star" + std::to_string(k);
        b.Bind(star, btnStars[k - 1]).Bind(star + "/On", starsOn[k - 1]);
        if (btnStars[k - 1])
            btnStars[k - 1]->onClick.AddListener([self, k] {
                if (self) self->OnStarClick(k);
            });
    }
    if (btnConfirm)
        btnConfirm->onClick.AddListener([self] {
            if (self) self->BtnConfirm();
        });
    if (btnClose)
        btnClose->onClick.AddListener([self] {
            if (self) self->BtnClose();
        });
}

void GoodReputationDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<GoodReputationDialog>::OnUIShow(args);
    selected = 0;
    isRated = false;
    if (GameModule* game = Game()) game->EnterReputation();
    LightStars();
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

void GoodReputationDialog::LightStars() {
    for (int i = 0; i < STAR_COUNT; ++i)
        if (starsOn[i]) starsOn[i]->SetActive(i < selected);
    // The zero-based loop above lights indices 0 to 2 for a choice of 3. Confirm stays off with
    // nothing chosen and again once rated.
    if (btnConfirm) btnConfirm->SetInteractable(selected > 0 && !isRated);
}

void GoodReputationDialog::OnStarClick(int k) {
    if (isRated || k < 1 || k > STAR_COUNT) return;
    selected = k;
    LightStars();
}

void GoodReputationDialog::BtnConfirm() {
    if (isRated || selected < 1) return;
    isRated = true;
    LightStars();
    if (GameModule* game = Game()) game->SetReputationRetry(false);
    SaveClient();
    const bool good = selected == STAR_COUNT;
    (good ? StatEvent::RateGameGood : StatEvent::RateGameBad).Trigger();
    Ref<GoodReputationDialog> self(this);
    Tween::Interval(CLOSE_DELAY)->SetUpdate(true)->SetTarget(gameObject())->OnComplete([self, good] {
        if (good) NativeModule::Review();
        if (self) ProgressScreens::CloseTop(self->gameObject());
        // A low rating goes on to the feedback form.
        if (!good) Navigator::Open(ScreenId::Feedback);
    });
}

void GoodReputationDialog::BtnClose() {
    if (isRated) return;
    if (GameModule* game = Game()) game->SetReputationRetry(true);
    SaveClient();
    ProgressScreens::CloseTop(gameObject());
}
