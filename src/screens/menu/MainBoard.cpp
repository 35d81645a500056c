#include "screens/menu/MainBoard.h"

#include "screens/common/Modules.h"
#include "screens/common/ReadableTiles.h"
#include "screens/common/ScreenKit.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"
#include "features/WallPaperModule.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/CommonRedPoint.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/menu/ExitGameDialog.h"
#include "screens/menu/LanguageDialog.h"
#include "screens/menu/LevelItem.h"
#include "time/SUtility.h"
#include "ui/AudioManager.h"
#include "ui/CommonTip.h"
#include "ui/LocalizedUtil.h"
#include "ui/RecycleGrid.h"
#include "ui/StringFormat.h"

#include <algorithm>

using ScreenModules::C;
using ScreenModules::Config;
using ScreenModules::Game;
using ScreenModules::Level;

using ScreenKit::ICON_ATLAS;
using ScreenKit::SetActive;

namespace {

int UnlockMaxLevel() {
    return Level() ? Level()->UnlockMaxLevel : 1;
}

// A button that leads to another screen shows only when that screen is wired in.
template <class F> void ShowEntry(const Ref<GameObject>& button, const F& entry, bool rule) {
    SetActive(button, rule && static_cast<bool>(entry));
}

void SetIcon(const Ref<Image>& image, const char* name) {
    if (!image) return;
    if (Sprite* sprite = Resources::LoadSprite(ICON_ATLAS, name)) image->SetSprite(sprite);
}

} // namespace

// ---- showing ----

void MainBoard::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("MainBoard.Show: no screen stack");
        return;
    }
    uiGroup = Navigator::Active()->CoverWith({PATH});
}

void MainBoard::OnWin(int level) {
    StatEvent::MiniGameLevelSuccess.Trigger({"level", UnlockMaxLevel() - 1, "mini_level", level});
}

void MainBoard::OnFail(int level) {
    StatEvent::MiniGameLevelFail.Trigger({"level", UnlockMaxLevel() - 1, "mini_level", level});
}

int MainBoard::ScrollTargetLevel(int unlockMaxLevel) {
    return std::max(unlockMaxLevel - LEVELS_ABOVE_TARGET, 1);
}

std::string MainBoard::PiggyBankSprite(int k, bool full) {
    if (k < 1 || k > 3) {
        Debug::LogError("云控参数错误");
        k = 1;
    }
    return "Icon_PiggyBankMain_" + std::to_string(k) + (full ? "Full" : "");
}

void MainBoard::Bind(TemplateBinder& b) {
    b.Bind("MainPanel", goMainPanel)
        .Bind("SelectLevel", goSelectLevel)
        .Bind("MainPanel/BtnPlay/Label", txtPlayLevel)
        .Bind("SelectLevel/Stars/Text", txtStars)
        .Bind("SelectLevel/Scroll", levelGrid)
        .Bind("MainPanel/Left/BtnDailyChallenge", btnDailyChallenge)
        .Bind("MainPanel/Left/BtnDailyChallenge/RedPoint", dailyChallengeRedPoint)
        .Bind("MainPanel/Left/BtnTurn", btnTurn)
        .Bind("MainPanel/Left/BtnTurn/RedPoint", turnRedPoint)
        .Bind("MainPanel/Left/BtnSign", btnSign)
        .Bind("MainPanel/Left/BtnSign/RedPoint", signRedPoint)
        .Bind("MainPanel/Left/BtnBallSort", btnBallSort)
        .Bind("MainPanel/Right/BtnPiggyBank", btnPiggyBank)
        .Bind("MainPanel/Right/BtnPiggyBank/Icon", piggyBankBtnIcon)
        .Bind("MainPanel/Right/BtnLimitGift", btnLimitGift)
        .Bind("MainPanel/Right/BtnLimitGift/Time", txtLimitGiftTime)
        .Bind("MainPanel/Right/BtnNewPlayReward", btnNewPlayReward)
        .Bind("MainPanel/Right/BtnMarket", btnMarket)
        .Bind("MainPanel/Right/BtnFacebook", btnFacebook)
        .Bind("MainPanel/Right/BtnFacebook/Uploading", goCloudUploading)
        .Bind("MainPanel/Right/BtnFacebook/Finish", goCloudFinish)
        .Bind("MainPanel/Right/BtnFacebook/NotFinish", goCloudNotFinish)
        .Bind("MainPanel/Right/BtnFacebook/Coin", goCloudCoin)
        .Bind("MainPanel/Right/BtnFacebookLogout", btnFacebookLogout)
        .Bind("MainPanel/BtnAddDiamond", btnAddDiamond)
        .Bind("MainPanel/BtnAddDiamond/Icon", trsAddDiamondIcon)
        .Bind("MainPanel/BtnAddDiamond/RedPoint", addDiamondRedPoint)
        .Bind("MainPanel/BtnAddDiamond/Time", txtAdsColdTime)
        .Bind("MainPanel/ChristmasTree", goChristmasTree)
        .Bind("MainPanel/PaperMan", goPaperMan)
        .Bind("MainPanel/Sky", goSky)
        .Bind("MainPanel/PaperManChristmas", goPaperManChristmas)
        .Bind("MainPanel/Snow", goSnow)
        .Bind("MainPanel/Left/IconSlot", goIconSlot)
        .Bind("MainPanel/CardSlot", goCardSlot)
        .Bind("Top/BtnOthers", btnOthers)
        .Bind("Top/BtnOthers2", btnOthers2)
        .Bind("Top/BtnOthers/Gear", trsOthersIcon)
        .Bind("Top/BtnOthers2/Gear", trsOthersIcon2)
        .Bind("Top/OthersMask/Others", trsOthers)
        .Bind("Top/OthersMask/Others2", trsOthers2)
        .Bind("Top/OthersMask/Others/TogMusic", togMusic)
        .Bind("Top/OthersMask/Others/TogSound", togSound)
        .Bind("Top/OthersMask/Others/TogMusic/Icon", imgMusic)
        .Bind("Top/OthersMask/Others/TogSound/Icon", imgSound)
        .Bind("Top/OthersMask/Others/BtnCMP", btnCMP)
        .Bind("Top/OthersMask/Others/TogLargeTiles", togLargeTiles)
        .Bind("Top/OthersMask/Others/TogContrast", togContrast)
        .Bind("Top/OthersMask/Others2/TogLargeTiles", togLargeTiles2)
        .Bind("Top/OthersMask/Others2/TogContrast", togContrast2)
        .Bind("Top/OthersMask/Others2/TogMusic", togMusic2)
        .Bind("Top/OthersMask/Others2/TogSound", togSound2)
        .Bind("Top/OthersMask/Others2/TogMusic/Icon", imgMusic2)
        .Bind("Top/OthersMask/Others2/TogSound/Icon", imgSound2)
        .Bind("Top/OthersMask/Others2/BtnCMP", btnCMP2)
        .Bind("Top/OthersShade", goOthersShade)
        .Bind("WallPaper", trsWallPaper)
        .Bind("WallPaperOpenPos", wallPaperOpenPos)
        .Bind("WallPaperClosePos", wallPaperClosePos)
        .Bind("WallPaper/Grid/Content", wallPaperContent)
        .Bind("WallPaper/BtnBack", btnWallPaperBack);
    for (int k = 0; k < TRAIL_STONES; ++k)
        b.Bind("MainPanel/Sky/Trail/Stone" + std::to_string(k + 1) + "/Num", txtTrail[k]);

    Ref<MainBoard> self(this);
    auto on = [&b, self](const char* path, void (MainBoard::*method)()) {
        Ref<Button> button;
        b.Bind(path, button);
        if (button)
            button->onClick.AddListener([self, method] {
                if (self) (self.Get()->*method)();
            });
    };
    on("MainPanel/BtnPlay", &MainBoard::BtnPlay);
    on("MainPanel/BtnOpenSelectLevel", &MainBoard::BtnOpenSelectLevel);
    on("SelectLevel/BtnCloseSelectLevel", &MainBoard::BtnCloseSelectLevel);
    on("MainPanel/Left/BtnDailyChallenge", &MainBoard::BtnDailyChallenge);
    on("MainPanel/Left/BtnTurn", &MainBoard::BtnTurn);
    on("MainPanel/Left/BtnSign", &MainBoard::BtnSign);
    on("MainPanel/Left/BtnBallSort", &MainBoard::BtnBallSort);
    on("MainPanel/Right/BtnPiggyBank", &MainBoard::OnPiggyBankBtnClick);
    on("MainPanel/Right/BtnLimitGift", &MainBoard::BtnLimitGift);
    on("MainPanel/Right/BtnNewPlayReward", &MainBoard::OnNewPlayRewardBtnClick);
    on("MainPanel/Right/BtnMarket", &MainBoard::OnMarketBtnClick);
    on("MainPanel/Right/BtnFacebook", &MainBoard::BtnFacebookClick);
    on("MainPanel/Right/BtnFacebookLogout", &MainBoard::BtnFacebookLogout);
    on("MainPanel/BtnAddDiamond", &MainBoard::BtnAddDiamond);
    on("MainPanel/BtnWallPaper", &MainBoard::BtnWallPaper);
    on("MainPanel/ChristmasTree", &MainBoard::OnChristmasTreeClick);
    on("Top/BtnOthers", &MainBoard::BtnOthers);
    on("Top/BtnOthers2", &MainBoard::BtnOthers2);
    on("Top/OthersShade", &MainBoard::CloseOthers);
    on("Top/OthersMask/Others/BtnCMP", &MainBoard::showCMP);
    on("Top/OthersMask/Others2/BtnCMP", &MainBoard::showCMP);
    on("Top/OthersMask/Others/BtnStats", &MainBoard::BtnStats);
    on("Top/OthersMask/Others2/BtnStats", &MainBoard::BtnStats);
    on("Top/OthersMask/Others/BtnLanguage", &MainBoard::BtnLanguage);
    on("Top/OthersMask/Others2/BtnLanguage", &MainBoard::BtnLanguage);
    on("WallPaper/BtnBack", &MainBoard::BtnWallPaper);
}

// ---- life cycle ----

void MainBoard::Awake() {
    // The sound switches of both layouts, from the players' volumes.
    Ref<MainBoard> self(this);
    for (const Ref<Toggle>& tog : {togMusic, togMusic2})
        if (tog)
            tog->onValueChanged.AddListener([self](bool isOn) {
                if (self) self->togOpenMusic(isOn);
            });
    for (const Ref<Toggle>& tog : {togSound, togSound2})
        if (tog)
            tog->onValueChanged.AddListener([self](bool isOn) {
                if (self) self->togOpenSound(isOn);
            });
    ApplySoundToggles();
    RefreshConsentButton();
    for (const Ref<Toggle>& tog : {togLargeTiles, togLargeTiles2})
        if (tog) {
            tog->SetIsOnWithoutNotify(ReadableTiles::Large());
            tog->onValueChanged.AddListener([](bool isOn) { ReadableTiles::SetLarge(isOn); });
        }
    for (const Ref<Toggle>& tog : {togContrast, togContrast2})
        if (tog) {
            tog->SetIsOnWithoutNotify(ReadableTiles::HighContrast());
            tog->onValueChanged.AddListener([](bool isOn) { ReadableTiles::SetHighContrast(isOn); });
        }

    // The settings drawers start closed: up by their mask's height, past the tallest drawer (each
    // fits its shown entries).
    const RectTransform* othersMask =
        trsOthers ? RectTransform::Of(trsOthers->parent()->gameObject()) : nullptr;
    othersHeight = othersMask ? othersMask->rect().height : 0;
    if (trsOthers) {
        othersOpenPos = trsOthers->localPosition();
        trsOthers->SetLocalPosition(othersOpenPos + Vector3(0, othersHeight, 0));
    }
    if (trsOthers2) {
        othersOpenPos2 = trsOthers2->localPosition();
        trsOthers2->SetLocalPosition(othersOpenPos2 + Vector3(0, othersHeight, 0));
    }
    SetActive(goMainPanel, true);
    SetActive(goSelectLevel, false);
    if (trsWallPaper && wallPaperClosePos) trsWallPaper->SetLocalPosition(wallPaperClosePos->localPosition());
    SetActive(btnWallPaperBack, false);

    giftClock = Action([self] {
        if (self) self->RefreshGiftTime();
    });
}

void MainBoard::Start() {
    if (SupportIAP()) NewPlayerCheck();
    RefreshWallPaper();
    // The wallpapers not owned yet, for the features that offer them.
    Client* client = C();
    if (client && client->WallPaper && client->Game) {
        std::vector<int>& missing = client->Game->listwallpaperdonthaveInfos;
        for (const auto& info : client->WallPaper->Infos)
            if (info && info->Data && !info->IsUnlock() &&
                std::find(missing.begin(), missing.end(), info->Data->ID) == missing.end())
                missing.push_back(info->Data->ID);
    }
}

void MainBoard::OnEnable() {
    hintLoop = StartCoroutine(FreeCoinsHintLoop());
    if (turnRedPoint) turnRedPoint->SetData(Features.luckyTurnMark ? Features.luckyTurnMark() : nullptr);
    if (signRedPoint) signRedPoint->SetData(Features.signInMark ? Features.signInMark() : nullptr);
    Listen(true);
    isCanBack = true;
    RefreshWallPaper();
    const bool uploaded = Game() && Game()->IsUpLoadSuccess;
    SetActive(goCloudUploading, false);
    SetActive(goCloudFinish, uploaded);
    SetActive(goCloudNotFinish, !uploaded);
    RefreshCloudCoin();
    ApplyLayout();
    RequestAdSlots(true, false);
    StatEvent::PiggyIconShow.Trigger({"Scenes", "home", "config", Config().piggy_icon});
}

void MainBoard::OnDisable() {
    HideAdSlots();
    Listen(false);
    isCanBack = false;
    if (hintLoop.IsRunning()) StopCoroutine(hintLoop);
    hintLoop = {};
}

void MainBoard::OnDestroy() {
    AttachGiftClock(false);
    Listen(false);
}

void MainBoard::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<MainBoard>::OnUIShow(args);
    // The only dialog the menu opens by itself: the wheel's first turn of the day.
    if (Features.luckyTurn && Features.luckyTurnDue && Features.luckyTurnDue() &&
        Config().Daily_Draw < UnlockMaxLevel())
        Features.luckyTurn("MainBoard_AutoShow");
    isCanBack = true;
    AttachGiftClock(true);
    if (Client* client = C(); client && client->DailyChallenge) client->DailyChallenge->GetDateTime();
    RefreshDailyChallenge();
    ChristmasAndPaperMan();
    RefreshCloudCoin();
    RefreshPiggyBankIcon();
    RefreshPlayButton();
}

void MainBoard::OnUIPause(bool) {
    isCanBack = false;
    HideAdSlots();
}

void MainBoard::OnUIResume(bool) {
    isCanBack = true;
    RequestAdSlots(true, true);
    RefreshWallPaperList();
    if (SupportIAP()) {
        NewPlayerCheck();
        RefreshGiftTime();
    }
    ChristmasAndPaperMan();
    RefreshConsentButton();
    ApplySoundToggles();
    GameModule::EventOnRefreshCoinDiamond.Trigger({});
    RefreshPiggyBankIcon();
    RefreshDailyChallenge();
    RefreshPlayButton();
    // Stars and locks change while a level chosen from the panel is played.
    if (IsSelectLevelOpen() && levelGrid) {
        levelInfos = Level() ? Level()->GetLevelInfos() : std::vector<LevelInfo*>{};
        levelGrid->RefreshCells();
    }
}

void MainBoard::OnUIClose() {
    isCanBack = false;
    SingleUiBehaviour<MainBoard>::OnUIClose();
}

void MainBoard::Update() {
    if (GameModule* game = Game(); game && txtAdsColdTime) {
        const std::string left = game->AdsColdTime > 0 ? SUtility::Kit_NumToTime(game->AdsColdTime) : "";
        if (txtAdsColdTime->text() != left) {
            const bool started = txtAdsColdTime->text().empty() != left.empty();
            txtAdsColdTime->SetText(left);
            // The clock takes the icon's place while it runs; the red dot answers at once.
            if (started) {
                if (trsAddDiamondIcon)
                    SetActive(Ref<GameObject>(trsAddDiamondIcon->gameObject()), left.empty());
                RefreshFreeCoinsHint();
            }
        }
    }
    if (!Application::hasBackKey() || !Input::GetKeyUp(KeyCode::Escape) ||
        MenuBackBtn::BackKeyUsedThisFrame())
        return;
    // A dialog over the menu answers its own back key.
    if (!Navigator::Active() || !Navigator::Active()->IsInTopGroup(gameObject())) return;
    if (IsSelectLevelOpen()) {
        BtnCloseSelectLevel();
    } else if (isWallpaperOpen) {
        BtnWallPaper(); // the drawer closes before the game is left
    } else if (isCanBack) {
        isCanBack = false;
        ExitGameDialog::Show();
    }
}

Routine MainBoard::FreeCoinsHintLoop() {
    for (;;) {
        co_await WaitForSeconds{HINT_SECONDS};
        RefreshFreeCoinsHint();
    }
}

void MainBoard::Listen(bool on) {
    if (!on) {
        listeners.Clear();
        return;
    }
    if (!listeners.Empty()) return;
    auto call = [this](void (MainBoard::*method)()) {
        return [this, method](ClientEvent&, const EventArgs&) { (this->*method)(); };
    };
    listeners.Add(Subscription::To(GameModule::EventOnRefreshWallPaper, call(&MainBoard::RefreshWallPaper)));
    listeners.Add(Subscription::To(GameModule::EventOnRefreshCloud, call(&MainBoard::OnRefreshCloud)));
    listeners.Add(
        Subscription::To(GameModule::EventOnRefreshCloudFinish, call(&MainBoard::OnRefreshCloudFinish)));
}

void MainBoard::AttachGiftClock(bool on) {
    GameModule* game = Game();
    if (on == giftClockAttached || !game) return;
    giftClockAttached = on;
    if (on)
        game->RefreshTimeLeftGiftTime.Add(giftClock);
    else
        game->RefreshTimeLeftGiftTime.Remove(giftClock);
}

bool MainBoard::SupportIAP() const {
    return Config().SupportIAP;
}

// ---- layout ----

void MainBoard::ApplyLayout() {
    const bool iap = SupportIAP();
    if (!iap) {
        for (const Ref<GameObject>& go : {goChristmasTree, goPaperMan, goPaperManChristmas, btnNewPlayReward,
                                          btnLimitGift, btnFacebook, btnFacebookLogout, btnMarket, goSnow})
            SetActive(go, false);
    } else {
        ShowEntry(btnMarket, Features.shop, true);
        ShowEntry(btnFacebook, Features.cloud && Features.cloudSignIn, true);
        Client* client = C();
        const bool signedIn =
            Config().IsConnectSNS && client && client->Player && !client->Player->UID.empty();
        ShowEntry(btnFacebookLogout, Features.cloudSignOut, signedIn);
    }
    SetActive(goSky, !iap);
    SetActive(btnOthers, iap);
    SetActive(btnOthers2, !iap);
    if (trsOthers) SetActive(Ref<GameObject>(trsOthers->gameObject()), iap);
    if (trsOthers2) SetActive(Ref<GameObject>(trsOthers2->gameObject()), !iap);
    RefreshFeatureButtons();
}

void MainBoard::RefreshFeatureButtons() {
    ShowEntry(btnTurn, Features.luckyTurn, true);
    ShowEntry(btnSign, Features.signIn, true);
    ShowEntry(btnBallSort, Features.ballSort, true);
    ShowEntry(btnPiggyBank, Features.piggyBank, true);
    ShowEntry(btnAddDiamond, Features.freeCoins, true);
    RefreshDailyChallenge();
}

void MainBoard::ChristmasAndPaperMan() {
    if (SupportIAP()) {
        // The tree leads to the December board while the activity runs.
        const bool season = Features.christmas && ActivityModule::IsInWindow(DateTime::Now());
        if (goChristmasTree && !season) Tween::Kill(goChristmasTree->transform());
        SetActive(goChristmasTree, season);
        SetActive(goSnow, false);
        SetActive(goPaperMan, true);
        SetActive(goPaperManChristmas, false);
    } else {
        SetActive(goSnow, false);
    }
}

void MainBoard::RefreshPlayButton() {
    LevelModule* level = Level();
    if (!txtPlayLevel || !level) return;
    const int next = std::clamp(level->UnlockMaxLevel, 1, std::max(1, level->LevelCount()));
    txtPlayLevel->SetText(StringFormat(LocalizedUtil::T("UI_MAINBOARD_PLAY_LEVEL"), {next}));
    // The trail's middle stone is the next level, those before it passed; a stone before the first
    // level or after the last is not shown.
    for (int k = 0; k < TRAIL_STONES; ++k) {
        if (!txtTrail[k]) continue;
        const int shown = next - TRAIL_STONES / 2 + k;
        txtTrail[k]->SetText(std::to_string(shown));
        txtTrail[k]->transform()->parent()->gameObject()->SetActive(shown >= 1 &&
                                                                    shown <= level->LevelCount());
    }
}

void MainBoard::RefreshDailyChallenge() {
    GameModule* game = Game();
    const bool open = Config().Daily_Challenge_Open < UnlockMaxLevel() || (game && game->playedDate > 1);
    ShowEntry(btnDailyChallenge, Features.dailyChallenge, open);
    if (btnDailyChallenge && btnDailyChallenge->activeSelf())
        SetActive(dailyChallengeRedPoint,
                  !(Features.todayChallengePassed && Features.todayChallengePassed()));
}

void MainBoard::RefreshPiggyBankIcon() {
    GameModule* game = Game();
    const std::string sprite = PiggyBankSprite(Config().piggy_icon, game && game->isBankFull());
    if (piggyBankBtnIcon)
        if (Sprite* s = Resources::LoadSprite(ICON_ATLAS, sprite)) piggyBankBtnIcon->SetSprite(s);
}

void MainBoard::RefreshWallPaper() {
    Client* client = C();
    Navigator* navigator = Navigator::Active();
    if (!client || !client->WallPaper || !navigator || !navigator->WallPaper()) return;
    std::shared_ptr<WallPaperData> paper = client->WallPaper->GetNowUsePaper();
    if (!paper) return;
    if (Texture* texture = Resources::Load<Texture>("Wallpapers/" + paper->BigTexture))
        navigator->WallPaper()->SetTexture(texture);
}

// ---- the new-player check and the gift clock ----

void MainBoard::NewPlayerCheck() {
    GameModule* game = Game();
    if (!SupportIAP() || !game || UnlockMaxLevel() <= Config().Time_Pack_Open) return;
    if (!game->IsTimeLimitRewardShow()) {
        // The clock starts only when the player can see the gift it counts down.
        if (Features.limitGift) game->SetTimeLimitGiftTime();
        ShowEntry(btnLimitGift, Features.limitGift, true);
        SetActive(btnNewPlayReward, false);
        RefreshGiftTime();
    } else {
        AttachGiftClock(false);
        SetActive(btnLimitGift, false);
        ShowEntry(btnNewPlayReward, Features.newPlayReward, !game->IsBuyNewPlayReward());
    }
}

void MainBoard::RefreshGiftTime() {
    GameModule* game = Game();
    if (!game || !btnLimitGift || !btnLimitGift->activeSelf()) return;
    const int64_t left = game->GetRealTime();
    if (txtLimitGiftTime)
        txtLimitGiftTime->SetText(SUtility::Kit_NumToTime(static_cast<float>(std::max<int64_t>(left, 0))));
    if (left <= 0) {
        SetActive(btnLimitGift, false);
        ShowEntry(btnNewPlayReward, Features.newPlayReward, true);
    }
}

// ---- the free-coins hint ----

void MainBoard::RefreshFreeCoinsHint() {
    GameModule* game = Game();
    const bool ready = game && game->IsCanWatchVideo();
    SetActive(addDiamondRedPoint, ready);
    if (ready) {
        if (twAddDiamond || !trsAddDiamondIcon) return;
        Transform* icon = trsAddDiamondIcon.Get();
        Sequence* swing = Sequence::Create();
        swing->Append(Tween::RotateLocal(icon, 14, 0.12f)->SetEase(Ease::Linear));
        swing->Append(Tween::RotateLocal(icon, -14, 0.24f)->SetEase(Ease::Linear));
        swing->Append(Tween::RotateLocal(icon, 8, 0.18f)->SetEase(Ease::Linear));
        swing->Append(Tween::RotateLocal(icon, 0, 0.12f)->SetEase(Ease::Linear));
        swing->AppendInterval(1.4f);
        swing->SetLoops(-1)->SetTarget(icon);
        twAddDiamond = swing;
    } else {
        if (twAddDiamond) twAddDiamond->Kill();
        twAddDiamond = nullptr;
        if (trsAddDiamondIcon) trsAddDiamondIcon->SetLocalEulerAngles({0, 0, 0});
    }
}

// ---- the cloud status ----

void MainBoard::OnRefreshCloud() {
    if (!SupportIAP()) return;
    SetActive(goCloudUploading, true);
    SetActive(goCloudFinish, false);
    SetActive(goCloudNotFinish, false);
    if (twCloud) twCloud->Kill();
    if (!goCloudUploading) return;
    Transform* mark = goCloudUploading->transform();
    mark->SetLocalEulerAngles({0, 0, 0});
    twCloud = Tween::RotateLocal(mark, -360, 2.0f)->SetEase(Ease::Linear)->SetLoops(2);
}

void MainBoard::OnRefreshCloudFinish() {
    if (!SupportIAP()) return;
    if (twCloud) twCloud->Kill();
    twCloud = nullptr;
    if (goCloudUploading) goCloudUploading->transform()->SetLocalEulerAngles({0, 0, 0});
    const bool uploaded = Game() && Game()->IsUpLoadSuccess;
    SetActive(goCloudUploading, false);
    SetActive(goCloudFinish, uploaded);
    SetActive(goCloudNotFinish, !uploaded);
    RefreshCloudCoin();
}

void MainBoard::RefreshCloudCoin() {
    // 300 coins await the first upload.
    SetActive(goCloudCoin, Game() && !Game()->IsGetCoin);
}

// ---- sound and the consent form ----

void MainBoard::ApplySoundToggles() {
    AudioManager* audio = AudioManager::Ins.Get();
    const bool music = audio && audio->IsMusicOn();
    const bool sound = audio && audio->IsSoundOn();
    const bool iap = SupportIAP();
    if (Toggle* tog = (iap ? togMusic : togMusic2).Get()) tog->SetIsOnWithoutNotify(music);
    if (Toggle* tog = (iap ? togSound : togSound2).Get()) tog->SetIsOnWithoutNotify(sound);
    SetIcon(iap ? imgMusic : imgMusic2, music ? "Icon_Music_On" : "Icon_Music_Off");
    SetIcon(iap ? imgSound : imgSound2, sound ? "Icon_Sound_On" : "Icon_Sound_Off");
}

void MainBoard::togOpenMusic(bool isOn) {
    if (AudioManager* audio = AudioManager::Ins.Get()) audio->SetMusicOn(isOn);
    SetIcon(SupportIAP() ? imgMusic : imgMusic2, isOn ? "Icon_Music_On" : "Icon_Music_Off");
}

void MainBoard::togOpenSound(bool isOn) {
    if (AudioManager* audio = AudioManager::Ins.Get()) audio->SetSoundOn(isOn);
    SetIcon(SupportIAP() ? imgSound : imgSound2, isOn ? "Icon_Sound_On" : "Icon_Sound_Off");
}

void MainBoard::RefreshConsentButton() {
    const bool can = NativeModule::isCanShowCMP(false, false);
    const bool iap = SupportIAP();
    SetActive(btnCMP, can && iap);
    SetActive(btnCMP2, can && !iap);
}

void MainBoard::BtnStats() {
    Navigator::Open(ScreenId::PlayStats);
}

void MainBoard::BtnLanguage() {
    LanguageDialog::Show();
}

void MainBoard::showCMP() {
    NativeModule::ShowCMP();
}

// ---- the drawers ----

void MainBoard::BtnOthers() {
    ToggleOthers(trsOthers.Get(), trsOthersIcon.Get());
}

void MainBoard::BtnOthers2() {
    ToggleOthers(trsOthers2.Get(), trsOthersIcon2.Get());
}

void MainBoard::ToggleOthers(RectTransform* drawer, Transform* gear) {
    if (!drawer) return;
    const Vector3 open = drawer == trsOthers2.Get() ? othersOpenPos2 : othersOpenPos;
    if (twOthers) twOthers->Kill();
    if (twOthersIcon) twOthersIcon->Kill();
    isOthersOpen = !isOthersOpen;
    isClickSetting = isOthersOpen;
    const Vector3 to = isOthersOpen ? open : open + Vector3(0, othersHeight, 0);
    twOthers = Tween::MoveLocal(drawer, to, DRAWER_SECONDS);
    SetActive(goOthersShade, isOthersOpen);
    RefreshAdSlots();
    if (gear) twOthersIcon = Tween::RotateLocal(gear, isOthersOpen ? -90.f : 0.f, DRAWER_SECONDS);
}

void MainBoard::CloseOthers() {
    if (!isOthersOpen) return;
    if (SupportIAP())
        BtnOthers();
    else
        BtnOthers2();
}

void MainBoard::BtnWallPaper() {
    if (!trsWallPaper || !wallPaperOpenPos || !wallPaperClosePos) return;
    SetActive(btnWallPaperBack, false);
    if (twWallPaper) twWallPaper->Kill();
    isWallpaperOpen = !isWallpaperOpen;
    Ref<GameObject> cells =
        wallPaperContent ? Ref<GameObject>(wallPaperContent->gameObject()) : Ref<GameObject>();
    if (isWallpaperOpen) {
        isClickWallPaper = true;
        SetActive(cells, true);
        RefreshWallPaperList();
        Ref<GameObject> back = btnWallPaperBack;
        twWallPaper = Tween::MoveLocal(trsWallPaper.Get(), wallPaperOpenPos->localPosition(), DRAWER_SECONDS)
                          ->OnComplete([back] { SetActive(back, true); });
    } else {
        // The closed drawer lies off the screen: its cells take no taps there.
        twWallPaper = Tween::MoveLocal(trsWallPaper.Get(), wallPaperClosePos->localPosition(), DRAWER_SECONDS)
                          ->OnComplete([cells] { SetActive(cells, false); });
        isClickWallPaper = false;
    }
    RefreshAdSlots();
}

void MainBoard::RequestAdSlots(bool icon, bool card) {
    iconRequested |= icon;
    cardRequested |= card;
    RefreshAdSlots();
}

void MainBoard::RefreshAdSlots() {
    const ClientConfig& config = Config();
    const int unlocked = UnlockMaxLevel();
    const bool icon = iconRequested && !isOthersOpen && !isWallpaperOpen && config.internal_push_icon == 1 &&
                      config.internal_push_icon_level < unlocked;
    const bool card =
        cardRequested && config.internal_push_card == 1 && config.internal_push_card_level < unlocked;
    SetActive(goIconSlot, icon);
    SetActive(goCardSlot, card);
}

void MainBoard::HideAdSlots() {
    iconRequested = cardRequested = false;
    SetActive(goIconSlot, false);
    SetActive(goCardSlot, false);
}

void MainBoard::RefreshWallPaperList() {
    if (GameModule* game = Game()) game->RefreshWallPaperlockList();
    // The cells are built as the drawer opens, so none waits off the screen for a tap.
    if (isWallpaperOpen && Features.wallpapers && wallPaperContent)
        Features.wallpapers(wallPaperContent.Get());
}

// ---- the level panel ----

bool MainBoard::IsSelectLevelOpen() const {
    return goSelectLevel && goSelectLevel->activeSelf();
}

void MainBoard::BtnOpenSelectLevel() {
    LevelModule* level = Level();
    if (!level) return;
    if (txtStars) txtStars->SetText(StringFormat("{0}/{1}", {level->OwnStars(), level->TotalStars()}));
    SetActive(goSelectLevel, true);
    SetActive(goMainPanel, false);
    if (!levelGrid) return;
    levelInfos = level->GetLevelInfos();
    Ref<MainBoard> self(this);
    levelGrid->Fill(static_cast<int>(levelInfos.size()), Template::Load(LevelItem::PATH),
                    [self](GameObject* cell, int index) {
                        LevelItem* item = cell->GetComponent<LevelItem>();
                        if (self && item && index < static_cast<int>(self->levelInfos.size()))
                            item->SetData(self->levelInfos[index]);
                    });
    const int target =
        std::min(ScrollTargetLevel(level->UnlockMaxLevel), static_cast<int>(levelInfos.size()));
    if (target >= 1) levelGrid->ScrollToIndex(target - 1, LEVEL_SCROLL_SECONDS);
}

void MainBoard::BtnCloseSelectLevel() {
    SetActive(goSelectLevel, false);
    SetActive(goMainPanel, true);
}

// ---- buttons ----

void MainBoard::BtnPlay() {
    LevelModule* level = Level();
    if (!level || level->LevelCount() == 0) return;
    level->InitLevel(std::clamp(level->UnlockMaxLevel, 1, level->LevelCount()), PlayType::Normal);
    Navigator::Open(ScreenId::PreLevel, {true, PlayType::Normal, false});
}

void MainBoard::BtnDailyChallenge() {
    if (Features.dailyChallenge) Features.dailyChallenge();
}

void MainBoard::BtnTurn() {
    if (Features.luckyTurn) Features.luckyTurn("MainBoard_Btn");
}

void MainBoard::BtnSign() {
    if (Features.signIn) Features.signIn();
}

void MainBoard::OnPiggyBankBtnClick() {
    if (Features.piggyBank) Features.piggyBank("MainBoard");
    StatEvent::PiggyIconClick.Trigger({"Scenes", "home", "Config", Config().piggy_icon});
}

void MainBoard::BtnLimitGift() {
    if (Features.limitGift) Features.limitGift();
}

void MainBoard::OnNewPlayRewardBtnClick() {
    if (Features.newPlayReward) Features.newPlayReward();
}

void MainBoard::OnMarketBtnClick() {
    if (Features.shop) Features.shop("MainBoard");
}

void MainBoard::BtnAddDiamond() {
    GameModule* game = Game();
    if (game && game->IsCanWatchVideo()) {
        if (Features.freeCoins) Features.freeCoins();
    } else {
        CommonTip::Show(LocalizedUtil::T("UI_MAINBOARD_BTNADDDIAMOND"));
    }
}

void MainBoard::OnChristmasTreeClick() {
    if (Features.christmas) Features.christmas();
}

void MainBoard::BtnBallSort() {
    if (Features.ballSort) Features.ballSort();
}

void MainBoard::BtnFacebookClick() {
    Client* client = C();
    if (client) client->Save();
    if (Config().IsConnectSNS && client && client->Player && !client->Player->UID.empty()) {
        if (Features.cloud) Features.cloud();
    } else {
        StatEvent::SaceLoadFirstOpen.Trigger({});
        if (Features.cloudSignIn) Features.cloudSignIn();
    }
}

void MainBoard::BtnFacebookLogout() {
    if (Features.cloudSignOut) Features.cloudSignOut();
}
