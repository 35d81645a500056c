#include "screens/progress/GameWinDialog.h"

#include "screens/common/ScreenKit.h"

#include "screens/common/Modules.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "features/WallPaperModule.h"
#include "platform/StatEvent.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenLinks.h"
#include "screens/progress/GoodReputationDialog.h"
#include "screens/progress/ProgressScreens.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <string>

using ScreenModules::C;
using ScreenModules::Config;
using ScreenModules::Game;
using ScreenModules::Level;

using ScreenKit::ICON_ATLAS;
using ScreenKit::SetActive;

void GameWinDialog::Show(PlayType playType) {
    if (!Navigator::Active()) {
        Debug::LogError("GameWinDialog.Show: no screen stack");
        return;
    }
    Navigator::Active()->OverlayWith({ProgressScreens::BACKDROP, PATH}, {playType});
}

void GameWinDialog::Bind(TemplateBinder& b) {
    b.Bind("Content", content)
        .Bind("Content/Ribbon/Title", txtLevel)
        .Bind("Content/Stars", goStarRow)
        .Bind("Content/BgNormal", bgNormal)
        .Bind("Content/TrySkin", goTrySkin)
        .Bind("Content/TrySkin/Picture", imgTrySkin)
        .Bind("Content/TrySkin/BtnTrySkin", btnTrySkin)
        .Bind("Content/AllUnlocked", goAllUnlocked)
        .Bind("Content/BtnADs", btnADs)
        .Bind("Content/BtnADs/ColdTime", txtColdTime)
        .Bind("Content/BtnNextLevel", btnNextLevel)
        .Bind("Content/BtnRePlay", btnRePlay)
        .Bind("Content/BtnToMainBoard", btnToMainBoard)
        .Bind("Content/DailyDraw", btnDailyDraw)
        .Bind("Banner", goBanner);
    for (int i = 0; i < 3; ++i) {
        const std::string slot = "Content/Stars/Star" + std::to_string(i + 1);
        b.Bind(slot, starBgs[i]).Bind(slot + "/Star", stars[i]);
    }
    ScreenKit::Wire(btnNextLevel, this, &GameWinDialog::BtnNextLevel);
    ScreenKit::Wire(btnRePlay, this, &GameWinDialog::BtnRePlay);
    ScreenKit::Wire(btnToMainBoard, this, &GameWinDialog::BtnToMainBoard);
    ScreenKit::Wire(btnADs, this, &GameWinDialog::BtnADs);
    ScreenKit::Wire(btnTrySkin, this, &GameWinDialog::BtnTrySkin);
    if (btnDailyDraw)
        btnDailyDraw->onClick.AddListener([] {
            Navigator::Open(ScreenId::SpecialLuckyTurn, {std::string("GameWinDialog_Btn"), false});
        });
}

void GameWinDialog::OnUIShowArgs(PlayType type) {
    playType = type;
    isCover = false;
    trySkinRandomNum = 0;
    starsDone = false;
    LevelModule* level = Level();
    GameModule* game = Game();
    if (level) {
        if (playType == PlayType::Normal)
            StatEvent::LevelSuccess.Trigger(
                {"level", level->CurrentLevel, "time", level->Play().LeftOverTime});
        else
            // The challenge's date and its chests arrive with the daily-challenge calendar.
            Debug::LogWarning("GameWinDialog: a won daily challenge is shown as a normal level");
    }
    for (const Ref<GameObject>& bg : starBgs)
        SetActive(bg, true);
    SetActive(goStarRow, true);
    if (txtLevel && level)
        txtLevel->SetText(StringFormat(LocalizedUtil::T("UI_GAMEWINDIALOG_ONUISHOW"), {level->CurrentLevel}));
    if (corStars.IsRunning()) StopCoroutine(corStars);
    corStars = StartCoroutine(StarAnimation());
    if (level && level->UnlockMaxLevel == Config().Daily_Draw + 1)
        Navigator::Open(ScreenId::SpecialLuckyTurn, {std::string("GameWinDialog_AutoShow"), true});
    SetActive(bgNormal, true);
    ShowTrySkin();
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    if (ScreenLinks::Play.changeWallPaper && game)
        ScreenLinks::Play.changeWallPaper(game->CurrentPaperIndex, true);
    RatingPrompt();
    RefreshBanner();
}

void GameWinDialog::ShowTrySkin() {
    Client* client = C();
    GameModule* game = Game();
    if (!client || !game) return;
    // Worked out afresh: wallpapers may have been unlocked since the list was last built.
    game->RefreshWallPaperlockList();
    const std::vector<int>& locked = game->listwallpaperdonthaveInfos;
    if (locked.empty()) {
        SetActive(goTrySkin, false);
        SetActive(goAllUnlocked, true);
        return;
    }
    trySkinRandomNum = locked[Random::Range(0, static_cast<int>(locked.size()))];
    SetActive(goTrySkin, true);
    SetActive(goAllUnlocked, false);
    if (!client->WallPaper || !imgTrySkin) return;
    std::optional<std::string> picture =
        client->WallPaper->GetTryWallPaper(client->WallPaper->GetWallPaperInfoByID(trySkinRandomNum));
    if (Sprite* sprite = picture ? Resources::LoadSprite(ICON_ATLAS, *picture) : nullptr)
        imgTrySkin->SetSprite(sprite);
    else
        Debug::LogWarning("GameWinDialog: no trial picture for wallpaper " +
                          std::to_string(trySkinRandomNum));
}

Routine GameWinDialog::StarAnimation() {
    LevelModule* level = Level();
    const int n = level ? level->Play().GetStars() : 0;
    for (int i = 0; i < 3; ++i) {
        if (!stars[i]) continue;
        Transform* star = stars[i]->transform();
        star->SetLocalScale({2, 2, 1});
        stars[i]->SetActive(i < n);
        Tween::Scale(star, {1, 1, 1}, STAR_SECONDS)->SetTarget(star);
        co_await WaitForSeconds{STAR_SECONDS};
    }
    co_await WaitForSeconds{0.1f};
    starsDone = true;
    GameModule* game = Game();
    level = Level();
    if (!game || !level) co_return;
    game->OfferFirstPraise(level->CurrentLevel, playType == PlayType::Normal);
}

void GameWinDialog::RatingPrompt() {
    GameModule* game = Game();
    if (!game) return;
    if (game->CountWinScreen(RATING_WIN) && !GoodReputationDialog::Ins) GoodReputationDialog::Show();
}

void GameWinDialog::RefreshBanner() {
    LevelModule* level = Level();
    const ClientConfig& config = Config();
    SetActive(goBanner, !isCover && level && config.internal_push_banner == 1 &&
                            config.internal_push_banner_level < level->UnlockMaxLevel);
}

void GameWinDialog::OnUIPause(bool cover) {
    SetActive(goStarRow, false);
    SetActive(goBanner, false);
    isCover = true;
}

void GameWinDialog::OnUIResume(bool fromCover) {
    SetActive(goStarRow, true);
    if (!fromCover) isCover = false;
    RefreshBanner();
}

void GameWinDialog::Update() {
    if (GameModule* game = Game(); game && txtColdTime)
        txtColdTime->SetText(SUtility::Kit_NumToTime(game->AdsColdTime));
    if (Application::hasBackKey() && Input::GetKeyUp(KeyCode::Escape) && !isCover &&
        !MenuBackBtn::BackKeyUsedThisFrame() && playType == PlayType::Normal && Ins.Get() == this) {
        if (LevelModule* level = Level()) level->ResetLevel("MainBoard", true);
        ProgressScreens::ReturnToMainMenu();
    }
}

// ---- ways out ----

void GameWinDialog::BtnNextLevel() {
    LevelModule* level = Level();
    if (!level) return;
    const PlayType type = playType;
    ProgressScreens::CloseTop(gameObject());
    const int next = level->NextLevelIndex();
    GameModule::EventOnRefreshCellState.Trigger();
    level->ResetLevel("NextLevel", true);
    level->InitLevel(next, type);
    if (ScreenLinks::Play.resetData) ScreenLinks::Play.resetData();
    Navigator::Open(ScreenId::PreLevel, {false, PlayType::Normal, false});
    if (GameModule* game = Game()) game->CheckCloudSave();
}

void GameWinDialog::BtnRePlay() {
    LevelModule* level = Level();
    if (!level) return;
    const PlayType type = playType;
    ProgressScreens::CloseTop(gameObject());
    level->RePlayLevel(type);
    if (GameModule* game = Game()) game->CheckCloudSave();
}

void GameWinDialog::BtnToMainBoard() {
    if (LevelModule* level = Level()) level->ResetLevel("MainBoard", true);
    ProgressScreens::ReturnToMainMenu();
    if (GameModule* game = Game()) game->CheckCloudSave();
}

// ---- videos ----

void GameWinDialog::BtnADs() {
    GameModule* game = Game();
    if (!game || !game->IsCanWatchVideo()) {
        CommonTip::Show(LocalizedUtil::T("UI_MAINBOARD_BTNADDDIAMOND"));
        return;
    }
    // The reward stands even when the screen has closed meanwhile: it goes to the running client.
    GameModule::WatchVideoForCoins("addDiamond", PAGE);
}

void GameWinDialog::BtnTrySkin() {
    const int id = trySkinRandomNum;
    StatEvent::AdRewardAnyClick.Trigger({"scene", "TrySkin", "local", PAGE});
    StatEvent::AdRewardTrySkinClick.Trigger({"tryid", id, "local", PAGE});
    Utility::Ads_ShowVideo([id] {
        StatEvent::AdRewardAnyFinish.Trigger({"scene", "TrySkin", "local", PAGE});
        StatEvent::AdRewardTrySkinFinish.Trigger({"tryid", id, "local", PAGE});
        // The trial only dresses the play screen: the wallpaper's item amount does not change.
        Tween::Interval(TRY_SKIN_WAIT)->SetUpdate(true)->OnComplete([id] {
            StatEvent::AdRewardAnyFinish.Trigger({"scene", "TrySkin", "local", PAGE});
            CommonTip::Show(LocalizedUtil::T("UI_GET_ITEM_SUCCESS"));
            if (ScreenLinks::Play.changeWallPaper) ScreenLinks::Play.changeWallPaper(id, false);
        });
    });
}
