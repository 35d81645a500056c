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
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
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
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The loader keeps what the data rules accept, so both must mean the same board and kinds.
static_assert(LevelDataRules::GRID_SIZE == LevelModule::MAX_COLROW_NUM);
static_assert(LevelDataRules::MAX_BLOCKTYPE_NUM == LevelModule::MAX_BLOCKTYPE_NUM);
static_assert(LevelDataRules::TILES_PER_MATCH == LevelModule::DESTROY_NUM);

const ClientConfig& Config() {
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
    std::vector<std::string> errors;
    LoadFloors(db, errors);
    LoadLevels(db, errors);
    if (!errors.empty()) {
        for (const std::string& e : errors)
            Debug::LogError(LOG_TAG + e);
        std::string message =
            std::to_string(errors.size()) + " broken level data row(s); first: " + errors.front();
        floorDatas.clear();
        levelDatas.clear();
        throw LevelDataException(message);
    }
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
                Debug::LogWarning(std::string(LOG_TAG) + "save member \"ModLevel\": level \"" + key +
                                  "\" is not in the table; ignored");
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
                Debug::LogWarning(std::string(LOG_TAG) + "save member \"ModLevel\": level " + key +
                                  " has stars " + value->ToString() + "; read as " +
                                  std::to_string(std::clamp(stars, 0, 3)));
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
    ClearLiveState();
    levelInfos.clear();
    levelDatas.clear();
    floorDatas.clear();
}

JObjectPtr LevelModule::ToJsonValue() {
    JObjectPtr value = JObject::New();
    if (!levelInfos.empty()) {
        JObjectPtr infos = JObject::New();
        for (const auto& [level, info] : levelInfos) {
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
    if (!IsLevelStart || LeftOverTime <= 0) return;
    LeftOverTime = std::clamp(LeftOverTime - deltaTime, 0.0f, LEVEL_TIME);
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
    return std::clamp(CurrentLevel + 1, 1, std::max(1, LevelCount()));
}

// ---- the level being played ----

int LevelModule::BlocksNum() const {
    int count = 0;
    for (const auto& [floor, list] : floorsBlock)
        count += static_cast<int>(list.size());
    return count;
}

double LevelModule::LevelProgress() const {
    if (!CurrentLevelData || CurrentLevelData->TotalNum <= 0) return 0;
    const int total = CurrentLevelData->TotalNum;
    const double share =
        static_cast<double>(total - BlocksNum() - static_cast<int>(storeBlockData.size())) / total;
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(share * 10000.0) / 10000.0;
}

int LevelModule::GetStars() const {
    if (LeftOverTime > STARS_3_TIME) return 3;
    if (LeftOverTime > STARS_2_TIME) return 2;
    if (LeftOverTime > STARS_1_TIME) return 1;
    return 0;
}

bool LevelModule::isAllBlocksFlyEnd() const {
    return std::all_of(storeBlockData.begin(), storeBlockData.end(),
                       [](const BlockData* b) { return b->IsFlyEnd; });
}

void LevelModule::InitLevel(int level, PlayType playType) {
    if (!blockData.empty() || CurrentLevelData) {
        // Dealing onto a board that was not reset would list every tile twice.
        Debug::LogError(std::string(LOG_TAG) + "InitLevel(" + std::to_string(level) +
                        ") while a level is still dealt; clearing it first");
        ClearLiveState();
    }
    CurrentLevel = level;
    PlayNum += 1;
    LeftOverTime = LEVEL_TIME;
    CurrentLevelData = GetLevelData(level);
    if (!CurrentLevelData) {
        Debug::LogError(std::string(LOG_TAG) + "InitLevel: level " + std::to_string(level) +
                        " is not in the table");
        return;
    }
    GetRandomBlock();
    if (playType == PlayType::DailyChallenge)
        StatEvent::DailyChallengeStart.Trigger(
            {"level", (ChallengeDay ? *ChallengeDay : DateTime::Now()).ToReportString()});
    else
        StatEvent::LevelStart.Trigger({"level", CurrentLevel});
}

void LevelModule::GetRandomBlock() {
    if (!CurrentLevelData) return;
    const LevelData& level = *CurrentLevelData;
    std::vector<int> pool;
    pool.reserve(static_cast<size_t>(level.TotalNum));
    for (FloorData* floor : level.Blocks) {
        std::vector<BlockData*> list;
        list.reserve(floor->posBlock.size());
        for (BlockData* block : floor->posBlock) {
            pool.push_back(static_cast<int>(blockData.size()));
            blockData.push_back(block);
            list.push_back(block);
        }
        if (!list.empty()) floorsBlock[list.front()->Floor] = std::move(list);
    }

    grids.clear();
    if (!floorsBlock.empty()) {
        gridBaseFloor = floorsBlock.begin()->first;
        grids.assign(static_cast<size_t>(floorsBlock.rbegin()->first - gridBaseFloor + 1), FloorGrid{});
        for (const auto& [floor, list] : floorsBlock)
            for (const BlockData* b : list)
                ++grids[static_cast<size_t>(floor - gridBaseFloor)][b->X][b->Y];
    }

    if (level.BlockTypeNum < 1) return;
    for (int i = 0; i < level.TotalNum / DESTROY_NUM; ++i) {
        const auto kind = static_cast<BlockType>(1 + i % level.BlockTypeNum);
        for (int n = 0; n < DESTROY_NUM && !pool.empty(); ++n) {
            const int index = Random::Range(0, static_cast<int>(pool.size()));
            blockData[static_cast<size_t>(pool[static_cast<size_t>(index)])]->Type = kind;
            pool.erase(pool.begin() + index);
        }
    }
}

Vector2 LevelModule::GetBlockParentOffset() const {
    int lowest = 10000;
    for (const auto& [floor, list] : floorsBlock)
        lowest = std::min(lowest, floor);
    int maxY = 1, maxX = 1, minY = 9, minX = 9;
    if (auto it = floorsBlock.find(lowest); it != floorsBlock.end()) {
        for (const BlockData* b : it->second) {
            maxY = std::max(maxY, b->Y);
            maxX = std::max(maxX, b->X);
            minY = std::min(minY, b->Y);
            minX = std::min(minX, b->X);
        }
    }
    return Vector2(static_cast<float>(10 - (minY + maxY)), static_cast<float>(10 - (minX + maxX)));
}

bool LevelModule::IsBeCovered(int floor, int x, int y) const {
    int n = floor;
    while (true) {
        // The floor above is number 10 - n + 1, that is argument n - 1.
        if (IsHaveBlock(n - 1, x - 1, y - 1) || IsHaveBlock(n - 1, x - 1, y) ||
            IsHaveBlock(n - 1, x, y - 1) || IsHaveBlock(n - 1, x, y))
            return true;
        if (!(n >= 7 && x >= 2 && y >= 2 && x <= n - 1 && y <= n - 1)) return false;
        n -= 2;
        x -= 1;
        y -= 1;
    }
}

bool LevelModule::IsHaveBlock(int floor, int _x, int _y) const {
    const int number = 10 - floor;
    if (!CurrentLevelData || number > CurrentLevelData->MaxFloor) return false;
    const int index = number - gridBaseFloor;
    if (index < 0 || index >= static_cast<int>(grids.size())) return false;
    if (_x < 0 || _y < 0 || _x > MAX_COLROW_NUM + 1 || _y > MAX_COLROW_NUM + 1) return false;
    return grids[static_cast<size_t>(index)][static_cast<size_t>(_x)][static_cast<size_t>(_y)] > 0;
}

void LevelModule::TakeOffBoard(BlockData& data) {
    auto& list = floorsBlock[data.Floor];
    list.erase(std::find(list.begin(), list.end(), &data));
    const int index = data.Floor - gridBaseFloor;
    if (index >= 0 && index < static_cast<int>(grids.size()))
        --grids[static_cast<size_t>(index)][data.X][data.Y];
}

void LevelModule::PutOnBoard(BlockData& data) {
    floorsBlock[data.Floor].push_back(&data);
    const int index = data.Floor - gridBaseFloor;
    if (index >= 0 && index < static_cast<int>(grids.size()))
        ++grids[static_cast<size_t>(index)][data.X][data.Y];
}

// ---- tray and matching ----

int LevelModule::SetStoreBlock(BlockData& _data) {
    if (static_cast<int>(storeBlockData.size()) >= maxStoreNum) return -1;
    auto floor = floorsBlock.find(_data.Floor);
    if (floor == floorsBlock.end() ||
        std::find(floor->second.begin(), floor->second.end(), &_data) == floor->second.end()) {
        // A second tap on a tile already in the tray would list it twice.
        Debug::LogWarning(std::string(LOG_TAG) + "SetStoreBlock: the tile (" + std::to_string(_data.Floor) +
                          ", " + std::to_string(_data.X) + ", " + std::to_string(_data.Y) +
                          ") is not on the board; ignored");
        return -1;
    }
    size_t index = storeBlockData.size();
    auto first = std::find_if(storeBlockData.begin(), storeBlockData.end(),
                              [&](const BlockData* b) { return b->Type == _data.Type; });
    if (first != storeBlockData.end()) {
        auto end = std::find_if(first, storeBlockData.end(),
                                [&](const BlockData* b) { return b->Type != _data.Type; });
        index = static_cast<size_t>(end - storeBlockData.begin());
    }
    storeBlockData.insert(storeBlockData.begin() + static_cast<std::ptrdiff_t>(index), &_data);
    TakeOffBoard(_data);
    EventOnRefreshGameBoard.Trigger();
    return static_cast<int>(index);
}

int LevelModule::GetStoreBlockIndex(const BlockData& _data) const {
    auto it = std::find(storeBlockData.begin(), storeBlockData.end(), &_data);
    return it == storeBlockData.end() ? -1 : static_cast<int>(it - storeBlockData.begin());
}

std::vector<BlockData*> LevelModule::DestroyThreeBlocks(BlockData& _data,
                                                        const std::function<void()>& _actLose,
                                                        const std::function<void()>& _actWin) {
    std::vector<BlockData*> list;
    for (BlockData* b : storeBlockData) {
        if (b->Type != _data.Type || !b->IsFlyEnd) continue;
        list.push_back(b);
        if (static_cast<int>(list.size()) == DESTROY_NUM) break;
    }
    if (static_cast<int>(list.size()) == DESTROY_NUM) {
        std::erase_if(storeBlockData, [&](const BlockData* b) {
            return std::find(list.begin(), list.end(), b) != list.end();
        });
        IsNeedWaitDestroy = true;
        LeftOverTime = std::min(LeftOverTime + DESTROY_ADD_TIME, LEVEL_TIME);
        IsCanUseMagic = true;
    } else {
        IsNeedWaitDestroy = false;
    }
    EventOnRefreshGameBoard.Trigger();
    if (!isAllBlocksFlyEnd()) return list;
    if (_actLose && static_cast<int>(storeBlockData.size()) >= maxStoreNum) _actLose();
    if (_actWin && BlocksNum() <= 0) _actWin();
    return list;
}

void LevelModule::GameWin(PlayType playType) {
    IsLevelStart = false;
    const int stars = GetStars();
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
    IsLevelStart = false;
    LeftOverTime = 0;
    IsNeedWaitDestroy = false;
    IsCanUseMagic = true;
    CanFreeContinue = true;
    for (BlockData* b : blockData) {
        b->go = nullptr;
        b->Type = BlockType::NONE;
        b->IsFlyEnd = false;
    }
    blockData.clear();
    floorsBlock.clear();
    storeBlockData.clear();
    commands.clear();
    grids.clear();
}

void LevelModule::RePlayLevel(PlayType playType) {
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
    if (game->IsCanCountPigTimes()) game->PigTime(game->PigTime() + 1);
    if (game->PigTime() == Config().piggy_show) {
        OpenPiggyBankDialog();
        game->PigTime(0);
        game->RemoveOpenPigTime();
    }
}

void LevelModule::GameWinAction(PlayType playType) {
    GameWin(playType);
    Notices::Sound(SoundCue::GameWin);
    // The delays run on the client's scene; a client torn down meanwhile drops them.
    Ref<Client> client = Client::Ins;
    auto next = [this, client, playType]() {
        if (client) OpenWinDialog(playType);
    };
    GameModule* game = Game();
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
    if (game->IsCanCountPigTimes()) game->PigTime(game->PigTime() + 1);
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
    } else if (game->PigTime() == Config().piggy_show) {
        OpenPiggyBankDialog();
        game->PigTime(0);
        game->RemoveOpenPigTime();
    }
}

// ---- props ----

void LevelModule::AddCommond(std::shared_ptr<BlockItemCommand> command) {
    if (command) commands.push_back(std::move(command));
}

void LevelModule::RemoveCommond(const BlockItemCommand* command) {
    auto it =
        std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.get() == command; });
    if (it != commands.end()) commands.erase(it);
}

std::shared_ptr<BlockItemCommand> LevelModule::Prop_Revoke(bool isUseProp) {
    if (commands.empty()) return nullptr;
    std::shared_ptr<BlockItemCommand> command = commands.back();
    if (command->IsInDestroy) return nullptr;
    const int index = GetStoreBlockIndex(*command->Data);
    if (index < 0) {
        // The tile was matched; putting it back would bring a vanished tile onto the board.
        Debug::LogWarning(std::string(LOG_TAG) +
                          "Prop_Revoke: the last move's tile has left the tray; refused");
        return nullptr;
    }
    if (isUseProp && !IsPropFree(::ItemType::PropRevoke)) SpendProp(::ItemType::PropRevoke);
    commands.pop_back();
    storeBlockData.erase(storeBlockData.begin() + index);
    PutOnBoard(*command->Data);
    EventOnRefreshGameBoard.Trigger();
    return command;
}

std::optional<std::vector<BlockData*>> LevelModule::Prop_Magic() {
    const int count = static_cast<int>(storeBlockData.size());
    if (count == maxStoreNum - 1) {
        // Kinds in the order they first occur from the left, with their counts.
        std::vector<std::pair<BlockData*, int>> groups;
        for (BlockData* b : storeBlockData) {
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& p) { return p.first->Type == b->Type; });
            if (g == groups.end())
                groups.emplace_back(b, 1);
            else
                ++g->second;
        }
        auto pair = std::find_if(groups.rbegin(), groups.rend(), [](const auto& p) { return p.second > 1; });
        if (pair == groups.rend()) return std::nullopt;
        return SearchOtherBlock(*pair->first, 1, {});
    }
    if (count == 0) {
        for (auto floor = floorsBlock.rbegin(); floor != floorsBlock.rend(); ++floor) {
            if (floor->second.empty()) continue;
            BlockData* pick =
                floor->second[static_cast<size_t>(Random::Range(0, static_cast<int>(floor->second.size())))];
            return SearchOtherBlock(*pick, DESTROY_NUM, {pick});
        }
        return std::nullopt;
    }
    const BlockData& last = *storeBlockData.back();
    const bool pairAtEnd = count >= 2 && storeBlockData[static_cast<size_t>(count - 2)]->Type == last.Type;
    return SearchOtherBlock(last, pairAtEnd ? 1 : 2, {});
}

std::optional<std::vector<BlockData*>> LevelModule::SearchOtherBlock(const BlockData& _data, int num,
                                                                     std::vector<BlockData*> W) {
    if (!IsPropFree(::ItemType::PropMagic)) SpendProp(::ItemType::PropMagic);
    IsCanUseMagic = false;
    if (static_cast<int>(W.size()) >= num) return W;
    for (auto floor = floorsBlock.rbegin(); floor != floorsBlock.rend(); ++floor) {
        for (BlockData* b : floor->second) {
            if (b->Type != _data.Type || std::find(W.begin(), W.end(), b) != W.end()) continue;
            W.push_back(b);
            if (static_cast<int>(W.size()) >= num) return W;
        }
    }
    return std::nullopt;
}

void LevelModule::Prop_Shuffling() {
    if (!IsPropFree(::ItemType::PropShuffling)) SpendProp(::ItemType::PropShuffling);
    std::vector<BlockData*> tiles;
    std::vector<BlockType> kinds;
    for (const auto& [floor, list] : floorsBlock) {
        for (BlockData* b : list) {
            tiles.push_back(b);
            kinds.push_back(b->Type);
        }
    }
    for (BlockData* b : tiles) {
        const int index = Random::Range(0, static_cast<int>(kinds.size()));
        b->Type = kinds[static_cast<size_t>(index)];
        kinds.erase(kinds.begin() + index);
    }
}

int LevelModule::PropUnlockLevel(::ItemType prop) const {
    switch (prop) {
    case ::ItemType::PropRevoke:
        return Config().back_rune_unlock;
    case ::ItemType::PropMagic:
        return Config().seek_rune_unlock;
    case ::ItemType::PropShuffling:
        return Config().transform_rune_unlock;
    default:
        return 0;
    }
}

bool LevelModule::IsPropAvailable(::ItemType prop, PlayType playType) const {
    const int unlock = PropUnlockLevel(prop);
    if (unlock == 0) return false;
    return playType == PlayType::DailyChallenge ? UnlockMaxLevel - 1 >= unlock : CurrentLevel >= unlock;
}

bool LevelModule::PropNeedsPurchase(::ItemType prop) const {
    if (IsPropFree(prop)) return false;
    Client* client = Client::Ins.Get();
    const ItemData* item = client && client->Item ? client->Item->FindItemByType(prop) : nullptr;
    return !item || item->NowAmount() <= 0;
}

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
