#include "screens/progress/GameWinDialog.h"

#include "screens/common/ScreenKit.h"

#include "screens/common/DailyEntry.h"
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
#include "screens/common/Juice.h"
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
        .Bind("Banner", goBanner)
        .Bind("Content/Daily", goDaily)
        .Bind("Content/Daily/BtnHome", btnDailyHome)
        .Bind("Content/Daily/BtnReplay", btnDailyReplay);
    for (int k = 0; k < 3; ++k) {
        const std::string node = "Content/Daily/Chests/Chest" + std::to_string(k + 1);
        Chest& c = chests[k];
        b.Bind(node, c.button)
            .Bind(node + "/Btn", c.btn)
            .Bind(node + "/Btn/Label", c.label)
            .Bind(node + "/Closed", c.closed)
            .Bind(node + "/Open", c.open)
            .Bind(node + "/Video", c.video)
            .Bind(node + "/Opened", c.opened)
            .Bind(node + "/Opened", c.openedLabel);
    }
    ScreenKit::Wire(chests[0].button, this, &GameWinDialog::OnFreeGiftBtnClick);
    ScreenKit::Wire(chests[0].btn, this, &GameWinDialog::OnFreeGiftBtnClick);
    ScreenKit::Wire(chests[1].button, this, &GameWinDialog::OnGift_1BtnClick);
    ScreenKit::Wire(chests[1].btn, this, &GameWinDialog::OnGift_1BtnClick);
    ScreenKit::Wire(chests[2].button, this, &GameWinDialog::OnGift_2BtnClick);
    ScreenKit::Wire(chests[2].btn, this, &GameWinDialog::OnGift_2BtnClick);
    ScreenKit::Wire(btnDailyHome, this, &GameWinDialog::BtnToMainBoard);
    ScreenKit::Wire(btnDailyReplay, this, &GameWinDialog::BtnRePlay);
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
    randomNum = 0;
    trySkinRandomNum = 0;
    starsDone = false;
    LevelModule* level = Level();
    GameModule* game = Game();
    if (level) {
        if (playType == PlayType::Normal)
            StatEvent::LevelSuccess.Trigger(
                {"level", level->CurrentLevel, "time", level->Play().LeftOverTime});
        else
            StatEvent::DailyChallengeSuccess.Trigger({"level",
                                                      ScreenModules::ChallengeDate().ToReportString(), "time",
                                                      level->Play().LeftOverTime});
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
    // Drawn for a normal level too, so the draws that follow (the trial wallpaper) come from the same
    // point of a seeded sequence whatever the play type.
    DailyChallengeModule* rows = ScreenModules::Daily();
    randomNum = rows ? rows->DrawRewardRow() : 0;
    const bool daily = playType == PlayType::DailyChallenge;
    SetActive(goDaily, daily);
    if (daily) {
        ShowDaily();
    } else {
        SetActive(bgNormal, true);
        ShowTrySkin();
    }
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    if (ScreenLinks::Play.changeWallPaper && game)
        ScreenLinks::Play.changeWallPaper(game->CurrentPaperIndex, true);
    RatingPrompt();
    RefreshBanner();
}

void GameWinDialog::ShowDaily() {
    for (const Ref<Button>& normal : {btnToMainBoard, btnRePlay, btnNextLevel})
        if (normal) SetActive(Ref<GameObject>(normal->gameObject()), false);
    SetActive(bgNormal, false);
    SetActive(goTrySkin, false);
    SetActive(goAllUnlocked, false);
    if (txtLevel) txtLevel->SetText(DailyEntry::DayTitle(ScreenModules::ChallengeDate()));
    DailyChallengeModule* daily = ScreenModules::Daily();
    LevelModule* level = Level();
    // A day passed before needs no free chest to leave; a first pass opens the free gift first.
    const bool passedBefore = daily && level && ScreenModules::PlayingType() == PlayType::DailyChallenge &&
                              daily->BeginWinChests(level->Play().GetStars(), randomNum);
    for (const Ref<Button>& way : {btnDailyHome, btnDailyReplay})
        if (way) way->SetInteractable(passedBefore);
    for (Chest& c : chests) {
        SetActive(c.closed, true);
        SetActive(c.open, false);
        SetActive(c.opened, false);
        if (c.btn) {
            SetActive(Ref<GameObject>(c.btn->gameObject()), true);
            c.btn->SetInteractable(true);
        }
        if (c.label) c.label->SetText(LocalizedUtil::T("UI_GAMEWINDIALOG_FREE_GET"));
    }
    RefreshChests();
}

void GameWinDialog::RefreshChests() {
    const DailyChallengeModule* daily = ScreenModules::Daily();
    const bool any = daily && daily->winChests.Any();
    for (int k = 0; k < 3; ++k)
        SetActive(chests[k].video, any && !(daily && daily->winChests.got[k]));
}

void GameWinDialog::OpenChest(int k) {
    DailyChallengeModule* daily = ScreenModules::Daily();
    if (!daily || playType != PlayType::DailyChallenge) return;
    Ref<GameWinDialog> self(this);
    daily->OpenChest(k, [self](int opened) {
        if (self) self->ChestOpened(opened);
    });
    RefreshChests();
}

void GameWinDialog::ChestOpened(int k) {
    Chest& c = chests[k - 1];
    if (c.openedLabel) c.openedLabel->SetText(LocalizedUtil::T("UI_GAMEWINDIALOG_CLOSE"));
    SetActive(c.opened, true);
    if (c.btn) {
        c.btn->SetInteractable(false);
        SetActive(Ref<GameObject>(c.btn->gameObject()), false);
    }
    // The free gift frees the way home and the replay (the challenge's own buttons; the normal
    // ones stay hidden so the two sets do not overlap).
    if (k == 1) {
        for (const Ref<Button>& way : {btnDailyHome, btnDailyReplay})
            if (way) way->SetInteractable(true);
    }
    // The chest opening: a rotation punch, and the open chest 0.4 s into it.
    if (c.closed) {
        Transform* chest = c.closed->transform();
        Tween::PunchRotation(chest, {0, 0, 20}, 1.2f, 10, 1)->SetTarget(chest)->SetUpdate(true);
        Ref<GameObject> closed = c.closed, open = c.open;
        Tween::Interval(0.4f)->SetUpdate(true)->SetTarget(chest)->OnComplete([closed, open] {
            SetActive(closed, false);
            SetActive(open, true);
        });
    }
    RefreshChests();
}

void GameWinDialog::ShowTrySkin() {
    Client* client = C();
    GameModule* game = Game();
    if (!client || !game) return;
    // Worked out afresh: wallpapers may have been unlocked since the list was last built.
    game->RefreshWallPaperlockList();
    const std::vector<int>& locked = game->listwallpaperdonthaveInfos;
    // With nothing locked there is no index to draw, so the trial gives way to the "all unlocked"
    // part; the two are shown in turn, not together.
    if (locked.empty()) {
        SetActive(goTrySkin, false);
        SetActive(goAllUnlocked, true);
        return;
    }
    // The list holds wallpaper ids, so the draw picks an index and the id found there is kept.
    // This relies on Range leaving out its upper bound: three locked wallpapers give the indices 0
    // to 2.
    trySkinRandomNum = locked[Random::Range(0, static_cast<int>(locked.size()))];
    SetActive(goTrySkin, true);
    SetActive(goAllUnlocked, false);
    // The offer is already visible here. A missing picture costs only the image, as BtnTrySkin
    // works from the id.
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
    // The time-limited gift offers itself on a win while the next level after its opening one is the
    // highest unlocked.
    if (playType == PlayType::Normal && level && Config().SupportIAP &&
        level->UnlockMaxLevel == Config().Time_Pack_Open + 1)
        Navigator::Open(ScreenId::TimeLimitGift);
    const int n = level ? level->Play().GetStars() : 0;
    for (int i = 0; i < 3; ++i) {
        if (!stars[i]) continue;
        Transform* star = stars[i]->transform();
        star->SetLocalScale({2, 2, 1});
        stars[i]->SetActive(i < n);
        // A springy landing, and an earned star bursts into sparkles as it sits down.
        Ref<Transform> at(star);
        const bool earned = i < n;
        Tween::Scale(star, {1, 1, 1}, STAR_SECONDS)
            ->SetEase(Ease::OutBack)
            ->SetTarget(star)
            ->OnComplete([at, earned] {
                if (!at || !earned) return;
                Juice::Burst(at->parent(), at->position(), 8, 120);
                ScreenKit::PlaySfx(&AudioManager::StarPop);
            });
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
    // The level comparison is strict: with a banner level of 10, the highest open level must be at
    // least 11.
    SetActive(goBanner, !isCover && level && config.internal_push_banner == 1 &&
                            config.internal_push_banner_level < level->UnlockMaxLevel);
}

void GameWinDialog::OnUIPause(bool cover) {
    SetActive(goStarRow, false);
    SetActive(goBanner, false);
    // Set whatever the argument says; until it is cleared, RefreshBanner keeps the banner off and
    // Update ignores the back key.
    isCover = true;
}

void GameWinDialog::OnUIResume(bool fromCover) {
    SetActive(goStarRow, true);
    // Only a resume that is not from a cover clears the flag, and it must do so before
    // RefreshBanner reads it.
    if (!fromCover) isCover = false;
    RefreshBanner();
}

void GameWinDialog::Update() {
    if (GameModule* game = Game(); game && txtColdTime)
        txtColdTime->SetText(SUtility::Kit_NumToTime(game->AdsColdTime));
    if (Application::hasBackKey() && Input::GetKeyUp(KeyCode::Escape) && !isCover &&
        !MenuBackBtn::BackKeyUsedThisFrame() && Ins.Get() == this &&
        (playType == PlayType::Normal ||
         (ScreenModules::Daily() && ScreenModules::Daily()->winChests.isGetChallageReward))) {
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
    const bool daily = playType == PlayType::DailyChallenge;
    if (LevelModule* level = Level()) level->ResetLevel("MainBoard", true);
    ProgressScreens::ReturnToMainMenu();
    if (daily) DailyEntry::ReopenCalendar();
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
