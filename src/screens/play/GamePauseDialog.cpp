#include "screens/play/GamePauseDialog.h"

#include "screens/common/DailyEntry.h"
#include "screens/common/Modules.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "features/WallPaperModule.h"
#include "platform/StatEvent.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/play/CellAddDialog.h"
#include "screens/play/GameBoard.h"
#include "screens/play/PlayDialogs.h"
#include "time/DateTime.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/AudioManager.h"
#include "ui/Culture.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"
#include "ui/UIButtonFeedback.h"

using ScreenModules::Game;
using ScreenModules::Level;

namespace {
// Shows one picture of an on/off pair and hides the other; either may be absent from the design.
void ShowOneOf(const Ref<GameObject>& on, const Ref<GameObject>& off, bool isOn) {
    if (on) on->SetActive(isOn);
    if (off) off->SetActive(!isOn);
}
} // namespace

void GamePauseDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("GamePauseDialog: no menu stack to open on");
        return;
    }
    Navigator::Active()->OverlayWith({PlayDialogs::BACKDROP, PATH});
}

void GamePauseDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/LevelText", LevelText)
        .Bind("Panel/BtnClose", btnClose)
        .Bind("Panel/Music", togMusic)
        .Bind("Panel/Music/On", goMusicOn)
        .Bind("Panel/Music/Off", goMusicOff)
        .Bind("Panel/Sound", togSound)
        .Bind("Panel/Sound/On", goSoundOn)
        .Bind("Panel/Sound/Off", goSoundOff)
        .Bind("Panel/Extras/Coins/BtnADs", btnADs)
        .Bind("Panel/Extras/Coins/ColdTime", ColdTime)
        .Bind("Panel/Extras/Wallpaper/BtnTrySkin", btnTrySkin)
        .Bind("Panel/Extras/Wallpaper/BtnTrySkin/Frame/Preview", trySkinIMG)
        .Bind("Panel/Extras/Wallpaper/AllUnlocked", allWallpaperUnlock)
        .Bind("Panel/BtnRePlay", btnRePlay)
        .Bind("Panel/BtnToMainBoard", btnToMainBoard)
        .Bind("Panel/BtnContinue", btnContinue)
        .Bind("NativeAds", rectNativeAds);
    if (Ref<Button> lucky; b.Bind("Panel/BtnLucky", lucky), lucky)
        lucky->onClick.AddListener([] {
            Navigator::Open(ScreenId::SpecialLuckyTurn, {std::string("GamePauseDialog"), false});
        });
}

void GamePauseDialog::Awake() {
    UIButtonFeedback::AddDefaultsToAll(gameObject());
    PlayDialogs::Wire(btnContinue, this, &GamePauseDialog::BtnContinue);
    // The close button shares the continue handler, as does the back key in Update, so the three
    // ways of resuming behave alike.
    PlayDialogs::Wire(btnClose, this, &GamePauseDialog::BtnContinue);
    PlayDialogs::Wire(btnRePlay, this, &GamePauseDialog::BtnRePlay);
    PlayDialogs::Wire(btnToMainBoard, this, &GamePauseDialog::BtnToMainBoard);
    PlayDialogs::Wire(btnADs, this, &GamePauseDialog::BtnADs);
    PlayDialogs::Wire(btnTrySkin, this, &GamePauseDialog::BtnTrySkin);
    Ref<GamePauseDialog> self(this);
    // The listeners outlive no check: they hold a Ref and test it, so a late toggle event on a
    // destroyed dialog does nothing.
    if (togMusic)
        togMusic->onValueChanged.AddListener([self](bool on) {
            if (self) self->togOpenMusic(on);
        });
    if (togSound)
        togSound->onValueChanged.AddListener([self](bool on) {
            if (self) self->togOpenSound(on);
        });
}

void GamePauseDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour::OnUIShow(args);
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));
    AudioManager* audio = AudioManager::Ins.Get();
    const bool music = audio && audio->IsMusicOn();
    const bool sound = audio && audio->IsSoundOn();
    // The switches are set without notifying, so filling them in does not run the listeners. The
    // two calls below then set the on and off pictures, which would otherwise keep the design's
    // state. Without an audio manager both switches show off.
    if (togMusic) togMusic->SetIsOnWithoutNotify(music);
    if (togSound) togSound->SetIsOnWithoutNotify(sound);
    togOpenMusic(music);
    togOpenSound(sound);
    ShowLevelText();
    ShowTrySkin();
    if (GameBoard::Ins) {
        // Both flags are undone in OnUIClose, and the two places must change together, or the
        // board would stay marked as covered after the dialog has closed.
        GameBoard::Ins->isCanPause = false;
        GameBoard::Ins->isCover = true;
    }
    if (rectNativeAds) rectNativeAds->gameObject()->SetActive(PlayDialogs::NativeAdsAllowed());
}

void GamePauseDialog::ShowLevelText() {
    if (!LevelText) return;
    LevelModule* level = Level();
    if (!GameBoard::Ins || ScreenModules::PlayingType() == PlayType::DailyChallenge) {
        LevelText->SetText(Culture::MonthDay(ScreenModules::ChallengeDate()));
    } else {
        LevelText->SetText(
            StringFormat(LocalizedUtil::T("UI_GAMEWINDIALOG_ONUISHOW"), {level ? level->CurrentLevel : 1}));
    }
}

void GamePauseDialog::ShowTrySkin() {
    // Cleared first, because 0 is what BtnTrySkin reads as nothing to try. The id is stored after
    // its picture has loaded, so a non-zero value means a preview is on show.
    trySkinRandomNum = 0;
    GameModule* game = Game();
    WallPaperModule* papers = Client::Ins ? Client::Ins->WallPaper : nullptr;
    Sprite* preview = nullptr;
    if (game && papers && !game->listwallpaperdonthaveInfos.empty()) {
        const auto& ids = game->listwallpaperdonthaveInfos;
        // The index relies on Range leaving out its upper end: with three ids it gives 0, 1 or 2.
        // The list was found not empty above, so there is something to pick.
        const int id = ids[static_cast<size_t>(Random::Range(0, static_cast<int>(ids.size())))];
        if (auto name = papers->GetTryWallPaper(papers->GetWallPaperInfoByID(id))) {
            preview = Resources::LoadSprite("UI/Atlas/Icon", *name);
            if (preview) trySkinRandomNum = id;
        }
    }
    if (trySkinIMG && preview) {
        trySkinIMG->SetSprite(preview);
        trySkinIMG->SetNativeSize();
    }
    // A null preview covers an empty list, a paper without a name and a sprite that does not load.
    // In these cases the picture and button hide and the allWallpaperUnlock object takes their
    // place.
    if (trySkinIMG) trySkinIMG->gameObject()->SetActive(preview != nullptr);
    if (btnTrySkin) btnTrySkin->gameObject()->SetActive(preview != nullptr);
    if (allWallpaperUnlock) allWallpaperUnlock->SetActive(preview == nullptr);
}

void GamePauseDialog::OnEnable() {
    if (LevelModule* level = Level()) level->Play().HoldTimer(this);
}

void GamePauseDialog::OnDisable() {
    if (LevelModule* level = Level()) level->Play().ReleaseTimer(this);
}

void GamePauseDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) {
        BtnContinue();
        return;
    }
    if (ColdTime) {
        GameModule* game = Game();
        ColdTime->SetText(SUtility::Kit_NumToTime(game ? game->AdsColdTime : 0));
    }
}

void GamePauseDialog::OnUIPause(bool cover) {
    SingleUiBehaviour::OnUIPause(cover);
    // The advertisement area is hidden while the dialog is paused; OnUIResume asks again whether
    // it is allowed instead of restoring the earlier state.
    if (rectNativeAds) rectNativeAds->gameObject()->SetActive(false);
}

void GamePauseDialog::OnUIResume(bool fromCover) {
    SingleUiBehaviour::OnUIResume(fromCover);
    if (rectNativeAds) rectNativeAds->gameObject()->SetActive(PlayDialogs::NativeAdsAllowed());
}

void GamePauseDialog::OnUIClose() {
    SingleUiBehaviour::OnUIClose();
    if (GameBoard::Ins) {
        GameBoard::Ins->isCanPause = true;
        GameBoard::Ins->isCover = false;
    }
}

void GamePauseDialog::togOpenMusic(bool isOn) {
    if (AudioManager* audio = AudioManager::Ins.Get()) audio->SetMusicOn(isOn);
    ShowOneOf(goMusicOn, goMusicOff, isOn);
}

void GamePauseDialog::togOpenSound(bool isOn) {
    if (AudioManager* audio = AudioManager::Ins.Get()) audio->SetSoundOn(isOn);
    ShowOneOf(goSoundOn, goSoundOff, isOn);
}

void GamePauseDialog::BtnContinue() {
    PlayDialogs::Close(this);
}

void GamePauseDialog::BtnRePlay() {
    if (!PlayDialogs::Close(this)) return;
    CellAddDialog::Show(false, ScreenModules::PlayingType(), true);
}

void GamePauseDialog::BtnToMainBoard() {
    if (!PlayDialogs::IsOpen(this)) return;
    const bool daily = ScreenModules::PlayingType() == PlayType::DailyChallenge;
    if (LevelModule* level = Level()) level->ResetLevel("MainBoard", true);
    PlayDialogs::LeaveToMainMenu(this);
    if (daily) DailyEntry::ReopenCalendar();
}

void GamePauseDialog::BtnADs() {
    GameModule* game = Game();
    if (!game || !game->IsCanWatchVideo()) {
        PlayDialogs::Toast("UI_MAINBOARD_BTNADDDIAMOND");
        return;
    }
    GameModule::WatchVideoForCoins("GetCoin", PAGE);
}

void GamePauseDialog::BtnTrySkin() {
    // Copied because the callback runs after the video, and another OnUIShow may have picked a
    // different wallpaper by then. The one advertised at the tap is the one applied.
    const int id = trySkinRandomNum;
    if (id == 0) return;
    StatEvent::AdRewardAnyClick.Trigger({"scenes", "TrySkin", "local", PAGE});
    StatEvent::AdRewardTrySkinClick.Trigger({"tryid", id, "local", PAGE});
    Ref<GamePauseDialog> self(this);
    Utility::Ads_ShowVideo([self, id] {
        StatEvent::AdRewardAnyFinish.Trigger({"scenes", "TrySkin", "local", PAGE});
        StatEvent::AdRewardTrySkinFinish.Trigger({"tryid", id, "local", PAGE});
        // The trial is started while the dialog is still alive and open; otherwise the video ends
        // without a wallpaper change, as the coroutine runs on this dialog.
        if (self && PlayDialogs::IsOpen(self.Get())) self->StartCoroutine(self->TrySkinLater(id));
    });
}

Routine GamePauseDialog::TrySkinLater(int id) {
    // Waits in real time, so a time scale of 0 cannot hold the trial up.
    co_await WaitForSecondsRealtime{TRY_SKIN_DELAY};
    StatEvent::AdRewardAnyFinish.Trigger({"scene", "TrySkin", "local", PAGE});
    PlayDialogs::Toast("UI_GET_ITEM_SUCCESS");
    if (GameBoard::Ins) GameBoard::Ins->ChangeWallPaperInGame(id, false);
    PlayDialogs::Close(this);
}
