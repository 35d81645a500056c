#include "progress/GameModule.h"

#include "core/Client.h"
#include "core/EventModule.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "features/WallPaperModule.h"
#include "platform/AdsModule.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "progress/LevelCounters.h"
#include "progress/PlayerModule.h"
#include "progress/Props.h"
#include "storage/CacheFile.h"
#include "storage/SavedNumber.h"
#include "time/SUtility.h"
#include "time/Utility.h"

#include <algorithm>
#include <cstdio>
#include <variant>

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t FIRST_PRAISE_DELAY = 259200; // three days

// The arithmetic here takes these stamps as seconds: their differences are divided by
// SECONDS_PER_DAY or compared with delays in seconds.
int64_t Now() {
    return SUtility::Stamp_NowDateTime();
}

// A date such as 2031-04-09 needs ten characters and the terminator; snprintf cuts anything longer
// to the buffer.
std::string DateText(const DateTime& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
    return buf;
}

// Reads of the level module; before it exists, the values of a fresh start.
const LevelCounters* Levels() {
    return Client::Ins ? Client::Ins->LevelReads() : nullptr;
}

int LevelPlayNum() {
    const LevelCounters* levels = Levels();
    return levels ? levels->PlayedLevels() : 0;
}

int LevelUnlockMax() {
    const LevelCounters* levels = Levels();
    return levels ? levels->UnlockedMaxLevel() : 1;
}

int LevelCurrent() {
    const LevelCounters* levels = Levels();
    return levels ? levels->LevelInPlay() : 1;
}

// The members of "ModGame" in their written order, each read back from the same row. "Coin",
// "Diamond" and the prop counts moved into the bag: they are written as 0 for older readers of the
// save and never read here. "CurrentPaperIndex" is written and not read back.
using FieldPtr = std::variant<std::monostate, bool GameModule::*, int GameModule::*, int64_t GameModule::*>;
enum class ReadBack { Yes, No };
struct SavedField {
    const char* key;
    FieldPtr member; // monostate: the constant 0
    ReadBack read = ReadBack::Yes;
};

const SavedField SAVED_FIELDS[] = {
    {"PlayedData", &GameModule::playedDate},
    {"FirstLoginDay", &GameModule::FirstLoginDay},
    {"IsLoggedIn", &GameModule::IsLoggedIn},
    {"IsAutoUpload", &GameModule::IsAutoUpload},
    {"IsUpLoadSuccess", &GameModule::IsUpLoadSuccess},
    {"Coin", {}},
    {"Diamond", {}},
    {"TodayTime235959", &GameModule::TodayTime235959},
    {"IsNewGuideFinishLevel1", &GameModule::IsNewGuideFinishLevel1},
    {"IsNewGuideFinishLevel3", &GameModule::IsNewGuideFinishLevel3},
    {"IsNewGuideFinishLevel5", &GameModule::IsNewGuideFinishLevel5},
    {"IsNewGuideFinishLevel8", &GameModule::IsNewGuideFinishLevel8},
    {"IsFirstPraise", &GameModule::IsFirstPraise},
    {"StampFirstPraise", &GameModule::StampFirstPraise},
    {"IsAlreadyPraise", &GameModule::IsAlreadyPraise},
    {"isTriggerShowDalogLogic", &GameModule::isTriggerShowDalogLogic},
    {"QzNewlevelNum", &GameModule::QzNewlevelNum},
    {"Prop_RevokeNum", {}},
    {"Prop_MagicNum", {}},
    {"Prop_ShufflingNum", {}},
    {"CurrentPaperIndex", &GameModule::CurrentPaperIndex, ReadBack::No},
    {"FirstInChristmasDay", &GameModule::FirstInChristmasDay},
    {"IsGetCoin", &GameModule::IsGetCoin},
    {"LocalSaveTime", &GameModule::LocalSaveTime},
    {"IsUploadFinish", &GameModule::IsUploadFinish},
    {"DaysNotPurchased", &GameModule::DaysNotPurchased},
    {"LastBuyTime", &GameModule::LastBuyTime},
};

template <class... F> struct Overloaded : F... { using F::operator()...; };

} // namespace

// ---- ActionList ----

void ActionList::Remove(const Action& action) {
    // Takes out the first equal entry and no more: an action added twice needs two removals, and
    // an unknown one changes nothing.
    auto it = std::find(actions.begin(), actions.end(), action);
    if (it != actions.end()) actions.erase(it);
}

void ActionList::Invoke() const {
    CallSnapshot(actions, snapshot);
}

// ---- Lifecycle ----

GameModule::GameModule() : alive(std::make_shared<GameModule*>(this)) {}

GameModule::~GameModule() {
    // Weak handles held by callbacks that are still registered fail to lock from here on, so those
    // callbacks return without touching the module.
    alive.reset();
    if (tomorrowTimerAdded) Utility::RemoveUpdateTimer(1, tomorrowTimer);
}

// The order of the steps matters: defaults come before ReadSaved, which leaves a field alone when
// its key is absent, and the listener is registered before the first day check. `cb` runs last,
// once the state is complete.
void GameModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    JObjectPtr modGame;
    JTokenPtr member = json ? json->Get("ModGame") : JTokenPtr();
    if (member && member->IsObject()) {
        modGame = member->AsObject();
    } else {
        // A missing member is the normal case of a new save and stays silent; one that is present
        // with the wrong type is logged.
        if (member && member->IsValid())
            Debug::LogError(
                "Save member \"ModGame\" is not an object; the game state starts from its defaults");
        modGame = JObject::New();
    }

    const int64_t now = Now();
    // The date is stamped and reported just when the preference still reads as its default, so
    // later runs leave the first date alone.
    if (FirstOpenGameTime() == FirstOpenGameTime.Default()) {
        const std::string today = DateText(DateTime::Now());
        FirstOpenGameTime(today);
        StatEvent::UserProperty.Trigger({"FirstOpen_Date", today});
    }
    RunQzNewGameTime(now);
    // The start of this run, from which IsNewPlayer measures is_safe_time. It is not written to
    // the save.
    RunAppTime = now;

    // Defaults of a missing key.
    playedDate = 1;
    FirstLoginDay = static_cast<int>(SUtility::Stamp_NowDateDay());
    // Stands when the save has no day end. An older end read from the save replaces it, and that
    // is how isTomorrow below notices a day that changed while the game was closed.
    TodayTime235959 = SUtility::Stamp_Today_23_59_59();
    ReadSaved(modGame);

    // Must follow ReadSaved, as it overrides a saved false. A stamp exactly 259200 seconds old is
    // not enough; one second more is.
    if (now - StampFirstPraise > FIRST_PRAISE_DELAY) IsFirstPraise = true;

    // A borrowed pointer into the wallpaper module's own list, null without that module; Destroy
    // drops it.
    wallpaperInfos = Client::Ins && Client::Ins->WallPaper ? &Client::Ins->WallPaper->Infos : nullptr;
    CopyMirroredPreferences(modGame);

    // Built once and kept, because Destroy needs the same listener to remove it again.
    if (!tomorrowListener) {
        std::weak_ptr<GameModule*> self = alive;
        tomorrowListener = EventListener([self](ClientEvent&, const EventArgs&) {
            if (auto game = self.lock()) (*game)->OnRefreshInfo();
        });
    }
    EventOnTomorrow.Register(tomorrowListener);

    StatEvent::UserProperty.Trigger({"PlayDays", playedDate});

    if (!tomorrowTimerAdded) {
        std::weak_ptr<GameModule*> self = alive;
        tomorrowTimer = Action([self]() {
            if (auto game = self.lock()) (*game)->isTomorrow();
        });
        Utility::AddUpdateTimer(1, tomorrowTimer);
        // Counts as added only while Utility exists; otherwise the flag stays false and a later
        // Init tries again. Removal has to pass the same interval and the same Action.
        tomorrowTimerAdded = Utility::Ins.Get() != nullptr;
    }
    // Has to come after the registration above: isTomorrow moves the day end forward, so a reset
    // raised with no listener would be lost for that day.
    isTomorrow();

    // Zero means no purchase time is recorded, and counting starts now. Otherwise whole days are
    // counted: 200000 seconds give 200000 / 86400 = 2. A clock set back gives 0, not a negative
    // count.
    if (LastBuyTime == 0)
        LastBuyTime = now;
    else
        DaysNotPurchased = static_cast<int>(std::max<int64_t>(0, (now - LastBuyTime) / SECONDS_PER_DAY));

    if (cb) cb();
}

void GameModule::ReadSaved(const JObjectPtr& modGame) {
    const SavedReader in(modGame, "ModGame");
    for (const SavedField& field : SAVED_FIELDS) {
        if (field.read == ReadBack::No) continue;
        std::visit(Overloaded{[](std::monostate) {},
                              [&](bool GameModule::*m) { in.Bool(field.key, this->*m); },
                              [&](int GameModule::*m) { in.Int(field.key, this->*m); },
                              // Every 64-bit member is a time stamp.
                              [&](int64_t GameModule::*m) { in.Stamp(field.key, this->*m); }},
                   field.member);
    }
}

void GameModule::CopyMirroredPreferences(const JObjectPtr& modGame) {
    // The write-once values keep a stamp already in the store; "IsNewPlayer" is not restored.
    mirrored.RestoreAll(modGame);
}

// Clearing the flag lets a later Init add the timer again and keeps the destructor from removing
// it a second time.
void GameModule::Destroy() {
    EventOnTomorrow.Remove(tomorrowListener);
    if (tomorrowTimerAdded) {
        Utility::RemoveUpdateTimer(1, tomorrowTimer);
        tomorrowTimerAdded = false;
    }
    wallpaperInfos = nullptr;
}

JObjectPtr GameModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    for (const SavedField& field : SAVED_FIELDS)
        std::visit(Overloaded{[&](std::monostate) { obj->Add(field.key, 0); },
                              [&](auto GameModule::*m) { obj->Add(field.key, this->*m); }},
                   field.member);
    // The mirrored "IsNewPlayer" is the test's result: running the test leaves its result in the store.
    IsNewPlayer();
    mirrored.SaveAll(*obj);
    return obj;
}

// ---- Day clock ----

bool GameModule::isTomorrow() {
    // Compares today's midnight with the stored end of day. If a day runs from 0 to 86399,
    // midnight 0 lies below 86399 and nothing happens; the next midnight, 86400, is past it and
    // the reset runs. An absence of several days still gives one reset.
    if (SUtility::Stamp_Today_00_00_00() < TodayTime235959) return false;
    // Moved before the event is raised, so a listener that leads back here finds the new day
    // already taken and does not reset twice.
    TodayTime235959 = SUtility::Stamp_Today_23_59_59();
    EventOnTomorrow.Trigger();
    // The reset is persistent state: keep it, so a crash before the next save cannot replay it.
    if (Client::Ins) Client::Ins->Save();
    return true;
}

void GameModule::OnRefreshInfo() {
    ResultLevelNum(QzNewlevelNum);
    FreeCellNums(5);
    DailyGetRewardLimit(0);
    FirstInChristmasDay = false;
    watchAdsTimesToday(0);
    // A new day gives back the full allowance of automatic piggy-bank openings.
    TodayOpenPigTimes(TodayOpenPigTimes.Default());
    IsFirstPigShowed(false);
    IsSecondPigShowed(false);
    playedDate = CountOn(playedDate);
}

void GameModule::Update(float deltaTime) {
    if (AdsColdTime > 0) AdsColdTime = std::max(0.0f, AdsColdTime - deltaTime);
    if (IsTimeLimitRewardShow() || LevelUnlockMax() < ConfigOrDefaults().Time_Pack_Open) return;
    _refreshTime += deltaTime;
    if (_refreshTime > 1.0f) {
        _refreshTime = 0;
        timeleft = GetRealTime();
    }
    if (_refreshTime == 0) RefreshTimeLeftGiftTime.Invoke();
}

void GameModule::OnApplicationPause(bool pause) {
    if (!pause) return;
    // The check must precede the new day end below; written first, that end would hide a day
    // change and skip its reset.
    isTomorrow();
    TodayTime235959 = SUtility::Stamp_Today_23_59_59();
}

void GameModule::OnApplicationQuit() {
    isTomorrow();
    // Set before the save, so the next run reads it back and IsNeedShowGoodReputationDialog can
    // pass its first test.
    if (isAlreadyEnterReputation) isTriggerShowDalogLogic = true;
    TodayTime235959 = SUtility::Stamp_Today_23_59_59();
    if (Client::Ins) Client::Ins->Save();
}

bool GameModule::IsNewPlayer() {
    if (!isNewPlayerStored()) return false;
    if (!Client::Ins) return true;
    const ClientConfig& config = ConfigOrDefaults();
    if (LevelPlayNum() < config.is_safe_level && Now() - RunAppTime < config.is_safe_time) return true;
    isNewPlayerStored(false);
    return false;
}
void GameModule::IsNewPlayer(bool) {
    IsNewPlayer();
}

// Sets the balance rather than adding to it, despite the name. To deposit, read the balance with
// the overload that takes no argument and pass the sum, as AddBankMoney does.
void GameModule::AddBankMoneyNum(int value) {
    bankMoney(value);
    RefreshBankDisplay();
}

const std::vector<std::shared_ptr<WallPaperInfo>>& GameModule::listWallpaperInfos() const {
    // A static empty list, so the returned reference stays valid before Init, after Destroy and
    // without a wallpaper module.
    static const std::vector<std::shared_ptr<WallPaperInfo>> none;
    return wallpaperInfos ? *wallpaperInfos : none;
}

// ---- Adverts ----

bool GameModule::IsCanWatchVideo() const {
    if (AdsColdTime != 0) return false;
    if (Client::Ins && Client::Ins->Ads) return Client::Ins->Ads->IsVideoReady("");
    return false;
}

void GameModule::WatchVideoForCoins(const std::string& scenes, const std::string& page,
                                    std::function<void()> granted) {
    // The click events are raised at once; coins, cooldown and finish events wait for the callback
    // given to Ads_ShowVideo.
    StatEvent::AdRewardAnyClick.Trigger({"scenes", scenes, "local", page});
    StatEvent::AdRewardGetCoinClick.Trigger({"local", page});
    Utility::Ads_ShowVideo([scenes, page, granted = std::move(granted)] {
        // Looked up again because the callback may run later than the call. If the client, player
        // or game module is gone, nothing is paid and `granted` is not called.
        Client* client = Client::Ins.Get();
        if (!client || !client->Player || !client->Game) return;
        client->Player->AddCoin(ADS_REWARD_COIN, false);
        client->Game->AdsColdTime = ADS_COLDTIME;
        Notices::Tip("GAMECLIENT_GAMEMODULE_ADDCOIN", ADS_REWARD_COIN);
        StatEvent::AdRewardAnyFinish.Trigger({"scenes", scenes, "local", page});
        StatEvent::AdRewardGetCoinFinish.Trigger({"local", page});
        if (granted) granted();
    });
}

// ---- Piggy bank ----

int GameModule::PiggyBankCoinLimit() const {
    // Reads TargetCoinArrayMiddle, not the capacity that isBankFull compares with. A grade other
    // than 0 or 1 must not index the array, so it is logged and takes entry 0.
    const int grade = CurrentGrade();
    if (grade == 0 || grade == 1) return TargetCoinArrayMiddle[grade];
    Debug::LogError("Error in PiggyBankCoinLimit");
    return TargetCoinArrayMiddle[0];
}

namespace {
// The capacity of a grade; a grade the bank cannot have (a damaged preference) is read as grade 0.
int Capacity(int grade) {
    if (grade == 0 || grade == 1) return GameModule::TargetCoinArray[grade];
    Debug::LogError("Piggy bank grade " + std::to_string(grade) +
                    " is not 0 or 1; the grade-0 capacity is used");
    return GameModule::TargetCoinArray[0];
}
} // namespace

bool GameModule::isBankFull() const {
    // Exactly the capacity counts as full, which is the balance AddBankMoney leaves after
    // trimming.
    return AddBankMoneyNum() >= Capacity(CurrentGrade());
}

void GameModule::AddBankMoney() {
    AddBankRandomBlockNum += 1;
    const int threshold = ADD_BANK_RANDOM_BLOCK + Random::Range(-1, 2);
    if (AddBankRandomBlockNum >= threshold) {
        const int deposit = ADDBANK_MONEY_PER_GET + Random::Range(-10, 11);
        AddBankMoneyNum(CountOn(AddBankMoneyNum(), deposit));
        AddBankRandomBlockNum = 0;
        if (!isBankFull()) EventOnCurrencyEffect.Trigger({Vector3(0, -60, 0), CurrencyType::Coin, 0});
        const int capacity = Capacity(CurrentGrade());
        if (AddBankMoneyNum() > capacity) AddBankMoneyNum(capacity);
    }
    RefreshBankDisplay();
}

void GameModule::RefreshBankDisplay() const {
    EventOnRefreshBank.Trigger();
}

void GameModule::ChangeTargetGrade() {
    // Switches between grades 0 and 1. Any other stored grade is left alone, and the day's opening
    // state is then not reset either.
    const int grade = CurrentGrade();
    if (grade == 0)
        CurrentGrade(1);
    else if (grade == 1)
        CurrentGrade(0);
    else
        return;
    OnGradeChange();
}

void GameModule::OnGradeChange() {
    TodayOpenPigTimes(TodayOpenPigTimes.Default());
    PigTime(0);
    IsCanCountPigTimes(false);
    IsFirstPigShowed(false);
    IsSecondPigShowed(false);
}

void GameModule::RemoveOpenPigTime() {
    // Applies no lower bound: from 0 it stores -1. Call it only while openings remain.
    TodayOpenPigTimes(TodayOpenPigTimes() - 1);
}

// ---- Time-limited gift ----

void GameModule::SetTimeLimitGiftTime() {
    // A stamp other than 0 means the gift is already running, so repeated calls do not restart its
    // countdown.
    if (FirstShowTimeLimitGiftTime() != 0) return;
    FirstShowTimeLimitGiftTime(Now());
    IsFirstTimeLimitGiftShow(true);
}

int64_t GameModule::GetRealTime() {
    const int64_t first = FirstShowTimeLimitGiftTime();
    if (first == 0) return 0;
    const int64_t span = ConfigOrDefaults().Time_Pack_left_time;
    const int64_t left = first + span - Now();
    if (left <= 0) {
        IsTimeLimitRewardShow(true);
        return 0;
    }
    // A clock set back before the first showing gives no more than the whole span.
    return std::min(left, span);
}

// ---- Rating, guide, cloud ----

bool GameModule::IsNeedShowGoodReputationDialog() const {
    if (!isTriggerShowDalogLogic) return false;
    const int d = DateTime::Now().Day() - DateTimeExt::ToDateTime(RunQzNewGameTime()).Day();
    if (d % 2 != 0) return false;
    // Exactly three, not three or more: with a baseline of 7 this holds at 10 and no longer at 11.
    return QzNewlevelNum - ResultLevelNum() == 3;
}

void GameModule::CheckGuide(bool isNeedWait, std::function<void()> action) {
    if (isNeedWait && !isStartGuide && Client::Ins) {
        // Polled once a frame on the client's object, so the wait ends with the client.
        auto wait = [](std::weak_ptr<GameModule*> self, std::function<void()> action) -> Routine {
            // The handle and the action are parameters, not captures: a coroutine keeps its own
            // copies of parameters, while captures would belong to a lambda object that is gone
            // once CheckGuide returns.
            while (true) {
                auto game = self.lock();
                if (!game) co_return;
                if ((*game)->isStartGuide) break;
                // The module may be destroyed during this wait even though `game` still holds the
                // handle. Nothing may be read through `game` afterwards; the next round locks
                // again.
                co_await NextFrame{};
            }
            if (action) action();
            // Locked afresh because the action may have ended the module.
            if (auto game = self.lock()) (*game)->isStartGuide = false;
        };
        Client::Ins->StartCoroutine(wait(alive, std::move(action)));
        return;
    }
    // Also reached when a wait was asked for but the guide has already started or there is no
    // client to run the coroutine.
    if (action) action();
    isStartGuide = false;
}

void GameModule::CheckCloudSave() {
    DoUpload();
}

void GameModule::DoUpload() {
    if (!Client::Ins || !ConfigOrDefaults().IsConnectSNS) return;
    if (!Client::Ins->Player || Client::Ins->Player->UID.empty()) return;

    EventOnRefreshCloud.Trigger();
    const std::string path = CacheFile::RootDir() + Client::SAVE_FILE;
    std::weak_ptr<GameModule*> self = alive;
    NativeModule::CheckCloudArchive(path, [self, path](const JObjectPtr& answer) {
        auto game = self.lock();
        if (!game || !answer) return;
        GameModule* module = *game;
        const int64_t cloudTime = answer->Get("UpdatedTime")->OptLong(0);
        if (module->LastUploadTime() >= cloudTime) {
            NativeModule::UploadCloudArchive(path, [self](const JObjectPtr& uploaded) {
                auto game = self.lock();
                if (!game || !uploaded) return;
                (*game)->IsUpLoadSuccess = true;
                (*game)->LastUploadTime(uploaded->Get("UpdatedTime")->OptLong(0));
                if (Client::Ins) Client::Ins->Save();
            });
        } else {
            module->IsAutoUpload = false;
            module->IsUpLoadSuccess = false;
            EventOnRefreshCloudFinish.Trigger();
            if (Client::Ins) Client::Ins->Save();
        }
    });
    EventOnRefreshCloudFinish.Trigger();
}

// ---- Wallpapers ----

void GameModule::ChangeWallpaper(int index) {
    // Set before the events, so their listeners see the new index.
    CurrentPaperIndex = index;
    StatEvent::ChangeWallpaper.Trigger({"level", LevelCurrent(), "id", index});
    EventOnRefreshWallPaper.Trigger();
    RefreshWallPaperlockList();
}

bool GameModule::ChooseWallpaper(int id) {
    WallPaperModule* papers = Client::Ins ? Client::Ins->WallPaper : nullptr;
    std::shared_ptr<WallPaperInfo> info = papers ? papers->GetWallPaperInfoByID(id) : nullptr;
    if (!info || !info->IsUsable()) return false;
    papers->UsePaper(id);
    ChangeWallpaper(id);
    return true;
}

bool GameModule::GrantWallpaper(int id) {
    WallPaperModule* papers = Client::Ins ? Client::Ins->WallPaper : nullptr;
    if (!papers || !papers->Grant(id)) return false;
    RefreshWallPaperlockList();
    return true;
}

void GameModule::RefreshWallPaperlockList() {
    // Rebuilt from nothing on each call, as item IDs of the wallpapers still locked. Each locked
    // entry must have its Data.
    listwallpaperdonthaveInfos.clear();
    for (const auto& info : listWallpaperInfos())
        if (info && !info->IsUnlock()) listwallpaperdonthaveInfos.push_back(info->Data->ID);
}

// ---- Purchases ----

void GameModule::AddItemIAP(int type, int num) {
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    const PropRule* prop = FindPropByGrantCode(type);
    if (player && prop) player->AddItem(prop->type, num);
    EventOnRefreshPropNum.Trigger();
}

namespace {
// Needed for the multiplied bank payouts: 1000000000 coins times 5 is 5000000000 in 64 bits, which
// comes out as 2147483647 instead of wrapping.
int Clamp32(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

void GameModule::GrantPurchase(const std::vector<std::pair<ItemTypeIAP, int>>& goods) {
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    auto addCoin = [player](int64_t coins) {
        if (player) player->AddCoin(Clamp32(coins), false);
    };
    for (const auto& [kind, amount] : goods) {
        if (const PropRule* prop = FindPropByGoods(kind)) {
            AddItemIAP(prop->grantCode, amount);
            continue;
        }
        switch (kind) {
        case ItemTypeIAP::Coin:
            addCoin(amount);
            break;
        case ItemTypeIAP::Bank_GetCoin_1:
        case ItemTypeIAP::Bank_GetCoin_3:
        case ItemTypeIAP::Bank_GetCoin_5: {
            const int factor = kind == ItemTypeIAP::Bank_GetCoin_1   ? 1
                               : kind == ItemTypeIAP::Bank_GetCoin_3 ? 3
                                                                     : 5;
            addCoin(static_cast<int64_t>(AddBankMoneyNum()) * factor);
            AddBankMoneyNum(0);
            break;
        }
        case ItemTypeIAP::FirstPackage:
            IsBuyNewPlayReward(true);
            // With the pack's other goods, so an order delivered at a later start pays it too.
            GrantWallpaper(NEW_PLAYER_WALLPAPER);
            break;
        case ItemTypeIAP::FirstLimitTimePackage:
            IsTimeLimitRewardShow(true);
            break;
        case ItemTypeIAP::ChristmasPackage:
            if (!Client::Ins || !Client::Ins->DeliverChristmasPackage()) IsChristmasRewardShow(true);
            break;
        case ItemTypeIAP::NormalTurnPackage:
        case ItemTypeIAP::DiscountTurnPackage:
            // The lucky-turn module keeps the spins; without it the purchase cannot be recorded.
            if (Client::Ins && Client::Ins->Event &&
                Client::Ins->Event->ListenerCount(EventOnTurnPackageBought) > 0)
                EventOnTurnPackageBought.Trigger({kind});
            else
                Debug::LogError(
                    std::string("Purchase of ") +
                    (kind == ItemTypeIAP::NormalTurnPackage ? "a lucky-turn spin" : "the discounted spin") +
                    ": no lucky-turn module to record it in");
            break;
        case ItemTypeIAP::PigGradeZero:
        case ItemTypeIAP::PigGradeOne:
            addCoin(AddBankMoneyNum());
            AddBankMoneyNum(0);
            DaysNotPurchased = 0;
            LastBuyTime = Now();
            ChangeTargetGrade();
            break;
        case ItemTypeIAP::Diamond:
        case ItemTypeIAP::WatchADGetCoin:
            break;
        default:
            Debug::LogError("Purchase goods of unknown kind " + std::to_string(static_cast<int>(kind)) +
                            " ignored");
            break;
        }
    }
    if (Client::Ins) Client::Ins->Save();
}

bool GameModule::CountWinScreen(int ratingWin) {
    QzNewlevelNum = CountOn(QzNewlevelNum);
    if (Client* client = Client::Ins.Get()) client->Save();
    return QzNewlevelNum == ratingWin || IsNeedShowGoodReputationDialog();
}

void GameModule::OfferFirstPraise(int level, bool normalGame) {
    const ClientConfig& config = ConfigOrDefaults();
    const int every = config.rate_open;
    const bool due = every == -1 || (every > 0 && level % every == 0);
    // The flag of a store prompt no screen of this client opens; kept for the save.
    if (!IsAlreadyPraise && IsFirstPraise && normalGame && config.SupportReview && due) IsFirstPraise = false;
}
