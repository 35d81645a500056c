#pragma once
// The main menu ("UI/Menu/MainBoard"), the first screen after start-up: the play button (the next
// level's pre-level dialog), the level panel (every level in a scrolling grid of LevelItem cells),
// the settings drawer (music, sound, the consent form, the language), the wallpaper drawer, the free-coins
// button with its cool-down and hint, the cloud button's status marks, and the buttons of the features around
// the game. The currency bar's place is the child "CoinDiamond" at the top.
//
// Two layouts, by Config.SupportIAP: without purchases the Christmas tree, the paper-man figures,
// the new-player pack and time-limited gift buttons, the cloud button, the shop button and the snow
// are hidden, the second settings drawer (with its own toggles) is used, and the new-player and gift
// checks and the cloud status animation are skipped.
//
// Buttons that lead to screens other parts of the game provide (the calendar, the wheels, the
// sign-in, the piggy bank, the gifts, the shop, the free-coins offer, the Christmas activity, the
// ball-sort game, the cloud dialogs) go through `Features`: a button whose entry is empty stays
// hidden, whatever its rule says, so the menu never shows a button that opens nothing.
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/template/TemplateBinder.h"
#include "engine/tween/Tween.h"
#include "events/Delegate.h"
#include "events/Subscription.h"
#include "ui/UIBehaviour.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Button;
class CommonRedPoint;
class GameObject;
class Image;
class LevelInfo;
class NotifyMark;
class RecycleGrid;
class RectTransform;
class Text;
class Toggle;
class Transform;
class UIGroup;

// The entries of other screens the main menu leads to; set once when those screens register.
struct MainBoardFeatures {
    // The daily-challenge calendar board (DailyChallengeBoard.Show(0)), and whether today's
    // challenge is passed (today's date has an entry in the calendar); the button's red dot shows
    // while it is not.
    std::function<void()> dailyChallenge;
    std::function<bool()> todayChallengePassed;
    // The special lucky-turn dialog; `source` is "MainBoard_Btn" for the button and
    // "MainBoard_AutoShow" for the automatic opening. `luckyTurnDue`: the wheel reports the first turn
    // of the day and no turn has started. `luckyTurnMark`: the mark of the wheel's red dot.
    std::function<void(const std::string& source)> luckyTurn;
    std::function<bool()> luckyTurnDue;
    std::function<NotifyMark*()> luckyTurnMark;
    std::function<void()> signIn;
    // The mark of the sign-in button's red dot: on while today's sign-in is still to be collected.
    std::function<NotifyMark*()> signInMark;
    // The piggy-bank dialog, with source "MainBoard".
    std::function<void(const std::string& source)> piggyBank;
    std::function<void()> limitGift;
    std::function<void()> newPlayReward;
    // The shop, with source "MainBoard".
    std::function<void(const std::string& source)> shop;
    // The free-coins offer (AddDiamondDialog.Show()).
    std::function<void()> freeCoins;
    // Before the activity's start day its tips dialog, from the start to the end day its board.
    std::function<void()> christmas;
    std::function<void()> ballSort;
    // The cloud dialog (signed in), the sign-in dialog (not signed in) and the sign-out dialog.
    std::function<void()> cloud;
    std::function<void()> cloudSignIn;
    std::function<void()> cloudSignOut;
    // Fills the wallpaper drawer's grid (under `content`) from the wallpaper module's list.
    std::function<void(Transform* content)> wallpapers;
};

class MainBoard : public SingleUiBehaviour<MainBoard>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/MainBoard";
    static constexpr float DRAWER_SECONDS = 0.5f;
    // The free-coins hint looks again after this many seconds.
    static constexpr float HINT_SECONDS = 10;
    // The level panel opens with this level's cell at the top: max(UnlockMaxLevel - 8, 1).
    static constexpr int LEVELS_ABOVE_TARGET = 8;
    static constexpr float LEVEL_SCROLL_SECONDS = 0.5f;

    static inline MainBoardFeatures Features;

    // The group Show made; other screens return to the menu with the navigator's GoBackTo(uiGroup).
    static inline std::shared_ptr<UIGroup> uiGroup;

    // Replaces the screens below with the main menu (a cover).
    static void Show();
    // The mini-game's results, reported with the level panel's position in the game.
    static void OnWin(int level);
    static void OnFail(int level);

    // The level whose cell the level panel scrolls to the top: max(unlockMaxLevel - 8, 1).
    static int ScrollTargetLevel(int unlockMaxLevel);
    // The piggy-bank button's sprite for Config.piggy_icon `k` (out of 1..3: logged, 1) and the fill.
    static std::string PiggyBankSprite(int k, bool full);

    // ---- parts of the design ----
    Ref<GameObject> goMainPanel, goSelectLevel;
    Ref<Text> txtPlayLevel, txtStars;
    Ref<RecycleGrid> levelGrid;
    Ref<GameObject> btnDailyChallenge, btnTurn, btnSign, btnBallSort;
    Ref<GameObject> dailyChallengeRedPoint;
    Ref<CommonRedPoint> turnRedPoint, signRedPoint;
    Ref<GameObject> btnPiggyBank, btnLimitGift, btnNewPlayReward, btnMarket;
    Ref<Image> piggyBankBtnIcon;
    Ref<Text> txtLimitGiftTime;
    Ref<GameObject> btnAddDiamond, addDiamondRedPoint;
    Ref<Transform> trsAddDiamondIcon;
    Ref<Text> txtAdsColdTime;
    Ref<GameObject> btnFacebook, btnFacebookLogout;
    Ref<GameObject> goCloudUploading, goCloudFinish, goCloudNotFinish, goCloudCoin;
    Ref<GameObject> goChristmasTree, goPaperMan, goPaperManChristmas, goSnow;
    // The sky of the layout without purchases: clouds and a trail of the levels around the next one.
    static constexpr int TRAIL_STONES = 5;
    Ref<GameObject> goSky;
    Ref<Text> txtTrail[TRAIL_STONES];
    // The two settings drawers (first: with purchases), their buttons, gear icons and toggles.
    Ref<GameObject> btnOthers, btnOthers2;
    Ref<RectTransform> trsOthers, trsOthers2;
    Ref<Transform> trsOthersIcon, trsOthersIcon2;
    Ref<Toggle> togMusic, togSound, togMusic2, togSound2;
    // The readable-tiles switches of both drawers (ReadableTiles).
    Ref<Toggle> togLargeTiles, togContrast, togLargeTiles2, togContrast2;
    Ref<Image> imgMusic, imgSound, imgMusic2, imgSound2;
    Ref<GameObject> btnCMP, btnCMP2;
    // Dims the menu under an open settings drawer; a tap on it closes the drawer.
    Ref<GameObject> goOthersShade;
    // The wallpaper drawer, its places, its back button and the content its grid goes under.
    Ref<RectTransform> trsWallPaper;
    Ref<Transform> wallPaperOpenPos, wallPaperClosePos, wallPaperContent;
    Ref<GameObject> btnWallPaperBack;
    // The maker's advert slots: the icon (a box ad) and the card (a float ad), drawn by the host.
    Ref<GameObject> goIconSlot, goCardSlot;

    // ---- state ----
    bool isCanBack = false;
    bool isOthersOpen = false, isWallpaperOpen = false;
    bool isClickSetting = false, isClickWallPaper = false;
    bool iconRequested = false, cardRequested = false;

    // The advert slots: a request shows a slot while its setting and level rule allow (the icon
    // also waits for both drawers to be closed); hiding drops both requests.
    void RequestAdSlots(bool icon, bool card);
    void RefreshAdSlots();
    void HideAdSlots();

    // ---- buttons ----
    void BtnPlay();
    void BtnOpenSelectLevel();
    void BtnCloseSelectLevel();
    void BtnDailyChallenge();
    void BtnTurn();
    void BtnSign();
    void OnPiggyBankBtnClick();
    void BtnLimitGift();
    void OnNewPlayRewardBtnClick();
    void OnMarketBtnClick();
    void BtnAddDiamond();
    void OnChristmasTreeClick();
    void BtnBallSort();
    void BtnFacebookClick();
    void BtnFacebookLogout();
    void showCMP();
    // The statistics of the levels played, from either settings drawer.
    void BtnStats();
    // The language dialog, from either settings drawer (a language to restart the screens in).
    void BtnLanguage();
    void BtnWallPaper();
    void BtnOthers();
    void BtnOthers2();
    void togOpenMusic(bool isOn);
    void togOpenSound(bool isOn);

    // ---- refreshers ----
    // The time-limited gift and the new-player pack buttons (with purchases supported).
    void NewPlayerCheck();
    // Once a second while attached to GameModule.RefreshTimeLeftGiftTime.
    void RefreshGiftTime();
    // The free-coins button's hint: its swing and red dot while a video can be watched.
    void RefreshFreeCoinsHint();
    void RefreshPiggyBankIcon();
    void RefreshDailyChallenge();
    void RefreshWallPaper();
    // The wallpaper drawer's grid, from the wallpapers not owned and the list.
    void RefreshWallPaperList();
    void OnRefreshCloud();
    void OnRefreshCloudFinish();
    void RefreshCloudCoin();
    bool IsSelectLevelOpen() const;
    bool IsFreeCoinsHintRunning() const { return static_cast<bool>(twAddDiamond); }

    void OnUIShow(const UIArgs& args) override;
    void OnUIPause(bool cover) override;
    void OnUIResume(bool fromCover) override;
    void OnUIClose() override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    bool SupportIAP() const;
    void ApplyLayout();
    void ApplySoundToggles();
    void RefreshConsentButton();
    void RefreshPlayButton();
    void RefreshFeatureButtons();
    void ChristmasAndPaperMan();
    void ToggleOthers(RectTransform* drawer, Transform* gear);
    void CloseOthers();
    void AttachGiftClock(bool on);
    void Listen(bool on);
    Routine FreeCoinsHintLoop();

    // The level panel's items (owned by LevelModule), in level order.
    std::vector<LevelInfo*> levelInfos;
    Vector3 othersOpenPos, othersOpenPos2;
    float othersHeight = 0;
    Coroutine hintLoop;
    TweenRef twAddDiamond, twCloud, twOthers, twOthersIcon, twWallPaper;
    Action giftClock;
    bool giftClockAttached = false;
    Subscriptions listeners;
};
