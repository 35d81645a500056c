#pragma once
// The game-wide state that belongs to no single feature: counters and flags that survive restarts,
// the daily reset, the piggy bank, the time-limited gift's clock, the ad-for-coins cool-down, the
// rating prompt rule, the cloud upload after a level, the wallpapers not yet owned, and the shared
// economy events. Saved under "ModGame"; most preference values are mirrored into it.
//
// Time stamps are local wall-clock seconds (SUtility::Stamp_NowDateTime) unless said otherwise.
#include "config/ClientConfig.h"
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "events/Delegate.h"
#include "events/SnapshotBuffer.h"
#include "progress/ItemType.h"
#include "progress/PrefMirrors.h"
#include "progress/WalletEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class WallPaperInfo;

// A multicast callback that screens attach to and detach from.
class ActionList {
  public:
    void Add(const Action& action) { actions.push_back(action); }
    void Remove(const Action& action);
    // Calls a snapshot, so a callback may detach itself.
    void Invoke() const;
    bool Empty() const { return actions.empty(); }

  private:
    std::vector<Action> actions;
    mutable SnapshotBuffer<Action> snapshot;
};

// PROP_COST, EventOnRefreshCoinDiamond and EventOnRefreshPropNum come from WalletEvents.
class GameModule : public BaseModule, public WalletEvents {
  private:
    // The preference values mirrored into "ModGame". Each enrols itself while the module is
    // constructed, so the list is declared before all of them.
    PrefMirrors mirrored;
    PrefMirror Mirror(const char* member, PrefRestore restore = PrefRestore::OnStart) {
        return {&mirrored, member, restore};
    }

  public:
    static constexpr int PROP_COST_IN_SHOP = 100;     // coins per prop in the shop
    static constexpr int PROP_NUM_IN_SHOP = 1;        // props per shop purchase
    static constexpr int ADS_REWARD_COIN = 100;       // coins for watching an advert
    static constexpr float ADS_COLDTIME = 120.0f;     // seconds of cool-down after that reward
    static constexpr int ADD_BANK_RANDOM_BLOCK = 4;   // mean triples between piggy-bank deposits
    static constexpr int ADDBANK_MONEY_PER_GET = 25;  // mean coins per deposit
    static constexpr int NEW_PLAYER_WALLPAPER = 1010; // the new-player pack's wallpaper

    // A new local calendar day began (no arguments).
    static inline ClientEvent EventOnTomorrow;
    // The play screen re-applies its tray slots.
    static inline ClientEvent EventOnRefreshCellState;
    // The main menu's wallpaper refreshes.
    static inline ClientEvent EventOnRefreshWallPaper;
    // Sock counters refresh.
    static inline ClientEvent EventOnReFreshSockNum;
    // A cloud operation started / ended.
    static inline ClientEvent EventOnRefreshCloud;
    static inline ClientEvent EventOnRefreshCloudFinish;
    // Coins fly into the play screen's counter. Arguments: the start as an offset on the play screen
    // (Vector3), the CurrencyType, the amount shown (int; 0 for a piggy-bank deposit).
    static inline ClientEvent EventOnCurrencyEffect;
    // The piggy bank's coins changed: the play screen's bank button refreshes (no arguments).
    static inline ClientEvent EventOnRefreshBank;
    // The piggy-bank prompt opens. Argument: the page it opens from (std::string).
    static inline ClientEvent EventOnShowPiggyBank;
    // A lucky-turn pack was delivered. Argument: the ItemTypeIAP. The lucky-turn module records it.
    static inline ClientEvent EventOnTurnPackageBought;

    GameModule();
    ~GameModule() override;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    // The wallpapers not owned yet, for the trial offers, once every module has read its save.
    void Ready() override { RefreshWallPaperlockList(); }
    void Destroy() override;
    std::string ToJsonKey() const override { return "ModGame"; }
    JObjectPtr ToJsonValue() override;

    // The daily check: true once per new local day (raising EventOnTomorrow), false otherwise.
    // Several skipped days give one reset.
    bool isTomorrow();
    // The daily reset, run on EventOnTomorrow.
    void OnRefreshInfo();
    // The per-frame step: ad cool-down and gift clock. Utility calls it every frame once the client
    // is initialised; `deltaTime` is the frame's scaled time in seconds.
    void Update(float deltaTime) override;
    // Application pause (true) / resume (false), and quit (which saves).
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

    // ---- Saved in "ModGame" ----
    int playedDate = 1;    // calendar days on which the game ran
    int FirstLoginDay = 0; // day number (days since 1970-01-01) of the first start
    bool IsLoggedIn = false;
    bool IsAutoUpload = false;
    bool IsUpLoadSuccess = false;
    int64_t TodayTime235959 = 0; // last second of the day of the last daily reset
    bool IsNewGuideFinishLevel1 = false;
    bool IsNewGuideFinishLevel3 = false;
    bool IsNewGuideFinishLevel5 = false;
    bool IsNewGuideFinishLevel8 = false;
    bool IsFirstPraise = true;
    int64_t StampFirstPraise = 0;
    bool IsAlreadyPraise = false;
    bool isTriggerShowDalogLogic = false; // the rating dialog may be shown again
    int QzNewlevelNum = 0;                // win screens shown
    bool FirstInChristmasDay = false;     // see TakeFirstInChristmasDay
    bool IsGetCoin = false;               // the first-upload bonus was paid
    int64_t LocalSaveTime = 0;            // set by Client::Save
    bool IsUploadFinish = false;
    int DaysNotPurchased = 0;
    int64_t LastBuyTime = 0;
    int CurrentPaperIndex = 0; // written, never read back

    // ---- Preference values ----
    // Each is read as `PigTime()` and written as `PigTime(0)`. A value given a "ModGame" member is
    // mirrored into it on every save, in the order of these declarations, and copied back into the
    // store at start-up (see Pref).
    Pref<int64_t> LastUploadTime{"LastUploadTime", 0}; // cloud time stamp of the last upload
    Pref<int> ResultLevelNum{"ResultLevelNum", 0};     // QzNewlevelNum at the last daily reset
    Pref<int> CurrentGrade{"CurrentGrade", 0};         // piggy-bank grade, 0 or 1
    // Automatic piggy-bank openings left.
    Pref<int> TodayOpenPigTimes{"TodayOpenPigTimes", FromConfig(&ClientConfig::piggy_show_limit)};
    Pref<int> PigTime{"PigTime", 0}; // level ends counted towards the next periodic opening
    Pref<bool> IsCanCountPigTimes{"IsCanCountPigTimes", false};
    Pref<bool> IsFirstPigShowed{"IsShowedPig", false};
    Pref<bool> IsSecondPigShowed{"IsSecondPigShowed", false};
    // Rewarded videos completed today.
    static inline Pref<int> watchAdsTimesToday{"watchAdsTimesToday", 0};

    Pref<int> FreeCellNums{"freeTimeForCell", 5, Mirror("FreeCellNums")};
    Pref<bool> IsBuyNewPlayReward{"isBuyNewPlayReward", false, Mirror("IsBuyNewPlayReward")};
    Pref<bool> IsFirstTimeLimitGiftShow{"isFirstTimeLimitGiftShow", false,
                                        Mirror("IsFirstTimeLimitGiftShow")};
    Pref<int64_t> FirstShowTimeLimitGiftTime{"firstShowTimeLimitGiftTime", 0,
                                             Mirror("FirstShowTimeLimitGiftTime"), PrefWrite::Once};
    Pref<bool> isShowRequestTracking{"isShowRequestTracking", false, Mirror("isShowRequestTracking")};
    // "yyyy-MM-dd" of the first start on this device.
    Pref<std::string> FirstOpenGameTime{"FirstOpenGameTime", "0", Mirror("FirstOpenGameTime"),
                                        PrefWrite::Once};
    // The first start on this device.
    Pref<int64_t> RunQzNewGameTime{"RunQzNewGameTime", 0, Mirror("RunQzNewGameTime"), PrefWrite::Once};
    Pref<bool> IsTimeLimitRewardShow{"isTimeLimitRewardShow", false, Mirror("IsTimeLimitRewardShow")};
    Pref<bool> IsChristmasRewardShow{"IsChristmasRewardShow", false, Mirror("IsChristmasRewardShow")};
    // The new-player test; writing re-runs the test and ignores the value.
    bool IsNewPlayer();
    void IsNewPlayer(bool ignored);

  private:
    // The test's last result.
    Pref<bool> isNewPlayerStored{"IsNewPlayer", true, Mirror("IsNewPlayer", PrefRestore::Never)};

  public:
    Pref<int> WatchAdsTimes{"watchAdsTimes", 0, Mirror("WatchAdsTimes")};
    Pref<int> DailyGetRewardLimit{"DailyGetRewardLimit", 0, Mirror("DailyGetRewardLimit")};
    // Coins in the piggy bank; writing refreshes the play screen's counter.
    int AddBankMoneyNum() const { return bankMoney(); }
    void AddBankMoneyNum(int value);

  private:
    Pref<int> bankMoney{"AddBankMoneyNum", 0, Mirror("AddBankMoneyNum")};

  public:
    // ---- Plain run-time fields ----
    bool isAlreadyEnterReputation = false; // the rating dialog was opened in this run
    int64_t RunAppTime = 0;                // start of this run
    int64_t timeleft = 0;                  // seconds left on the gift, refreshed once a second
    float AdsColdTime = 0;                 // seconds
    int AddBankRandomBlockNum = 0;
    static constexpr int TargetCoinArray[2] = {1500, 2500};
    static constexpr int TargetCoinArrayMiddle[2] = {1000, 2000};
    std::vector<int> listwallpaperdonthaveInfos;
    bool isStartGuide = false;
    // Attached by the screens that show the gift clock; called about once a second.
    ActionList RefreshTimeLeftGiftTime;

    // The wallpaper module's list (the same list, not a copy); empty before it exists.
    const std::vector<std::shared_ptr<WallPaperInfo>>& listWallpaperInfos() const;

    // ---- Operations ----
    // False during the cool-down; otherwise whether a rewarded video is ready.
    bool IsCanWatchVideo() const;
    // The coins-for-a-video offer: reports the click, asks for the video, and only when it was
    // watched to the end grants ADS_REWARD_COIN coins (with their toast), starts the cool-down,
    // reports the finish and runs `granted` (a screen's coin fly-in). `scenes` and `page` label the
    // reports. The reward goes to the running client even when the screen closed meanwhile.
    static void WatchVideoForCoins(const std::string& scenes, const std::string& page,
                                   std::function<void()> granted = nullptr);

    // The half-full mark of the current grade (1000 or 2000).
    int PiggyBankCoinLimit() const;
    bool isBankFull() const;
    // Called once per cleared triple.
    void AddBankMoney();
    void ChangeTargetGrade();
    void OnGradeChange();
    void RemoveOpenPigTime();

    // Starts the gift clock, once.
    void SetTimeLimitGiftTime();
    // Seconds left on the gift, at most Config.Time_Pack_left_time (a clock set back); 0 before it was
    // shown and once it is over (then marks it over).
    int64_t GetRealTime();

    bool IsNeedShowGoodReputationDialog() const;
    // The rating dialog's state: opened in this run; rated (false) or closed unrated (true, it may
    // be offered again).
    void EnterReputation() { isAlreadyEnterReputation = true; }
    void SetReputationRetry(bool retry) { isTriggerShowDalogLogic = retry; }
    // A win screen was shown: counts it in QzNewlevelNum and saves. Whether the rating dialog is due
    // now: on the `ratingWin`-th win screen, or whenever IsNeedShowGoodReputationDialog holds.
    bool CountWinScreen(int ratingWin);
    // The first store prompt of a Normal level's win (`normalGame`) is spent once (IsFirstPraise)
    // when reviews are supported and the level is due by `rate_open` (-1: every level).
    void OfferFirstPraise(int level, bool normalGame);
    // The play screen shows the wallpaper in use.
    void ShowingWallPaper(int index) { CurrentPaperIndex = index; }
    // Runs `action` (at once, or once isStartGuide turns true when `isNeedWait`), then clears
    // isStartGuide.
    void CheckGuide(bool isNeedWait, std::function<void()> action);
    void CheckCloudSave();
    void DoUpload();

    void ChangeWallpaper(int index);
    void RefreshWallPaperlockList();
    // The daily wheel closed during the December activity: whether the activity board is due (the
    // day's FirstInChristmasDay), which it clears.
    bool TakeFirstInChristmasDay() {
        const bool due = FirstInChristmasDay;
        FirstInChristmasDay = false;
        return due;
    }
    // The wallpaper grid's choice: uses wallpaper `id` (WallPaperModule::UsePaper) and records it as
    // ChangeWallpaper does. False, nothing changed, for an unknown id or one the player cannot use yet.
    bool ChooseWallpaper(int id);
    // The new-player pack's wallpaper (WallPaperModule::Grant), then the list of those not owned.
    bool GrantWallpaper(int id);

    // Grants props by purchase code (1 undo, 2 magic, 3 shuffle); raises EventOnRefreshPropNum always.
    void AddItemIAP(int type, int num);
    // The grants of a completed purchase: each [kind, amount] of the goods list, then one save.
    void GrantPurchase(const std::vector<std::pair<ItemTypeIAP, int>>& goods);

  private:
    void ReadSaved(const JObjectPtr& modGame);
    void CopyMirroredPreferences(const JObjectPtr& modGame);
    void RefreshBankDisplay() const;

    // Host answers arrive a frame later; they hold a weak share of this and drop out once the module
    // is gone.
    std::shared_ptr<GameModule*> alive;
    const std::vector<std::shared_ptr<WallPaperInfo>>* wallpaperInfos = nullptr;
    EventListener tomorrowListener;
    Action tomorrowTimer;
    bool tomorrowTimerAdded = false;
    float _refreshTime = 0;
};
