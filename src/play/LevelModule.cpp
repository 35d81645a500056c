#include "play/LevelModule.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "platform/AnalytcsModule.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "play/LevelDataRules.h"
#include "play/LevelPlay.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
#include "progress/Props.h"
#include "storage/SavedNumber.h"
#include "tables/JsonLiteDB.h"
#include "time/DateTime.h"
#include "time/Utility.h"

#include "core/Notices.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr const char* LOG_TAG = "[LevelModule] ";

// A whole decimal integer with nothing around it ("12", "-3"); nullopt otherwise.
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so "12a" yields 12 without an error,
    // and only the comparison with the end refuses it.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The loader keeps what the data rules accept, so both must mean the same board and kinds.
static_assert(LevelDataRules::GRID_SIZE == LevelModule::MAX_COLROW_NUM);
static_assert(LevelDataRules::MAX_BLOCKTYPE_NUM == LevelModule::MAX_BLOCKTYPE_NUM);
static_assert(LevelDataRules::TILES_PER_MATCH == LevelModule::DESTROY_NUM);

const ClientConfig& Config() {
    // The defaults stand in while there is no client or it has no config, so callers always get a
    // usable reference.
    static const ClientConfig defaults;
    if (Client* client = Client::Ins.Get(); client && client->Config) return *client->Config;
    return defaults;
}

GameModule* Game() {
    Client* client = Client::Ins.Get();
    return client ? client->Game : nullptr;
}

void OpenPiggyBankDialog() {
    GameModule::EventOnShowPiggyBank.Trigger({std::string("GameBoard")});
}

} // namespace

// ---- lifecycle ----

void LevelModule::Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) {
    // Errors of both tables are gathered before anything is thrown, so one run logs every broken
    // row. Floors come first because the level check looks up its floor IDs in floorDatas and
    // brokenFloors.
    std::vector<std::string> errors;
    LoadFloors(db, errors);
    LoadLevels(db, errors);
    if (!errors.empty()) {
        for (const std::string& e : errors)
            Debug::LogError(LOG_TAG + e);
        std::string message =
            std::to_string(errors.size()) + " broken level data row(s); first: " + errors.front();
        // Both tables are emptied before the throw, so a caller that catches it doesn't find a
        // half-loaded module.
        floorDatas.clear();
        levelDatas.clear();
        throw LevelDataException(message);
    }
    // The records must exist before LoadSave, which only fills in entries that GetLevelInfo finds.
    // Counting from 1 works because the data rules demand levels 1 to N without gaps.
    for (int level = 1; level <= LevelCount(); ++level)
        levelInfos.emplace(level, LevelInfo(level, GetLevelData(level)));
    LoadSave(json);
    if (cb) cb();
}

void LevelModule::LoadFloors(JsonLiteDB& db, std::vector<std::string>& errors) {
    for (const LevelDataError& e : LevelDataRules::CheckFloors(db, floorDatas, brokenFloors))
        errors.push_back(e.ToString());
}

void LevelModule::LoadLevels(JsonLiteDB& db, std::vector<std::string>& errors) {
    for (const LevelDataError& e : LevelDataRules::CheckLevels(db, floorDatas, brokenFloors, levelDatas))
        errors.push_back(e.ToString());
}

void LevelModule::LoadSave(const JObjectPtr& json) {
    UnlockMaxLevel = 1;
    JTokenPtr member = json ? json->Get("ModLevel") : JTokenPtr();
    if (!member || member->IsNone()) return;
    JObjectPtr mod = member->GetObject();
    if (!mod) {
        Debug::LogError(std::string(LOG_TAG) + "save member \"ModLevel\" is not an object (" +
                        JTypeName(member->Type()) + "); using the defaults");
        return;
    }
    JTokenPtr infos = mod->Get("LevelInfo");
    if (JObjectPtr levels = infos->GetObject()) {
        for (const auto& [key, value] : *levels) {
            const int level = ParseDecimal(key).value_or(0);
            LevelInfo* info = GetLevelInfo(level);
            if (!info) {
                SavedLines::Log("ModLevel",
                                std::string(LOG_TAG) + "save member \"ModLevel\": level \"" + key +
                                    "\" is not in the table; ignored",
                                LogLevel::Warning);
                continue;
            }
            JObjectPtr entry = value->GetObject();
            JTokenPtr starsNode = entry ? entry->Get("Stars") : JTokenPtr();
            int stars = 0;
            if (starsNode && starsNode->Type() == JType::Number)
                stars = SavedInt(*starsNode, "ModLevel level " + key + " Stars");
            else if (starsNode)
                stars = starsNode->OptInt(0);
            if (!entry || stars < 0 || stars > 3) {
                SavedLines::Log("ModLevel",
                                std::string(LOG_TAG) + "save member \"ModLevel\": level " + key +
                                    " has stars " + value->ToString().substr(0, 80) + "; read as " +
                                    std::to_string(std::clamp(stars, 0, 3)),
                                LogLevel::Warning);
                stars = std::clamp(stars, 0, 3);
            }
            info->StarsCount = stars;
        }
    } else if (!infos->IsNone()) {
        Debug::LogError(std::string(LOG_TAG) + "save member \"ModLevel\": \"LevelInfo\" is not an object; "
                                               "every level keeps its default progress");
    }
    JTokenPtr unlocked = mod->Get("UnlockMaxLevel");
    const int saved = unlocked->Type() == JType::Number ? SavedInt(*unlocked, "ModLevel.UnlockMaxLevel")
                                                        : unlocked->OptInt(1);
    UnlockMaxLevel = std::clamp(saved, 1, std::max(1, LevelCount()));
    if (saved != UnlockMaxLevel)
        Debug::LogWarning(std::string(LOG_TAG) + "save member \"ModLevel\": UnlockMaxLevel " +
                          std::to_string(saved) + " is outside the levels; read as " +
                          std::to_string(UnlockMaxLevel));
}

void LevelModule::Destroy() {
    // The live state goes first because clearing it writes to tiles reached through the floor
    // records. After that the order runs from the records that point to others down to the floors.
    ClearLiveState();
    levelInfos.clear();
    levelDatas.clear();
    floorDatas.clear();
}

// Builds the object that LoadSave reads back under "ModLevel", so member names and nesting must
// match on both sides.
JObjectPtr LevelModule::ToJsonValue() {
    JObjectPtr value = JObject::New();
    if (!levelInfos.empty()) {
        JObjectPtr infos = JObject::New();
        for (const auto& [level, info] : levelInfos) {
            // A negative count is left out of the save, so after loading such a level keeps its
            // default record instead of being clamped to 0 stars.
            if (info.StarsCount < 0) continue;
            JObjectPtr entry = JObject::New();
            entry->Add("Stars", info.StarsCount);
            infos->Add(std::to_string(level), entry);
        }
        value->Add("LevelInfo", infos);
    }
    value->Add("UnlockMaxLevel", UnlockMaxLevel);
    return value;
}

void LevelModule::Update(float deltaTime) {
    play.Update(deltaTime);
}

// ---- definitions and progress ----

const LevelData* LevelModule::GetLevelData(int Level) const {
    auto it = levelDatas.find(Level);
    return it == levelDatas.end() ? nullptr : &it->second;
}

const FloorData* LevelModule::GetFloorData(int ID) const {
    auto it = floorDatas.find(ID);
    return it == floorDatas.end() ? nullptr : it->second.get();
}

LevelInfo* LevelModule::GetLevelInfo(int Level) {
    auto it = levelInfos.find(Level);
    return it == levelInfos.end() ? nullptr : &it->second;
}

const LevelInfo* LevelModule::GetLevelInfo(int Level) const {
    auto it = levelInfos.find(Level);
    return it == levelInfos.end() ? nullptr : &it->second;
}

// The pointers refer to entries of a std::map, which stay in place when others are added; they
// become invalid once Destroy clears the map.
std::vector<const LevelData*> LevelModule::GetLevelDatas() const {
    std::vector<const LevelData*> list;
    list.reserve(levelDatas.size());
    for (const auto& [level, data] : levelDatas)
        list.push_back(&data);
    return list;
}

std::vector<LevelInfo*> LevelModule::GetLevelInfos() {
    std::vector<LevelInfo*> list;
    list.reserve(levelInfos.size());
    for (auto& [level, info] : levelInfos)
        list.push_back(&info);
    return list;
}

int LevelModule::OwnStars() const {
    int stars = 0;
    for (const auto& [level, info] : levelInfos)
        if (!info.IsLock()) stars += info.StarsCount;
    return stars;
}

int LevelModule::NextLevelIndex() const {
    // On the last level this returns that level again. After ClearLiveState the current level is
    // 1, so ask before the reset.
    return std::clamp(CurrentLevel + 1, 1, std::max(1, LevelCount()));
}

// ---- the level being played ----

void LevelModule::InitLevel(int level, PlayType playType) {
    if (!play.listBlockData().empty() || CurrentLevelData) {
        // Dealing onto a board that was not reset would list every tile twice.
        Debug::LogError(std::string(LOG_TAG) + "InitLevel(" + std::to_string(level) +
                        ") while a level is still dealt; clearing it first");
        ClearLiveState();
    }
    CurrentLevel = level;
    PlayNum += 1;
    play.LeftOverTime = LEVEL_TIME;
    play.playType = playType;
    CurrentLevelData = GetLevelData(level);
    if (!CurrentLevelData) {
        Debug::LogError(std::string(LOG_TAG) + "InitLevel: level " + std::to_string(level) +
                        " is not in the table");
        return;
    }
    play.Deal(*CurrentLevelData, playType);
    if (watcher) watcher->LevelStarted(level, playType);
    if (playType == PlayType::DailyChallenge)
        StatEvent::DailyChallengeStart.Trigger(
            {"level", (ChallengeDay ? *ChallengeDay : DateTime::Now()).ToReportString()});
    else
        StatEvent::LevelStart.Trigger({"level", CurrentLevel});
}

void LevelModule::GetRandomBlock() {
    if (CurrentLevelData) play.Deal(*CurrentLevelData, play.Type());
}

// ---- level end ----

void LevelModule::GameWin(PlayType playType) {
    play.StopTimer();
    const int stars = play.GetStars();
    if (playType == PlayType::Normal) {
        if (LevelInfo* info = GetLevelInfo(CurrentLevel))
            info->StarsCount = std::max(info->StarsCount, stars);
        if (CurrentLevel == UnlockMaxLevel && CurrentLevel < LevelCount()) {
            // Never lower stars a damaged save may already hold for the next level.
            LevelInfo* next = GetLevelInfo(CurrentLevel + 1);
            if (next) next->StarsCount = std::max(next->StarsCount, 0);
            UnlockMaxLevel = CurrentLevel + 1;
        }
    }
    if (watcher) watcher->LevelWon(CurrentLevel, playType, stars);
    if (Client* client = Client::Ins.Get()) {
        if (client->Analytcs) client->Analytcs->SetValid();
        client->Save();
    }
}

void LevelModule::ResetLevel(const std::string& pageName, bool isNeedShowInter) {
    if (Client::Ins && NativeModule::isCanShowCMP(true, false)) NativeModule::ShowCMP();
    ClearLiveState();
    GameModule::EventOnRefreshCellState.Trigger();
}

void LevelModule::ClearLiveState() {
    CurrentLevelData = nullptr;
    CurrentLevel = 1;
    play.Clear();
}

void LevelModule::RePlayLevel(PlayType playType) {
    // The number is copied first because ResetLevel sets CurrentLevel back to 1.
    const int level = CurrentLevel;
    ResetLevel("RePlayLevel", true);
    InitLevel(level, playType);
    EventOnRePlayLevel.Trigger();
}

// ---- level end ----

void LevelModule::GameLoseAction() {
    EventOnGameLose.Trigger();
    RunPiggyPromptOnLose();
}

void LevelModule::RunPiggyPromptOnLose() {
    GameModule* game = Game();
    if (!game || game->TodayOpenPigTimes() <= 0) return;
    if (game->IsCanCountPigTimes()) game->PigTime(CountOn(game->PigTime()));
    // A count past piggy_show (a damaged preference, a lower value in a new configuration) opens the
    // prompt too, rather than never again.
    if (game->PigTime() >= Config().piggy_show) {
        OpenPiggyBankDialog();
        game->PigTime(0);
        game->RemoveOpenPigTime();
    }
}

void LevelModule::GameWinAction(PlayType playType) {
    // Progress is stored before any delay starts, so it isn't lost if the win dialog never
    // appears.
    GameWin(playType);
    Notices::Sound(SoundCue::GameWin);
    // The delays run on the client's scene; a client torn down meanwhile drops them.
    Ref<Client> client = Client::Ins;
    auto next = [this, client, playType]() {
        if (client) OpenWinDialog(playType);
    };
    GameModule* game = Game();
    // A full bank skips the coin effect and shows the dialog after 0.2 seconds. Otherwise the
    // effect starts at 0.5 and the dialog waits until 1.7.
    if (game && game->isBankFull()) {
        Utility::Delay(next, 0.2f);
        return;
    }
    Utility::Delay(
        []() {
            GameModule::EventOnCurrencyEffect.Trigger({Vector3(0, -60, 0), CurrencyType::Coin, 35});
        },
        0.5f);
    Utility::Delay(next, 1.7f);
}

void LevelModule::OpenWinDialog(PlayType playType) {
    EventOnShowWinDialog.Trigger({playType});
    GameModule* game = Game();
    if (!game || game->TodayOpenPigTimes() <= 0) return;
    if (game->IsCanCountPigTimes()) game->PigTime(CountOn(game->PigTime()));
    const int grade = game->CurrentGrade();
    const int target = GameModule::TargetCoinArray[grade == 1 ? 1 : 0];
    const int bank = game->AddBankMoneyNum();
    if (bank >= game->PiggyBankCoinLimit() && bank < target && !game->IsFirstPigShowed()) {
        game->IsFirstPigShowed(true);
        game->IsCanCountPigTimes(true);
        OpenPiggyBankDialog();
        game->PigTime(0);
    } else if (game->isBankFull() && !game->IsSecondPigShowed()) {
        game->IsSecondPigShowed(true);
        OpenPiggyBankDialog();
        game->IsCanCountPigTimes(true);
        game->PigTime(0);
    } else if (game->PigTime() >= Config().piggy_show) {
        OpenPiggyBankDialog();
        game->PigTime(0);
        game->RemoveOpenPigTime();
    }
}

// ---- props ----

int LevelModule::PropUnlockLevel(::ItemType prop) const {
    const PropRule* rule = FindProp(prop);
    return rule ? Config().*rule->unlock : 0;
}

bool LevelModule::IsPropAvailable(::ItemType prop, PlayType playType) const {
    const int unlock = PropUnlockLevel(prop);
    if (unlock == 0) return false;
    // A daily challenge goes by progress instead of the level being played. With an unlock level
    // of 5, normal play needs level 5, while a challenge needs UnlockMaxLevel 6.
    return playType == PlayType::DailyChallenge ? UnlockMaxLevel - 1 >= unlock : CurrentLevel >= unlock;
}

bool LevelModule::PropNeedsPurchase(::ItemType prop) const {
    if (IsPropFree(prop)) return false;
    Client* client = Client::Ins.Get();
    const ItemData* item = client && client->Item ? client->Item->FindItemByType(prop) : nullptr;
    // An item that can't be found counts as none in stock, so the answer is to buy.
    return !item || item->NowAmount() <= 0;
}

// Takes one from the stock. Failure is only logged and not returned, so the calling prop carries
// on; callers test IsPropFree first, as this method doesn't.
void LevelModule::SpendProp(::ItemType prop) {
    Client* client = Client::Ins.Get();
    const ItemData* item = client && client->Item ? client->Item->FindItemByType(prop) : nullptr;
    if (!item) {
        Debug::LogWarning(std::string(LOG_TAG) + "no item of type " + ItemTypeName(prop) + " to spend");
        return;
    }
    if (!item->ChangeAmount(-1))
        Debug::LogWarning(std::string(LOG_TAG) + "none of " + ItemTypeName(prop) + " left to spend");
}
