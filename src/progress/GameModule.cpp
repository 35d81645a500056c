#include "progress/GameModule.h"

#include "core/Client.h"
#include "core/EventModule.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "features/ActivityModule.h"
#include "features/WallPaperModule.h"
#include "platform/AdsModule.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "play/LevelModule.h"
#include "progress/PlayerModule.h"
#include "storage/CacheFile.h"
#include "storage/PlayerPrefsAES.h"
#include "storage/SavedNumber.h"
#include "time/SUtility.h"
#include "time/Utility.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace {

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

int StoredValue(std::string_view key, int def) {
    const int value = PlayerPrefsAES::GetInt(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key);
            text && PlayerPrefsAES::GetInt(key, def + 1) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

int64_t StoredValue(std::string_view key, int64_t def) {
    const int64_t value = PlayerPrefsAES::GetLong(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key);
            text && PlayerPrefsAES::GetLong(key, def + 1) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

bool StoredValue(std::string_view key, bool def) {
    const bool value = PlayerPrefsAES::GetBool(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key); text && PlayerPrefsAES::GetBool(key, !def) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

// Any text reads as itself; nothing stored, or an empty text, reads as the default.
std::string StoredValue(std::string_view key, const std::string& def) {
    return PlayerPrefsAES::GetString(key, def);
}

void StoreValue(std::string_view key, int value) {
    PlayerPrefsAES::SetInt(key, value);
}
void StoreValue(std::string_view key, int64_t value) {
    PlayerPrefsAES::SetLong(key, value);
}
void StoreValue(std::string_view key, bool value) {
    PlayerPrefsAES::SetBool(key, value);
}
void StoreValue(std::string_view key, const std::string& value) {
    PlayerPrefsAES::SetString(key, value);
}

std::string DateText(const DateTime& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
    return buf;
}

// The running client's configuration; its defaults while there is no client (or no configuration).
const ClientConfig& GameConfig() {
    static const ClientConfig defaults;
    if (Client* client = Client::Ins.Get(); client && client->Config) return *client->Config;
    return defaults;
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
    if (FirstOpenGameTime() == FirstOpenGameTime.Default()) {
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
    const SavedReader in(modGame, "ModGame");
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
    // The write-once values keep a stamp already in the store; "IsNewPlayer" is not restored.
    mirrored.RestoreAll(modGame);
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
    // The mirrored "IsNewPlayer" is the test's result: running the test leaves its result in the store.
    IsNewPlayer();
    mirrored.SaveAll(*obj);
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
    TodayOpenPigTimes(TodayOpenPigTimes.Default());
    IsFirstPigShowed(false);
    IsSecondPigShowed(false);
    playedDate += 1;
}

void GameModule::Update(float deltaTime) {
    if (AdsColdTime > 0) AdsColdTime = std::max(0.0f, AdsColdTime - deltaTime);
    if (IsTimeLimitRewardShow() || LevelUnlockMax() < GameConfig().Time_Pack_Open) return;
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

void PrefMirrors::SaveAll(JObject& saveMember) const {
    for (const PrefBase* value : values)
        value->Save(saveMember);
}

void PrefMirrors::RestoreAll(const JObjectPtr& saveMember) const {
    for (PrefBase* value : values)
        value->Restore(saveMember);
}

PrefBase::PrefBase(const char* key, PrefWrite write, PrefMirror mirror)
    : key(key), write(write), mirror(mirror) {
    if (mirror.list) mirror.list->values.push_back(this);
}

template <typename T> T Pref<T>::Default() const {
    return configured ? GameConfig().*configured : fallback;
}

template <typename T> T Pref<T>::operator()() const {
    return StoredValue(key, Default());
}

template <typename T> void Pref<T>::operator()(const T& value) {
    if (write == PrefWrite::Once && (*this)() != Default()) return;
    StoreValue(key, value);
}

template <typename T> void Pref<T>::Save(JObject& saveMember) const {
    saveMember.Add(mirror.member, (*this)());
}

template <typename T> void Pref<T>::Restore(const JObjectPtr& saveMember) {
    if (mirror.restore == PrefRestore::Never) return;
    const SavedReader in(saveMember, "ModGame");
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto text = in.Text(mirror.member)) (*this)(*text);
    } else {
        T value{};
        bool present = false;
        if constexpr (std::is_same_v<T, bool>)
            present = in.Bool(mirror.member, value);
        else if constexpr (std::is_same_v<T, int>)
            present = in.Int(mirror.member, value);
        else
            present = in.Long(mirror.member, value);
        if (present) (*this)(value);
    }
}

template class Pref<int>;
template class Pref<int64_t>;
template class Pref<bool>;
template class Pref<std::string>;

bool GameModule::IsNewPlayer() {
    if (!isNewPlayerStored()) return false;
    if (!Client::Ins) return true;
    const ClientConfig& config = GameConfig();
    if (LevelPlayNum() < config.is_safe_level && Now() - RunAppTime < config.is_safe_time) return true;
    isNewPlayerStored(false);
    return false;
}
void GameModule::IsNewPlayer(bool) {
    IsNewPlayer();
}

void GameModule::AddBankMoneyNum(int value) {
    bankMoney(value);
    RefreshBankDisplay();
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

void GameModule::WatchVideoForCoins(const std::string& scenes, const std::string& page,
                                    std::function<void()> granted) {
    StatEvent::AdRewardAnyClick.Trigger({"scenes", scenes, "local", page});
    StatEvent::AdRewardGetCoinClick.Trigger({"local", page});
    Utility::Ads_ShowVideo([scenes, page, granted = std::move(granted)] {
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
    TodayOpenPigTimes(TodayOpenPigTimes.Default());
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
    const int64_t left = first + GameConfig().Time_Pack_left_time - Now();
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
    if (!Client::Ins || !GameConfig().IsConnectSNS) return;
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
            if (Client::Ins && Client::Ins->Activity)
                Client::Ins->Activity->OnPackageBought();
            else
                IsChristmasRewardShow(true);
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
    QzNewlevelNum += 1;
    if (Client* client = Client::Ins.Get()) client->Save();
    return QzNewlevelNum == ratingWin || IsNeedShowGoodReputationDialog();
}

void GameModule::OfferFirstPraise(int level, bool normalGame) {
    const ClientConfig& config = GameConfig();
    const int every = config.rate_open;
    const bool due = every == -1 || (every > 0 && level % every == 0);
    // The flag of a store prompt no screen of this client opens; kept for the save.
    if (!IsAlreadyPraise && IsFirstPraise && normalGame && config.SupportReview && due) IsFirstPraise = false;
}
