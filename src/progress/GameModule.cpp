#include "progress/GameModule.h"

#include "core/Client.h"
#include "core/EventModule.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "events/SUtility.h"
#include "events/Utility.h"
#include "engine/Math.h"
#include "features/WallPaperModule.h"
#include "platform/AdsModule.h"
#include "play/LevelModule.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "progress/PlayerModule.h"
#include "storage/CacheFile.h"
#include "storage/PlayerPrefsAES.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace {

// Preference keys.
constexpr const char* KEY_LAST_UPLOAD_TIME = "LastUploadTime";
constexpr const char* KEY_RUN_QZ_NEW_GAME_TIME = "RunQzNewGameTime";
constexpr const char* KEY_RESULT_LEVEL_NUM = "ResultLevelNum";
constexpr const char* KEY_FREE_CELL = "freeTimeForCell";
constexpr const char* KEY_BUY_NEW_PLAY_REWARD = "isBuyNewPlayReward";
constexpr const char* KEY_FIRST_GIFT_SHOW = "isFirstTimeLimitGiftShow";
constexpr const char* KEY_FIRST_GIFT_TIME = "firstShowTimeLimitGiftTime";
constexpr const char* KEY_REQUEST_TRACKING = "isShowRequestTracking";
constexpr const char* KEY_FIRST_OPEN_GAME_TIME = "FirstOpenGameTime";
constexpr const char* KEY_TIME_LIMIT_REWARD_SHOW = "isTimeLimitRewardShow";
constexpr const char* KEY_CHRISTMAS_REWARD_SHOW = "IsChristmasRewardShow";
constexpr const char* KEY_NEW_PLAYER = "IsNewPlayer";
constexpr const char* KEY_CURRENT_GRADE = "CurrentGrade";
constexpr const char* KEY_TODAY_OPEN_PIG = "TodayOpenPigTimes";
constexpr const char* KEY_PIG_TIME = "PigTime";
constexpr const char* KEY_COUNT_PIG = "IsCanCountPigTimes";
constexpr const char* KEY_FIRST_PIG = "IsShowedPig";
constexpr const char* KEY_SECOND_PIG = "IsSecondPigShowed";
constexpr const char* KEY_WATCH_ADS = "watchAdsTimes";
constexpr const char* KEY_DAILY_REWARD_LIMIT = "DailyGetRewardLimit";
constexpr const char* KEY_BANK_MONEY = "AddBankMoneyNum";
constexpr const char* KEY_WATCH_ADS_TODAY = "watchAdsTimesToday";

constexpr const char* FIRST_OPEN_UNSET = "0";
constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t FIRST_PRAISE_DELAY = 259200; // three days

int64_t Now() {
    return SUtility::Stamp_NowDateTime();
}

// A stored value that is not readable as its type is read as the default and reported once per key
// and text (the per-frame step reads some of them every frame).
void ReportUnreadable(std::string_view key, const std::string& text) {
    static std::set<std::string> reported;
    if (!reported.insert(std::string(key) + '\n' + text).second) return;
    Debug::LogWarning("Preference \"" + std::string(key) + "\" holds \"" + text +
                      "\", not a value of its type; the default is used");
}

int PrefInt(std::string_view key, int def) {
    const int value = PlayerPrefsAES::GetInt(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key);
            text && PlayerPrefsAES::GetInt(key, def + 1) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

int64_t PrefLong(std::string_view key, int64_t def) {
    const int64_t value = PlayerPrefsAES::GetLong(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key);
            text && PlayerPrefsAES::GetLong(key, def + 1) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

bool PrefBool(std::string_view key, bool def) {
    const bool value = PlayerPrefsAES::GetBool(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key); text && PlayerPrefsAES::GetBool(key, !def) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

std::string DateText(const DateTime& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
    return buf;
}

const ClientConfig* Config() {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config.get() : nullptr;
}

int PiggyShowLimit() {
    const ClientConfig* config = Config();
    return config ? config->piggy_show_limit : ClientConfig().piggy_show_limit;
}

// Reads of the level module; before it exists, the values of a fresh start.
int LevelPlayNum() {
    if (Client::Ins && Client::Ins->Level) return Client::Ins->Level->PlayNum;
    return 0;
}

int LevelUnlockMax() {
    if (Client::Ins && Client::Ins->Level) return Client::Ins->Level->UnlockMaxLevel;
    return 1;
}

int LevelCurrent() {
    if (Client::Ins && Client::Ins->Level) return Client::Ins->Level->CurrentLevel;
    return 1;
}

// Typed reads of "ModGame": an absent key keeps `field`; a value of another kind is logged and keeps
// it too.
class SavedReader {
  public:
    explicit SavedReader(const JObjectPtr& obj) : obj(obj) {}

    bool Has(const char* key) const { return Find(key) != nullptr; }
    // Each returns whether `field` was set.
    bool Bool(const char* key, bool& field) const {
        JToken* node = Find(key);
        if (!node) return false;
        if (node->Kind() != JKind::Bool) return Bad(key, node);
        field = node->AsBool();
        return true;
    }
    bool Int(const char* key, int& field) const {
        JToken* node = Find(key);
        if (!node) return false;
        if (node->Kind() != JKind::Int) return Bad(key, node);
        field = node->AsInt();
        return true;
    }
    bool Long(const char* key, int64_t& field) const {
        JToken* node = Find(key);
        if (!node) return false;
        if (node->Kind() != JKind::Int && node->Kind() != JKind::Long) return Bad(key, node);
        field = node->AsLong();
        return true;
    }
    // The present value as text; nullopt when absent or not a text (logged).
    std::optional<std::string> Text(const char* key) const {
        if (JToken* node = Find(key)) {
            if (const std::string* text = node->GetString()) return *text;
            Bad(key, node);
        }
        return std::nullopt;
    }

  private:
    JToken* Find(const char* key) const {
        JToken* node = obj->TryGet(key);
        return node && !node->IsNone() ? node : nullptr;
    }
    static bool Bad(const char* key, const JToken* node) {
        Debug::LogError(std::string("ModGame.") + key + " holds " + node->ToString() +
                        ", not a value of its type; the default is kept");
        return false;
    }
    JObjectPtr obj;
};

} // namespace

// ---- ActionList ----

void ActionList::Remove(const Action& action) {
    auto it = std::find(actions.begin(), actions.end(), action);
    if (it != actions.end()) actions.erase(it);
}

void ActionList::Invoke() const {
    const std::vector<Action> snapshot = actions;
    for (const Action& action : snapshot)
        if (action) action();
}

// ---- Lifecycle ----

GameModule::GameModule() : alive(std::make_shared<GameModule*>(this)) {}

GameModule::~GameModule() {
    alive.reset();
    if (tomorrowTimerAdded) Utility::RemoveUpdateTimer(1, tomorrowTimer);
}

void GameModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    JObjectPtr modGame;
    JTokenPtr member = json ? json->Get("ModGame") : JTokenPtr();
    if (member && member->IsObject()) {
        modGame = member->AsObject();
    } else {
        if (member && member->IsValid())
            Debug::LogError(
                "Save member \"ModGame\" is not an object; the game state starts from its defaults");
        modGame = JObject::New();
    }

    const int64_t now = Now();
    if (FirstOpenGameTime() == FIRST_OPEN_UNSET) {
        const std::string today = DateText(DateTime::Now());
        FirstOpenGameTime(today);
        StatEvent::UserProperty.Trigger({"FirstOpen_Date", today});
    }
    RunQzNewGameTime(now);
    RunAppTime = now;

    // Defaults of a missing key.
    playedDate = 1;
    FirstLoginDay = static_cast<int>(SUtility::Stamp_NowDateDay());
    TodayTime235959 = SUtility::Stamp_Today_23_59_59();
    ReadSaved(modGame);

    if (now - StampFirstPraise > FIRST_PRAISE_DELAY) IsFirstPraise = true;

    wallpaperInfos = Client::Ins && Client::Ins->WallPaper ? &Client::Ins->WallPaper->Infos : nullptr;
    CopyMirroredPreferences(modGame);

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
        tomorrowTimerAdded = Utility::Ins.Get() != nullptr;
    }
    isTomorrow();

    if (LastBuyTime == 0)
        LastBuyTime = now;
    else
        DaysNotPurchased = static_cast<int>(std::max<int64_t>(0, (now - LastBuyTime) / SECONDS_PER_DAY));

    if (cb) cb();
}

void GameModule::ReadSaved(const JObjectPtr& modGame) {
    const SavedReader in(modGame);
    in.Int("PlayedData", playedDate);
    in.Int("FirstLoginDay", FirstLoginDay);
    in.Bool("IsLoggedIn", IsLoggedIn);
    in.Bool("IsAutoUpload", IsAutoUpload);
    in.Bool("IsUpLoadSuccess", IsUpLoadSuccess);
    in.Long("TodayTime235959", TodayTime235959);
    in.Bool("IsNewGuideFinishLevel1", IsNewGuideFinishLevel1);
    in.Bool("IsNewGuideFinishLevel3", IsNewGuideFinishLevel3);
    in.Bool("IsNewGuideFinishLevel5", IsNewGuideFinishLevel5);
    in.Bool("IsNewGuideFinishLevel8", IsNewGuideFinishLevel8);
    in.Bool("IsFirstPraise", IsFirstPraise);
    in.Long("StampFirstPraise", StampFirstPraise);
    in.Bool("IsAlreadyPraise", IsAlreadyPraise);
    in.Bool("isTriggerShowDalogLogic", isTriggerShowDalogLogic);
    in.Int("QzNewlevelNum", QzNewlevelNum);
    in.Bool("FirstInChristmasDay", FirstInChristmasDay);
    in.Bool("IsGetCoin", IsGetCoin);
    in.Long("LocalSaveTime", LocalSaveTime);
    in.Bool("IsUploadFinish", IsUploadFinish);
    in.Int("DaysNotPurchased", DaysNotPurchased);
    in.Long("LastBuyTime", LastBuyTime);
}

void GameModule::CopyMirroredPreferences(const JObjectPtr& modGame) {
    // Each mirrored value present in "ModGame" goes back to the store; an absent one, or one of the
    // wrong kind (logged), leaves the stored value alone.
    const SavedReader in(modGame);
    auto copyInt = [&](const char* saveKey, const char* prefKey) {
        if (!in.Has(saveKey)) return;
        int value = 0;
        if (in.Int(saveKey, value)) PlayerPrefsAES::SetInt(prefKey, value);
    };
    auto copyBool = [&](const char* saveKey, const char* prefKey) {
        if (!in.Has(saveKey)) return;
        bool value = false;
        if (in.Bool(saveKey, value)) PlayerPrefsAES::SetBool(prefKey, value);
    };
    int64_t stamp = 0;

    copyInt("FreeCellNums", KEY_FREE_CELL);
    copyBool("IsBuyNewPlayReward", KEY_BUY_NEW_PLAY_REWARD);
    copyBool("IsFirstTimeLimitGiftShow", KEY_FIRST_GIFT_SHOW);
    if (in.Has("FirstShowTimeLimitGiftTime") && in.Long("FirstShowTimeLimitGiftTime", stamp))
        FirstShowTimeLimitGiftTime(stamp);
    copyBool("isShowRequestTracking", KEY_REQUEST_TRACKING);
    if (auto text = in.Text("FirstOpenGameTime")) FirstOpenGameTime(*text);
    if (in.Has("RunQzNewGameTime") && in.Long("RunQzNewGameTime", stamp)) RunQzNewGameTime(stamp);
    copyBool("IsTimeLimitRewardShow", KEY_TIME_LIMIT_REWARD_SHOW);
    copyBool("IsChristmasRewardShow", KEY_CHRISTMAS_REWARD_SHOW);
    // "IsNewPlayer" is not restored: the property is evaluated afresh.
    copyInt("WatchAdsTimes", KEY_WATCH_ADS);
    copyInt("DailyGetRewardLimit", KEY_DAILY_REWARD_LIMIT);
    copyInt("AddBankMoneyNum", KEY_BANK_MONEY);
}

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
    obj->Add("PlayedData", playedDate);
    obj->Add("FirstLoginDay", FirstLoginDay);
    obj->Add("IsLoggedIn", IsLoggedIn);
    obj->Add("IsAutoUpload", IsAutoUpload);
    obj->Add("IsUpLoadSuccess", IsUpLoadSuccess);
    obj->Add("Coin", 0);
    obj->Add("Diamond", 0);
    obj->Add("TodayTime235959", TodayTime235959);
    obj->Add("IsNewGuideFinishLevel1", IsNewGuideFinishLevel1);
    obj->Add("IsNewGuideFinishLevel3", IsNewGuideFinishLevel3);
    obj->Add("IsNewGuideFinishLevel5", IsNewGuideFinishLevel5);
    obj->Add("IsNewGuideFinishLevel8", IsNewGuideFinishLevel8);
    obj->Add("IsFirstPraise", IsFirstPraise);
    obj->Add("StampFirstPraise", StampFirstPraise);
    obj->Add("IsAlreadyPraise", IsAlreadyPraise);
    obj->Add("isTriggerShowDalogLogic", isTriggerShowDalogLogic);
    obj->Add("QzNewlevelNum", QzNewlevelNum);
    obj->Add("Prop_RevokeNum", 0);
    obj->Add("Prop_MagicNum", 0);
    obj->Add("Prop_ShufflingNum", 0);
    obj->Add("CurrentPaperIndex", CurrentPaperIndex);
    obj->Add("FirstInChristmasDay", FirstInChristmasDay);
    obj->Add("IsGetCoin", IsGetCoin);
    obj->Add("LocalSaveTime", LocalSaveTime);
    obj->Add("IsUploadFinish", IsUploadFinish);
    obj->Add("DaysNotPurchased", DaysNotPurchased);
    obj->Add("LastBuyTime", LastBuyTime);
    obj->Add("FreeCellNums", FreeCellNums());
    obj->Add("IsBuyNewPlayReward", IsBuyNewPlayReward());
    obj->Add("IsFirstTimeLimitGiftShow", IsFirstTimeLimitGiftShow());
    obj->Add("FirstShowTimeLimitGiftTime", FirstShowTimeLimitGiftTime());
    obj->Add("isShowRequestTracking", isShowRequestTracking());
    obj->Add("FirstOpenGameTime", FirstOpenGameTime());
    obj->Add("RunQzNewGameTime", RunQzNewGameTime());
    obj->Add("IsTimeLimitRewardShow", IsTimeLimitRewardShow());
    obj->Add("IsChristmasRewardShow", IsChristmasRewardShow());
    obj->Add("IsNewPlayer", IsNewPlayer());
    obj->Add("WatchAdsTimes", WatchAdsTimes());
    obj->Add("DailyGetRewardLimit", DailyGetRewardLimit());
    obj->Add("AddBankMoneyNum", AddBankMoneyNum());
    return obj;
}

// ---- Day clock ----

bool GameModule::isTomorrow() {
    if (SUtility::Stamp_Today_00_00_00() < TodayTime235959) return false;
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
    TodayOpenPigTimes(PiggyShowLimit());
    IsFirstPigShowed(false);
    IsSecondPigShowed(false);
    playedDate += 1;
}

void GameModule::Update(float deltaTime) {
    if (AdsColdTime > 0) AdsColdTime = std::max(0.0f, AdsColdTime - deltaTime);
    const ClientConfig* config = Config();
    const int packOpen = config ? config->Time_Pack_Open : ClientConfig().Time_Pack_Open;
    if (IsTimeLimitRewardShow() || LevelUnlockMax() < packOpen) return;
    _refreshTime += deltaTime;
    if (_refreshTime > 1.0f) {
        _refreshTime = 0;
        timeleft = GetRealTime();
    }
    if (_refreshTime == 0) RefreshTimeLeftGiftTime.Invoke();
}

void GameModule::OnApplicationPause(bool pause) {
    if (!pause) return;
    isTomorrow();
    TodayTime235959 = SUtility::Stamp_Today_23_59_59();
}

void GameModule::OnApplicationQuit() {
    isTomorrow();
    if (isAlreadyEnterReputation) isTriggerShowDalogLogic = true;
    TodayTime235959 = SUtility::Stamp_Today_23_59_59();
    if (Client::Ins) Client::Ins->Save();
}

// ---- Preference values ----

int64_t GameModule::LastUploadTime() const {
    return PrefLong(KEY_LAST_UPLOAD_TIME, 0);
}
void GameModule::LastUploadTime(int64_t value) {
    PlayerPrefsAES::SetLong(KEY_LAST_UPLOAD_TIME, value);
}

int64_t GameModule::RunQzNewGameTime() const {
    return PrefLong(KEY_RUN_QZ_NEW_GAME_TIME, 0);
}
void GameModule::RunQzNewGameTime(int64_t value) {
    if (RunQzNewGameTime() == 0) PlayerPrefsAES::SetLong(KEY_RUN_QZ_NEW_GAME_TIME, value);
}

int GameModule::ResultLevelNum() const {
    return PrefInt(KEY_RESULT_LEVEL_NUM, 0);
}
void GameModule::ResultLevelNum(int value) {
    PlayerPrefsAES::SetInt(KEY_RESULT_LEVEL_NUM, value);
}

int GameModule::FreeCellNums() const {
    return PrefInt(KEY_FREE_CELL, 5);
}
void GameModule::FreeCellNums(int value) {
    PlayerPrefsAES::SetInt(KEY_FREE_CELL, value);
}

bool GameModule::IsBuyNewPlayReward() const {
    return PrefBool(KEY_BUY_NEW_PLAY_REWARD, false);
}
void GameModule::IsBuyNewPlayReward(bool value) {
    PlayerPrefsAES::SetBool(KEY_BUY_NEW_PLAY_REWARD, value);
}

bool GameModule::IsFirstTimeLimitGiftShow() const {
    return PrefBool(KEY_FIRST_GIFT_SHOW, false);
}
void GameModule::IsFirstTimeLimitGiftShow(bool value) {
    PlayerPrefsAES::SetBool(KEY_FIRST_GIFT_SHOW, value);
}

int64_t GameModule::FirstShowTimeLimitGiftTime() const {
    return PrefLong(KEY_FIRST_GIFT_TIME, 0);
}
void GameModule::FirstShowTimeLimitGiftTime(int64_t value) {
    if (FirstShowTimeLimitGiftTime() == 0) PlayerPrefsAES::SetLong(KEY_FIRST_GIFT_TIME, value);
}

bool GameModule::isShowRequestTracking() const {
    return PrefBool(KEY_REQUEST_TRACKING, false);
}
void GameModule::isShowRequestTracking(bool value) {
    PlayerPrefsAES::SetBool(KEY_REQUEST_TRACKING, value);
}

std::string GameModule::FirstOpenGameTime() const {
    return PlayerPrefsAES::GetString(KEY_FIRST_OPEN_GAME_TIME, FIRST_OPEN_UNSET);
}
void GameModule::FirstOpenGameTime(const std::string& value) {
    if (FirstOpenGameTime() == FIRST_OPEN_UNSET) PlayerPrefsAES::SetString(KEY_FIRST_OPEN_GAME_TIME, value);
}

bool GameModule::IsTimeLimitRewardShow() const {
    return PrefBool(KEY_TIME_LIMIT_REWARD_SHOW, false);
}
void GameModule::IsTimeLimitRewardShow(bool value) {
    PlayerPrefsAES::SetBool(KEY_TIME_LIMIT_REWARD_SHOW, value);
}

bool GameModule::IsChristmasRewardShow() const {
    return PrefBool(KEY_CHRISTMAS_REWARD_SHOW, false);
}
void GameModule::IsChristmasRewardShow(bool value) {
    PlayerPrefsAES::SetBool(KEY_CHRISTMAS_REWARD_SHOW, value);
}

bool GameModule::IsNewPlayer() {
    if (!PrefBool(KEY_NEW_PLAYER, true)) return false;
    if (!Client::Ins) return true;
    const ClientConfig* config = Config();
    const int safeLevel = config ? config->is_safe_level : 4;
    const int safeTime = config ? config->is_safe_time : 240;
    if (LevelPlayNum() < safeLevel && Now() - RunAppTime < safeTime) return true;
    PlayerPrefsAES::SetBool(KEY_NEW_PLAYER, false);
    return false;
}
void GameModule::IsNewPlayer(bool) {
    IsNewPlayer();
}

int GameModule::CurrentGrade() const {
    return PrefInt(KEY_CURRENT_GRADE, 0);
}
void GameModule::CurrentGrade(int value) {
    PlayerPrefsAES::SetInt(KEY_CURRENT_GRADE, value);
}

int GameModule::TodayOpenPigTimes() const {
    return PrefInt(KEY_TODAY_OPEN_PIG, PiggyShowLimit());
}
void GameModule::TodayOpenPigTimes(int value) {
    PlayerPrefsAES::SetInt(KEY_TODAY_OPEN_PIG, value);
}

int GameModule::PigTime() const {
    return PrefInt(KEY_PIG_TIME, 0);
}
void GameModule::PigTime(int value) {
    PlayerPrefsAES::SetInt(KEY_PIG_TIME, value);
}

bool GameModule::IsCanCountPigTimes() const {
    return PrefBool(KEY_COUNT_PIG, false);
}
void GameModule::IsCanCountPigTimes(bool value) {
    PlayerPrefsAES::SetBool(KEY_COUNT_PIG, value);
}

bool GameModule::IsFirstPigShowed() const {
    return PrefBool(KEY_FIRST_PIG, false);
}
void GameModule::IsFirstPigShowed(bool value) {
    PlayerPrefsAES::SetBool(KEY_FIRST_PIG, value);
}

bool GameModule::IsSecondPigShowed() const {
    return PrefBool(KEY_SECOND_PIG, false);
}
void GameModule::IsSecondPigShowed(bool value) {
    PlayerPrefsAES::SetBool(KEY_SECOND_PIG, value);
}

int GameModule::WatchAdsTimes() const {
    return PrefInt(KEY_WATCH_ADS, 0);
}
void GameModule::WatchAdsTimes(int value) {
    PlayerPrefsAES::SetInt(KEY_WATCH_ADS, value);
}

int GameModule::DailyGetRewardLimit() const {
    return PrefInt(KEY_DAILY_REWARD_LIMIT, 0);
}
void GameModule::DailyGetRewardLimit(int value) {
    PlayerPrefsAES::SetInt(KEY_DAILY_REWARD_LIMIT, value);
}

int GameModule::AddBankMoneyNum() const {
    return PrefInt(KEY_BANK_MONEY, 0);
}
void GameModule::AddBankMoneyNum(int value) {
    PlayerPrefsAES::SetInt(KEY_BANK_MONEY, value);
    RefreshBankDisplay();
}

int GameModule::watchAdsTimesToday() {
    return PrefInt(KEY_WATCH_ADS_TODAY, 0);
}
void GameModule::watchAdsTimesToday(int value) {
    PlayerPrefsAES::SetInt(KEY_WATCH_ADS_TODAY, value);
}

const std::vector<std::shared_ptr<WallPaperInfo>>& GameModule::listWallpaperInfos() const {
    static const std::vector<std::shared_ptr<WallPaperInfo>> none;
    return wallpaperInfos ? *wallpaperInfos : none;
}

// ---- Adverts ----

bool GameModule::IsCanWatchVideo() const {
    if (AdsColdTime != 0) return false;
    if (Client::Ins && Client::Ins->Ads) return Client::Ins->Ads->IsVideoReady("");
    return false;
}

// ---- Piggy bank ----

int GameModule::PiggyBankCoinLimit() const {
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
    return AddBankMoneyNum() >= Capacity(CurrentGrade());
}

void GameModule::AddBankMoney() {
    AddBankRandomBlockNum += 1;
    const int threshold = ADD_BANK_RANDOM_BLOCK + Random::Range(-1, 2);
    if (AddBankRandomBlockNum >= threshold) {
        const int deposit = ADDBANK_MONEY_PER_GET + Random::Range(-10, 11);
        AddBankMoneyNum(AddBankMoneyNum() + deposit);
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
    TodayOpenPigTimes(PiggyShowLimit());
    PigTime(0);
    IsCanCountPigTimes(false);
    IsFirstPigShowed(false);
    IsSecondPigShowed(false);
}

void GameModule::RemoveOpenPigTime() {
    TodayOpenPigTimes(TodayOpenPigTimes() - 1);
}

// ---- Time-limited gift ----

void GameModule::SetTimeLimitGiftTime() {
    if (FirstShowTimeLimitGiftTime() != 0) return;
    FirstShowTimeLimitGiftTime(Now());
    IsFirstTimeLimitGiftShow(true);
}

int64_t GameModule::GetRealTime() {
    const int64_t first = FirstShowTimeLimitGiftTime();
    if (first == 0) return 0;
    const ClientConfig* config = Config();
    const int64_t duration = config ? config->Time_Pack_left_time : ClientConfig().Time_Pack_left_time;
    const int64_t left = first + duration - Now();
    if (left <= 0) {
        IsTimeLimitRewardShow(true);
        return 0;
    }
    return left;
}

// ---- Rating, guide, cloud ----

bool GameModule::IsNeedShowGoodReputationDialog() const {
    if (!isTriggerShowDalogLogic) return false;
    const int d = DateTime::Now().Day() - DateTimeExt::ToDateTime(RunQzNewGameTime()).Day();
    if (d % 2 != 0) return false;
    return QzNewlevelNum - ResultLevelNum() == 3;
}

void GameModule::CheckGuide(bool isNeedWait, std::function<void()> action) {
    if (isNeedWait && !isStartGuide && Client::Ins) {
        // Polled once a frame on the client's object, so the wait ends with the client.
        auto wait = [](std::weak_ptr<GameModule*> self, std::function<void()> action) -> Routine {
            while (true) {
                auto game = self.lock();
                if (!game) co_return;
                if ((*game)->isStartGuide) break;
                co_await NextFrame{};
            }
            if (action) action();
            if (auto game = self.lock()) (*game)->isStartGuide = false;
        };
        Client::Ins->StartCoroutine(wait(alive, std::move(action)));
        return;
    }
    if (action) action();
    isStartGuide = false;
}

void GameModule::CheckCloudSave() {
    DoUpload();
}

void GameModule::DoUpload() {
    const ClientConfig* config = Config();
    if (!config || !config->IsConnectSNS) return;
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
    CurrentPaperIndex = index;
    StatEvent::ChangeWallpaper.Trigger({"level", LevelCurrent(), "id", index});
    EventOnRefreshWallPaper.Trigger();
    RefreshWallPaperlockList();
}

void GameModule::RefreshWallPaperlockList() {
    listwallpaperdonthaveInfos.clear();
    for (const auto& info : listWallpaperInfos())
        if (info && !info->IsUnlock()) listwallpaperdonthaveInfos.push_back(info->Data->ID);
}

// ---- Purchases ----

void GameModule::AddItemIAP(int type, int num) {
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (player) {
        switch (type) {
        case 1:
            player->AddItem(ItemType::PropRevoke, num);
            break;
        case 2:
            player->AddItem(ItemType::PropMagic, num);
            break;
        case 3:
            player->AddItem(ItemType::PropShuffling, num);
            break;
        default:
            break;
        }
    }
    EventOnRefreshPropNum.Trigger();
}

namespace {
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
        switch (kind) {
        case ItemTypeIAP::Coin:
            addCoin(amount);
            break;
        case ItemTypeIAP::RevokeItem:
            AddItemIAP(1, amount);
            break;
        case ItemTypeIAP::MagicItem:
            AddItemIAP(2, amount);
            break;
        case ItemTypeIAP::ShufflingItem:
            AddItemIAP(3, amount);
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
            break;
        case ItemTypeIAP::FirstLimitTimePackage:
            IsTimeLimitRewardShow(true);
            break;
        case ItemTypeIAP::ChristmasPackage:
            IsChristmasRewardShow(true);
            break;
        case ItemTypeIAP::NormalTurnPackage:
        case ItemTypeIAP::DiscountTurnPackage:
            // The lucky-turn module keeps the spins; without it the purchase cannot be recorded.
            if (Client::Ins && Client::Ins->Event && Client::Ins->Event->ListenerCount(EventOnTurnPackageBought) > 0)
                EventOnTurnPackageBought.Trigger({kind});
            else
                Debug::LogError(std::string("Purchase of ") +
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
