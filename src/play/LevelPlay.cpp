#include "play/LevelPlay.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "progress/GameModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The tray's log lines keep the tag they had when the level module held the tray.
constexpr const char* PLAY_LOG_TAG = "[LevelModule] ";

} // namespace

// ---- the star timer ----

void LevelPlay::HoldTimer(const void* owner) {
    if (std::find(holds.begin(), holds.end(), owner) == holds.end()) holds.push_back(owner);
}

void LevelPlay::ReleaseTimer(const void* owner) {
    auto it = std::find(holds.begin(), holds.end(), owner);
    if (it == holds.end()) return;
    holds.erase(it);
}

void LevelPlay::Update(float deltaTime) {
    if (!IsLevelStart() || LeftOverTime <= 0) return;
    LeftOverTime = std::clamp(LeftOverTime - deltaTime, 0.0f, LEVEL_TIME);
}

// ---- the tap sequence ----

std::optional<LevelPlay::TapAnswer> LevelPlay::Tap(BlockData& tile) {
    if (IsTrayFull() || GetStoreBlockIndex(tile) != -1) return std::nullopt;
    if (Client::Ins && Client::Ins->Game) Client::Ins->Game->isStartGuide = true;
    auto command = std::make_shared<BlockItemCommand>(tile);
    AddCommond(command);
    const int slot = SetStoreBlock(tile);
    if (slot < 0) {
        // The tray filled in the same frame (a magic tapping several tiles): the tile stays.
        Debug::LogWarning("A tile tap found the tray full; the tile stays on the board");
        RemoveCommond(command.get());
        return std::nullopt;
    }
    return TapAnswer{slot, std::move(command)};
}

LevelPlay::LandAnswer LevelPlay::Land(BlockData& tile) {
    tile.IsFlyEnd = true;
    const PlayType type = playType;
    LevelPlayOwner& model = level;
    LandAnswer answer;
    answer.matched = DestroyThreeBlocks(
        tile,
        [&model, &answer] {
            answer.end = LevelEnd::Lost;
            model.GameLoseAction();
        },
        [&model, &answer, type] {
            answer.end = LevelEnd::Won;
            model.GameWinAction(type);
        });
    if (!answer.Matched()) return answer;
    // The record of the tile whose landing completed the match: the undo refuses it from now on.
    for (const auto& command : commands)
        if (command->Data == &tile) command->IsInDestroy = true;
    if (Client::Ins && Client::Ins->Game) Client::Ins->Game->AddBankMoney();
    return answer;
}

std::optional<std::vector<BlockData*>> LevelPlay::UseMagic() {
    if (!IsCanUseMagic) return std::vector<BlockData*>{};
    std::optional<std::vector<BlockData*>> list = Prop_Magic();
    if (!list) return std::nullopt;
    if (std::any_of(list->begin(), list->end(), [](const BlockData* d) { return d->IsFlyEnd; })) {
        // A chosen tile is still landing from an undo: nothing is taken, and the magic stays usable.
        IsCanUseMagic = true;
        return std::vector<BlockData*>{};
    }
    return list;
}

// ---- the level being played ----

void LevelPlay::Clear() {
    started = false;
    holds.clear();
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

int LevelPlay::BlocksNum() const {
    int count = 0;
    for (const auto& [floor, list] : floorsBlock)
        count += static_cast<int>(list.size());
    return count;
}

double LevelPlay::LevelProgress() const {
    if (!level.PlayedLevel() || level.PlayedLevel()->TotalNum <= 0) return 0;
    const int total = level.PlayedLevel()->TotalNum;
    const double share =
        static_cast<double>(total - BlocksNum() - static_cast<int>(storeBlockData.size())) / total;
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(share * 10000.0) / 10000.0;
}

int LevelPlay::GetStars() const {
    if (LeftOverTime > STARS_3_TIME) return 3;
    if (LeftOverTime > STARS_2_TIME) return 2;
    if (LeftOverTime > STARS_1_TIME) return 1;
    return 0;
}

bool LevelPlay::isAllBlocksFlyEnd() const {
    return std::all_of(storeBlockData.begin(), storeBlockData.end(),
                       [](const BlockData* b) { return b->IsFlyEnd; });
}

void LevelPlay::Deal(const LevelData& data, PlayType type) {
    playType = type;
    std::vector<int> pool;
    pool.reserve(static_cast<size_t>(data.TotalNum));
    for (FloorData* floor : data.Blocks) {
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

    if (data.BlockTypeNum < 1) return;
    for (int i = 0; i < data.TotalNum / DESTROY_NUM; ++i) {
        const auto kind = static_cast<BlockType>(1 + i % data.BlockTypeNum);
        for (int n = 0; n < DESTROY_NUM && !pool.empty(); ++n) {
            const int index = Random::Range(0, static_cast<int>(pool.size()));
            blockData[static_cast<size_t>(pool[static_cast<size_t>(index)])]->Type = kind;
            pool.erase(pool.begin() + index);
        }
    }
}

Vector2 LevelPlay::GetBlockParentOffset() const {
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

bool LevelPlay::IsBeCovered(int floor, int x, int y) const {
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

bool LevelPlay::IsHaveBlock(int floor, int _x, int _y) const {
    const int number = 10 - floor;
    if (!level.PlayedLevel() || number > level.PlayedLevel()->MaxFloor) return false;
    const int index = number - gridBaseFloor;
    if (index < 0 || index >= static_cast<int>(grids.size())) return false;
    if (_x < 0 || _y < 0 || _x > MAX_COLROW_NUM + 1 || _y > MAX_COLROW_NUM + 1) return false;
    return grids[static_cast<size_t>(index)][static_cast<size_t>(_x)][static_cast<size_t>(_y)] > 0;
}

void LevelPlay::TakeOffBoard(BlockData& data) {
    auto& list = floorsBlock[data.Floor];
    list.erase(std::find(list.begin(), list.end(), &data));
    const int index = data.Floor - gridBaseFloor;
    if (index >= 0 && index < static_cast<int>(grids.size()))
        --grids[static_cast<size_t>(index)][data.X][data.Y];
}

void LevelPlay::PutOnBoard(BlockData& data) {
    floorsBlock[data.Floor].push_back(&data);
    const int index = data.Floor - gridBaseFloor;
    if (index >= 0 && index < static_cast<int>(grids.size()))
        ++grids[static_cast<size_t>(index)][data.X][data.Y];
}

int LevelPlay::SetStoreBlock(BlockData& _data) {
    if (static_cast<int>(storeBlockData.size()) >= maxStoreNum) return -1;
    auto floor = floorsBlock.find(_data.Floor);
    if (floor == floorsBlock.end() ||
        std::find(floor->second.begin(), floor->second.end(), &_data) == floor->second.end()) {
        // A second tap on a tile already in the tray would list it twice.
        Debug::LogWarning(std::string(PLAY_LOG_TAG) + "SetStoreBlock: the tile (" +
                          std::to_string(_data.Floor) + ", " + std::to_string(_data.X) + ", " +
                          std::to_string(_data.Y) + ") is not on the board; ignored");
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
    level.RefreshGameBoard();
    return static_cast<int>(index);
}

int LevelPlay::GetStoreBlockIndex(const BlockData& _data) const {
    auto it = std::find(storeBlockData.begin(), storeBlockData.end(), &_data);
    return it == storeBlockData.end() ? -1 : static_cast<int>(it - storeBlockData.begin());
}

std::vector<BlockData*> LevelPlay::DestroyThreeBlocks(BlockData& _data, const std::function<void()>& _actLose,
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
    level.RefreshGameBoard();
    if (!isAllBlocksFlyEnd()) return list;
    if (_actLose && static_cast<int>(storeBlockData.size()) >= maxStoreNum) _actLose();
    if (_actWin && BlocksNum() <= 0) _actWin();
    return list;
}

void LevelPlay::AddCommond(std::shared_ptr<BlockItemCommand> command) {
    if (command) commands.push_back(std::move(command));
}

void LevelPlay::RemoveCommond(const BlockItemCommand* command) {
    auto it =
        std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.get() == command; });
    if (it != commands.end()) commands.erase(it);
}

std::shared_ptr<BlockItemCommand> LevelPlay::Prop_Revoke(bool isUseProp) {
    if (commands.empty()) return nullptr;
    std::shared_ptr<BlockItemCommand> command = commands.back();
    if (command->IsInDestroy) return nullptr;
    const int index = GetStoreBlockIndex(*command->Data);
    if (index < 0) {
        // The tile was matched; putting it back would bring a vanished tile onto the board.
        Debug::LogWarning(std::string(PLAY_LOG_TAG) +
                          "Prop_Revoke: the last move's tile has left the tray; refused");
        return nullptr;
    }
    if (isUseProp) level.PropUsed(::ItemType::PropRevoke);
    if (isUseProp && !level.IsPropFree(::ItemType::PropRevoke)) level.SpendProp(::ItemType::PropRevoke);
    commands.pop_back();
    storeBlockData.erase(storeBlockData.begin() + index);
    PutOnBoard(*command->Data);
    level.RefreshGameBoard();
    return command;
}

std::optional<std::vector<BlockData*>> LevelPlay::Prop_Magic() {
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

std::optional<std::vector<BlockData*>> LevelPlay::SearchOtherBlock(const BlockData& _data, int num,
                                                                   std::vector<BlockData*> W) {
    level.PropUsed(::ItemType::PropMagic);
    if (!level.IsPropFree(::ItemType::PropMagic)) level.SpendProp(::ItemType::PropMagic);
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

void LevelPlay::Prop_Shuffling() {
    level.PropUsed(::ItemType::PropShuffling);
    if (!level.IsPropFree(::ItemType::PropShuffling)) level.SpendProp(::ItemType::PropShuffling);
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
