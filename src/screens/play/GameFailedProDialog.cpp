#include "screens/play/GameFailedProDialog.h"

#include "screens/common/DailyEntry.h"
#include "screens/common/Modules.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "platform/StatEvent.h"
#include "play/BlockItemCommand.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/play/BlockItem.h"
#include "screens/play/CellAddDialog.h"
#include "screens/play/GameBoard.h"
#include "screens/play/PlayDialogs.h"
#include "time/DateTime.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/Culture.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/UIButtonFeedback.h"

#include <string>

using ScreenModules::Level;

namespace {
// Price of a paid continue, 100 when there is no client or config. The label and the charge both
// read it here, so they agree as long as the config stays the same.
int ContinueCost() {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config->extra_chance_coin : 100;
}

void SetActive(const Ref<Button>& button, bool active) {
    if (button) button->gameObject()->SetActive(active);
}
} // namespace

void GameFailedProDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("GameFailedProDialog: no menu stack to open on");
        return;
    }
    Navigator::Active()->OverlayWith({PlayDialogs::BACKDROP, PATH});
}

void GameFailedProDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/Progress/Label", txtProgress)
        .Bind("Panel/Progress/Percent", txtProgressNum)
        .Bind("Panel/Progress/Bar", sliProgress)
        .Bind("Panel/Coins/Count", coinCount)
        .Bind("Panel/Coins/BtnAddCoin", btnAddCoin)
        .Bind("Panel/ExtraOnlyBtn", extraOnlyBtn)
        .Bind("Panel/ExtraOnlyBtn/AdsIcon", adsIcon)
        .Bind("Panel/ExtraBtnForCoin", extraBtnForCoin)
        .Bind("Panel/ExtraBtnForCoin/Cost", costMoney)
        .Bind("Panel/BtnRePlay", btnRePlay)
        .Bind("Panel/BtnClose", btnClose)
        .BindChildren("Panel/FreeNotes", freeNotes);
}

void GameFailedProDialog::Awake() {
    UIButtonFeedback::AddDefaultsToAll(gameObject());
    PlayDialogs::Wire(extraOnlyBtn, this, &GameFailedProDialog::BtnExtra);
    PlayDialogs::Wire(extraBtnForCoin, this, &GameFailedProDialog::BtnExtraForCoin);
    PlayDialogs::Wire(btnRePlay, this, &GameFailedProDialog::BtnRePlay);
    PlayDialogs::Wire(btnClose, this, &GameFailedProDialog::BtnClose);
    PlayDialogs::Wire(btnAddCoin, this, &GameFailedProDialog::OnAddCoinBtnClick);
    // Coins bought in the shop over this dialog show at once.
    onRefreshCoins = Subscription::To(GameModule::EventOnRefreshCoinDiamond,
                                      [this](ClientEvent&, const EventArgs&) { RefreshCoins(); });
}

void GameFailedProDialog::OnEnable() {
    Navigator::HoldTimeScale(this);
}

void GameFailedProDialog::OnDisable() {
    Navigator::ReleaseTimeScale(this);
}

void GameFailedProDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour::OnUIShow(args);
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));
    LevelModule* level = Level();
    if (level) {
        if (GameBoard::Ins && ScreenModules::PlayingType() == PlayType::DailyChallenge) {
            StatEvent::DailyChallengeFailed.Trigger(
                {"level", DateTime::Now().ToReportString(), "time", level->Play().LeftOverTime});
        } else {
            StatEvent::LevelFailed.Trigger(
                {"level", level->CurrentLevel, "time", level->Play().LeftOverTime});
        }
    }
    RefreshCoins();

    const double progress = level ? level->Play().LevelProgress() : 0.0;
    if (txtProgress) txtProgress->SetText(LocalizedUtil::T("UI_PROGRESS_FAILED"));
    if (txtProgressNum) txtProgressNum->SetText(Culture::Percent(progress));
    if (sliProgress) sliProgress->SetValue(static_cast<float>(progress));
    if (costMoney) costMoney->SetText(std::to_string(ContinueCost()));

    const bool free = level && level->Play().CanFreeContinue;
    const bool ads = Utility::IsAdsReady();
    SetActive(extraOnlyBtn, free || ads);
    SetActive(extraBtnForCoin, !free && !ads);
    for (const auto& note : freeNotes)
        if (note) note->SetActive(free);
    if (adsIcon) adsIcon->SetActive(!free);
}

void GameFailedProDialog::RefreshCoins() {
    if (coinCount && Client::Ins && Client::Ins->Player)
        coinCount->SetText(std::to_string(Client::Ins->Player->Coin()));
}

void GameFailedProDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) BtnClose();
}

void GameFailedProDialog::Revoke() {
    LevelModule* level = Level();
    if (!level) return;
    for (int i = 0; i < LevelModule::EXTRA_REVOKE_NUM; ++i) {
        std::shared_ptr<BlockItemCommand> command = level->Play().Prop_Revoke(false);
        if (!command) break;
        BlockItem::RevokeCommand(*command);
    }
}

bool GameFailedProDialog::TryFreeContinue() {
    LevelModule* level = Level();
    if (!level || !level->Play().CanFreeContinue) return false;
    Revoke();
    level->Play().UseFreeContinue();
    PlayDialogs::Close(this);
    return true;
}

void GameFailedProDialog::BtnExtra() {
    if (!PlayDialogs::IsOpen(this) || TryFreeContinue()) return;
    StatEvent::AdRewardAnyClick.Trigger({"scene", "WatchAds", "local", PAGE});
    StatEvent::AdRewardRevivalClick.Trigger({"local", PAGE});
    Ref<GameFailedProDialog> self(this);
    Utility::Ads_ShowVideo([self] {
        StatEvent::AdRewardAnyFinish.Trigger({"scene", "WatchAds", "local", PAGE});
        StatEvent::AdRewardRevivalFinish.Trigger({"local", PAGE});
        // The watched video gives the game its time back, whether or not the dialog goes on.
        if (self) Navigator::ReleaseTimeScale(self.Get());
        LevelModule* level = Level();
        if (!self || !PlayDialogs::IsOpen(self.Get()) || !level || !level->Play().isAllBlocksFlyEnd()) return;
        self->Revoke();
        PlayDialogs::Close(self.Get());
    });
}

void GameFailedProDialog::BtnExtraForCoin() {
    if (!PlayDialogs::IsOpen(this) || TryFreeContinue()) return;
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (!player) return;
    const int cost = ContinueCost();
    // A balance equal to the cost is enough: at 100, a player with 100 coins continues and one
    // with 99 gets the shop, with this dialog left open underneath.
    if (player->Coin() < cost) {
        PlayerModule::EventOnOpenCoinShop.Trigger({std::string(PAGE)});
        return;
    }
    // Payment comes before the undo, so a refused charge leaves the board and the dialog as they
    // were.
    if (!player->UseCoin(cost, "UseCoin_Revive")) return;
    Revoke();
    PlayDialogs::Close(this);
}

void GameFailedProDialog::BtnRePlay() {
    if (!PlayDialogs::Close(this)) return;
    CellAddDialog::Show(false, ScreenModules::PlayingType(), true);
}

void GameFailedProDialog::BtnClose() {
    if (!PlayDialogs::IsOpen(this)) return;
    const bool daily = ScreenModules::PlayingType() == PlayType::DailyChallenge;
    if (LevelModule* level = Level()) level->ResetLevel("MainBoard", true);
    PlayDialogs::LeaveToMainMenu(this);
    if (daily) DailyEntry::ReopenCalendar();
}

void GameFailedProDialog::OnAddCoinBtnClick() {
    PlayerModule::EventOnOpenCoinShop.Trigger({std::string(PAGE)});
}
