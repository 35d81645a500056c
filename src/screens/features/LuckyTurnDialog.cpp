#include "screens/features/LuckyTurnDialog.h"

#include "core/Client.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "features/ActivityModule.h"
#include "platform/StatEvent.h"
#include "progress/GameModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/ChristmasBoard.h"
#include "screens/features/FeatureScreens.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/ProgressScreens.h"
#include "time/DateTime.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <cstdio>

using namespace ScreenKit;

using ScreenModules::Turn;

void LuckyTurnDialog::Show(const std::string& scenes, bool isFirst) {
    FeatureScreens::ShowLuckyTurn(scenes, isFirst);
}

void LuckyTurnDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Info", txtInfo)
        .Bind("Panel/BtnUpgrade/Times", txtTimes)
        .Bind("Panel/BtnTurn", btnTurn)
        .Bind("Panel/BtnTurn/AdsMark", goAdsMark)
        .Bind("Panel/BtnUpgrade", btnUpgrade)
        .Bind("Panel/BtnClose", btnClose);
    wheel.Bind(b, "Panel");
    ScreenKit::Wire(btnTurn, this, &LuckyTurnDialog::BtnTurn);
    ScreenKit::Wire(btnUpgrade, this, &LuckyTurnDialog::BtnUpgrade);
    ScreenKit::Wire(btnClose, this, &LuckyTurnDialog::BtnClose);
}

void LuckyTurnDialog::Awake() {
    UseShowArgs(&LuckyTurnDialog::OnUIShowArgs);
    Ref<LuckyTurnDialog> self(this);
    onRefresh = EventListener([self](ClientEvent&, const EventArgs&) {
        if (self) self->Refresh();
    });
    LuckyTurnModule::EventOnRefresh.Register(onRefresh);
}

void LuckyTurnDialog::OnDestroy() {
    LuckyTurnModule::EventOnRefresh.Remove(onRefresh);
    LuckyWheelView::PayIfCut(wheel);
}

void LuckyTurnDialog::OnUIShowArgs(std::string showScenes, bool first) {
    scenes = std::move(showScenes);
    isFirst = first;
    wheel.Fill(LuckyTurnModule::arrTurnData);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    Refresh();
}

void LuckyTurnDialog::Refresh() {
    LuckyTurnModule* turn = Turn();
    if (!turn) return;
    if (txtInfo)
        txtInfo->SetText(StringFormat(
            LocalizedUtil::T("UI_LUCKYTURNDIALOG_REFRESHINFO"),
            {LuckyTurnModule::MAX_TURNTIMES - turn->TodayTurnTimes, LuckyTurnModule::MAX_TURNTIMES}));
    char times[16];
    std::snprintf(times, sizeof times, "x%.1f", static_cast<double>(turn->UpgradeTimes));
    if (txtTimes) txtTimes->SetText(times);
    SetActive(goAdsMark, !turn->isFirstTurnToday());
    if (btnUpgrade) btnUpgrade->gameObject()->SetActive(turn->HasDailySpinLeft());
}

void LuckyTurnDialog::BtnTurn() {
    LuckyTurnModule* turn = Turn();
    if (!turn || wheel.IsSpinning() || turn->IsSpinning()) return;
    if (!turn->HasDailySpinLeft()) {
        CommonTip::Show(LocalizedUtil::T("UI_LUCKYTURNDIALOG_BTNADS"));
    } else if (turn->isFirstTurnToday()) {
        Spin();
    } else {
        StatEvent::AdRewardAnyClick.Trigger({"scenes", "LuckTurn", "local", scenes});
        StatEvent::AdRewardLuckyTurnClick.Trigger({"local", scenes});
        Ref<LuckyTurnDialog> self(this);
        const std::string local = scenes;
        Utility::Ads_ShowVideo([self, local] {
            StatEvent::AdRewardAnyFinish.Trigger({"scenes", "addDiamond", "local", local});
            StatEvent::AdRewardLuckyTurnFinish.Trigger({"local", local});
            if (self) self->Spin();
        });
    }
    Refresh();
}

void LuckyTurnDialog::Spin() {
    LuckyTurnModule* turn = Turn();
    if (!turn || wheel.IsSpinning()) return;
    std::optional<int> sector = turn->StartDailySpin();
    if (!sector) return;
    wheel.Spin(*sector, [] {
        LuckyTurnModule* model = Turn();
        std::optional<LuckyTurnItemData> prize = model ? model->FinishSpin() : std::nullopt;
        if (prize && prize->CurrencyType == CurrencyType::Coin && CoinDiamond::Ins &&
            ProgressScreens::IsOpen(ProgressScreens::MAIN_BOARD) &&
            !ProgressScreens::IsOpen("UI/Menu/GameBoard"))
            CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, CurrencyType::Coin);
    });
    Refresh();
}

void LuckyTurnDialog::BtnUpgrade() {
    if (wheel.IsSpinning()) return;
    FeatureScreens::ShowLuckyTurnUpgrade();
}

void LuckyTurnDialog::BtnClose() {
    if (wheel.IsSpinning()) return;
    FeatureScreens::CloseTop(gameObject());
    // The first closing on a day of the December activity leads to its board.
    GameModule* game = ScreenModules::Game();
    if (game && ActivityModule::IsInWindow(DateTime::Now()) && game->TakeFirstInChristmasDay())
        ChristmasBoard::Show();
}

void LuckyTurnDialog::Update() {
    wheel.Tick(Time::unscaledDeltaTime());
    if (!Application::hasBackKey() || !Input::GetKeyUp(KeyCode::Escape) ||
        MenuBackBtn::BackKeyUsedThisFrame())
        return;
    if (!wheel.IsSpinning() && Navigator::Active() && Navigator::Active()->IsInTopGroup(gameObject()))
        BtnClose();
}
