#include "screens/play/CellAddDialog.h"

#include "screens/common/Modules.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "play/LevelModule.h"
#include "play/PlayStatsModule.h"
#include "screens/common/DailyEntry.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/play/GameBoard.h"
#include "screens/play/PlayDialogs.h"
#include "screens/play/PlayStatsDialog.h"
#include "time/DateTime.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"
#include "ui/UIButtonFeedback.h"

#include <string>

using ScreenModules::Level;

namespace {
// With three marks and a count of 2, indices 0 and 1 are shown and 2 is hidden. A count of 0 hides
// them all, and one above the list's size shows them all.
void ShowFirst(const std::vector<Ref<GameObject>>& marks, int count) {
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) marks[i]->SetActive(static_cast<int>(i) < count);
}

void SetAll(const std::vector<Ref<GameObject>>& objects, bool active) {
    for (const auto& o : objects)
        if (o) o->SetActive(active);
}
} // namespace

void CellAddDialog::Show(bool isShow, PlayType playType, bool isReStart) {
    if (!Navigator::Active()) {
        Debug::LogError("CellAddDialog: no menu stack to open on");
        return;
    }
    Navigator::Active()->OverlayWith({PlayDialogs::BACKDROP, PATH}, {isShow, playType, isReStart});
}

void CellAddDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/Ribbon/Title", title)
        .Bind("Panel/Stats", txtStats)
        .Bind("Panel/BtnPlay", btnPlay)
        .Bind("Panel/BtnClose", btnClose)
        .BindChildren("Panel/Marks/Stars", Stars)
        .BindChildren("Panel/Marks/Bells", Bells)
        .BindChildren("Panel/Marks/StarBGs", StarBGs)
        .BindChildren("Panel/Marks/BellBGs", BellBGs)
        .Bind("NativeAds", rectNativeAds);
}

void CellAddDialog::Awake() {
    UIButtonFeedback::AddDefaultsToAll(gameObject());
    PlayDialogs::Wire(btnPlay, this, &CellAddDialog::OnPlayClick);
    PlayDialogs::Wire(btnClose, this, &CellAddDialog::OnCloseClick);
}

void CellAddDialog::OnUIShowArgs(bool show, PlayType type, bool restart) {
    isShow = show;
    isRestart = restart;
    playType = type;
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));

    const bool daily = playType == PlayType::DailyChallenge;
    if (daily) {
        SetAll(BellBGs, false);
        SetAll(StarBGs, false);
        if (Client::Ins && Client::Ins->Config && Client::Ins->Config->SupportIAP)
            SetAll(isChristmasDay ? BellBGs : StarBGs, true);
    }
    if (btnPlay) {
        btnPlay->gameObject()->SetActive(true);
        btnPlay->transform()->SetLocalScale({1, 1, 1});
    }
    const bool bells = daily && isChristmasDay;
    ShowFirst(bells ? Bells : Stars, BestStars());
    SetAll(bells ? Stars : Bells, false);
    if (rectNativeAds) rectNativeAds->gameObject()->SetActive(PlayDialogs::NativeAdsAllowed());

    LevelModule* level = Level();
    if (txtStats) {
        txtStats->gameObject()->SetActive(!daily);
        const PlayStatsModule* stats = Client::Ins ? Client::Ins->PlayStats : nullptr;
        if (!daily)
            txtStats->SetText(
                PlayStatsDialog::PreLevelLine(stats && level ? stats->Find(level->CurrentLevel) : nullptr));
    }
    if (!title) return;
    if (daily) {
        title->SetText(DailyEntry::DayTitle(ScreenModules::ChallengeDate()));
    } else {
        title->SetText(StringFormat(LocalizedUtil::T("UI_CELLADDDIALOG_CONTENT_BG_TITLE"),
                                    {level ? level->CurrentLevel : 1}));
    }
}

int CellAddDialog::BestStars() const {
    LevelModule* level = Level();
    switch (playType) {
    case PlayType::Normal: {
        const LevelInfo* info = level ? level->GetLevelInfo(level->CurrentLevel) : nullptr;
        return info && info->StarsCount > 0 ? info->StarsCount : 0;
    }
    case PlayType::DailyChallenge: {
        const DailyChallengeModule* daily = ScreenModules::Daily();
        const DateCell* cell = daily ? daily->Cell(daily->selectdDate) : nullptr;
        return cell ? cell->Stars : 0;
    }
    }
    Debug::LogError("Can not find the playType " + std::to_string(static_cast<int>(playType)));
    return 0;
}

void CellAddDialog::OnEnable() {
    if (LevelModule* level = Level()) level->Play().HoldTimer(this);
}

void CellAddDialog::OnDisable() {
    if (LevelModule* level = Level()) level->Play().ReleaseTimer(this);
}

void CellAddDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) {
        OnCloseClick();
        return;
    }
}

void CellAddDialog::OnUIPause(bool cover) {
    SingleUiBehaviour::OnUIPause(cover);
    if (rectNativeAds) rectNativeAds->gameObject()->SetActive(false);
}

void CellAddDialog::OnUIResume(bool fromCover) {
    SingleUiBehaviour::OnUIResume(fromCover);
    // Asked again on return instead of restoring the old state, since the answer may have changed
    // while the dialog was covered.
    if (rectNativeAds) rectNativeAds->gameObject()->SetActive(PlayDialogs::NativeAdsAllowed());
}

void CellAddDialog::OnPlayClick() {
    // Nothing starts unless this call really closed the dialog, so a repeated tap cannot start the
    // level twice.
    if (!PlayDialogs::Close(this)) return;
    LevelModule* level = Level();
    // A restart takes priority over isShow. Otherwise isShow opens the play screen, and without it
    // the screen already open loads its data anew.
    if (isRestart) {
        if (level) level->RePlayLevel(playType);
        return;
    }
    if (isShow)
        GameBoard::Show(playType);
    else if (GameBoard::Ins)
        GameBoard::Ins->InitData();
    else
        Debug::LogError("CellAddDialog: the play screen to start the level on is not open");
}

void CellAddDialog::OnCloseClick() {
    if (!PlayDialogs::IsOpen(this)) return;
    if (LevelModule* level = Level()) level->ResetLevel("MainBoard", false);
    PlayDialogs::LeaveToMainMenu(this);
    if (playType == PlayType::DailyChallenge) DailyEntry::ReopenCalendar();
}
