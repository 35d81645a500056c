#include "screens/platform/FeedBackDialog.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "platform/LoginModule.h"
#include "platform/StatEvent.h"
#include "screens/common/Navigator.h"
#include "screens/menu/MainBoard.h"
#include "screens/platform/FacebookCloudDialog.h"
#include "screens/platform/FacebookDeleteCloudDataDialog.h"
#include "screens/platform/FacebookLogoutDialog.h"
#include "screens/platform/FacebookSignDialog.h"
#include "screens/platform/TalPassUI.h"
#include "screens/platform/WaitTip.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

#include <string>

namespace {
constexpr const char* BACKDROP = "UI/Menu/AlphaBlock";
} // namespace

void FeedBackDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("FeedBackDialog.Show: no screen stack");
        return;
    }
    Navigator::Active()->OverlayWith({BACKDROP, PATH});
}

void FeedBackDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content).Bind("Panel/BtnSubmit", btnSubmit).Bind("Panel/BtnExit", btnExit);
    Ref<FeedBackDialog> self(this);
    clickRootList.clear();
    for (int k = 1; k <= REASON_COUNT; ++k) {
        const std::string reason = "Panel/Reasons/Reason" + std::to_string(k);
        Ref<GameObject> highlight;
        b.Bind(reason, btnReasons[k - 1]).Bind(reason + "/On", highlight);
        if (highlight) clickRootList.push_back(highlight);
        if (btnReasons[k - 1])
            btnReasons[k - 1]->onClick.AddListener([self, k] {
                if (self) self->OnReasonClick(k);
            });
    }
    if (btnSubmit)
        btnSubmit->onClick.AddListener([self] {
            if (self) self->BtnSubmit();
        });
    if (btnExit)
        btnExit->onClick.AddListener([self] {
            if (self) self->BtnExit();
        });
}

void FeedBackDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<FeedBackDialog>::OnUIShow(args);
    ticked.fill(false);
    ShowHighlights();
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

void FeedBackDialog::ShowHighlights() {
    if (clickRootList.size() != static_cast<size_t>(REASON_COUNT)) return;
    for (int i = 0; i < REASON_COUNT; ++i)
        if (clickRootList[i]) clickRootList[i]->SetActive(ticked[i]);
}

void FeedBackDialog::OnReasonClick(int k) {
    if (k < 1 || k > REASON_COUNT) return;
    ticked[k - 1] = !ticked[k - 1];
    ShowHighlights();
}

void FeedBackDialog::BtnSubmit() {
    bool any = false;
    for (bool t : ticked)
        any = any || t;
    if (!any) return;
    for (int k = 1; k <= REASON_COUNT; ++k)
        if (ticked[k - 1]) StatEvent::RateGameFeedback.Trigger({"feedback", k});
    BtnExit();
}

void FeedBackDialog::BtnExit() {
    if (Navigator::Active() && Navigator::Active()->IsInTopGroup(gameObject())) Navigator::Active()->GoBack();
}

void PlatformScreens::Register() {
    ComponentRegistry::Register<FeedBackDialog>("FeedBackDialog");
    ComponentRegistry::Register<FacebookSignDialog>("FacebookSignDialog");
    ComponentRegistry::Register<FacebookCloudDialog>("FacebookCloudDialog");
    ComponentRegistry::Register<FacebookDeleteCloudDataDialog>("FacebookDeleteCloudDataDialog");
    ComponentRegistry::Register<FacebookLogoutDialog>("FacebookLogoutDialog");
    ComponentRegistry::Register<TalPassUI>("TalPassUI");
    ComponentRegistry::Register<WaitTip>("WaitTip");
    LoginModule::ShowAccountScreen = [](const std::string& appID, int type) {
        TalPassUI::Show(appID, nullptr, static_cast<TalPassUIType>(type), nullptr);
    };
    MainBoard::Features.cloud = [] { FacebookCloudDialog::Show(); };
    MainBoard::Features.cloudSignIn = [] { FacebookSignDialog::Show(); };
    MainBoard::Features.cloudSignOut = [] { FacebookLogoutDialog::Show(); };
    Navigator::Register(ScreenId::Feedback, [](const UIArgs&) { FeedBackDialog::Show(); });
}
