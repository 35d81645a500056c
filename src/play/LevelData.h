#pragma once
// The data of the tile-match levels: tile kinds, tile positions, floors, levels and the saved
// progress of one level. The objects are built once from the configuration tables "Floor" and
// "Level" by LevelModule, which owns them; the level being played uses the BlockData objects of its
// floors as its live tiles.
#include "engine/Object.h"

#include <deque>
#include <memory>
#include <vector>

class GameObject;

// One value per tile picture; kind k is drawn with the sprite "Icon_Block_<k>".
enum class BlockType {
    NONE = 0,
    T_1,
    T_2,
    T_3,
    T_4,
    T_5,
    T_6,
    T_7,
    T_8,
    T_9,
    T_10,
    T_11,
    T_12,
    T_13,
    T_14,
    T_15,
    T_16,
    T_17,
    T_18,
    T_19,
    T_20,
    T_21,
    T_22,
    T_23,
    T_24,
    T_25,
    T_26,
    T_27,
    T_28,
};

// A daily-challenge game plays an ordinary level of the same table.
enum class PlayType { Normal = 0, DailyChallenge = 1 };

// One tile position of a floor, and during play the tile dealt to it.
class BlockData {
  public:
    BlockData(int _x, int _y, int _floor) : X(_x), Y(_y), Floor(_floor) {}
    BlockData(const BlockData&) = delete;
    BlockData& operator=(const BlockData&) = delete;

    const int X;     // row, from 1 at the top
    const int Y;     // column, from 1 at the left
    const int Floor; // higher numbers lie above

    BlockType Type = BlockType::NONE;
    // The tile's view object, set by the play screen; empty when no level is being played.
    Ref<GameObject> go;
    // The tile was tapped and has finished its flight into the tray.
    bool IsFlyEnd = false;
};

// One row of "Floor". The positions are created once and reused by every level listing the floor.
class FloorData {
  public:
    int ID = 0;
    int Floor = 0;
    int BlockNum = 0; // kept from the table; no rule reads it
    std::vector<BlockData*> posBlock;

    // A position at the end of posBlock.
    void Add(int x, int y, int floor) {
        storage.emplace_back(x, y, floor);
        posBlock.push_back(&storage.back());
    }
    void Reserve(std::size_t positions) { posBlock.reserve(positions); }
    // No positions.
    void Clear() {
        posBlock.clear();
        storage.clear();
    }

  private:
    // Owns the objects posBlock points to: a deque keeps their addresses for the life of the module and
    // holds a floor's positions in a few blocks, not one allocation each.
    std::deque<BlockData> storage;
};

// One row of "Level". `Blocks` points into the module's floors, bottom floor first.
class LevelData {
  public:
    int ID = 0;
    int Level = 0;
    int TotalNum = 0;
    std::vector<FloorData*> Blocks;
    int BlockTypeNum = 0;
    int MaxFloor = 0; // highest Floor among Blocks; 0 when there is none
};

// The saved progress of one level.
class LevelInfo {
  public:
    // Level 1 starts unlocked with 0 stars, every other level locked.
    LevelInfo(int levelIndex, const LevelData* data)
        : LevelIndex(levelIndex), Data(data), StarsCount(levelIndex == 1 ? 0 : -1) {}

    int LevelIndex;
    const LevelData* Data;
    // -1 while locked; 0..3, the best star count, once unlocked.
    int StarsCount;
    bool IsLock() const { return StarsCount < 0; }
};
