#pragma once
// Builders for the play model's tests: configuration tables made from a few positions, and the
// steps the tile view takes at a tap and at a landing.
#include "play/LevelModule.h"
#include "json/JToken.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace play_fixtures {

constexpr BlockType A = BlockType::T_1, B = BlockType::T_2, C = BlockType::T_3, D = BlockType::T_4,
                    E = BlockType::T_5, F = BlockType::T_6, G = BlockType::T_7;

// "AABC" -> {A, A, B, C}; letters A..Z are kinds 1..26.
inline std::vector<BlockType> KindsOf(const std::string& letters) {
    std::vector<BlockType> kinds;
    for (char c : letters)
        kinds.push_back(static_cast<BlockType>(c - 'A' + 1));
    return kinds;
}
inline std::string LettersOf(const std::vector<BlockData*>& tiles) {
    std::string letters;
    for (const BlockData* b : tiles)
        letters += static_cast<char>('A' + static_cast<int>(b->Type) - 1);
    return letters;
}

struct Pos {
    int x, y;
};

struct FloorRow {
    int id;
    int floor;
    std::vector<Pos> positions;
};

struct LevelRow {
    int level;
    int totalNum;
    std::string blocks;
    int kinds;
};

// The tables "Floor" and "Level" in the database format.
inline JObjectPtr Tables(const std::vector<FloorRow>& floors, const std::vector<LevelRow>& levels) {
    auto table = [](std::initializer_list<const char*> columns, const JArrayPtr& values) {
        JObjectPtr t = JObject::New();
        JArrayPtr cols = JArray::New();
        for (const char* c : columns)
            cols->Add(std::string(c));
        t->Add("Columns", cols);
        t->Add("Values", values);
        return t;
    };
    JArrayPtr floorValues = JArray::New();
    for (const FloorRow& f : floors) {
        JArrayPtr pos = JArray::New();
        for (Pos p : f.positions)
            pos->Add(std::to_string(p.x) + "," + std::to_string(p.y));
        JArrayPtr row = JArray::New();
        row->Add(f.id);
        row->Add(f.floor);
        row->Add(static_cast<int>(f.positions.size()));
        row->Add(pos->ToString());
        floorValues->Add(row);
    }
    JArrayPtr levelValues = JArray::New();
    for (const LevelRow& l : levels) {
        JArrayPtr row = JArray::New();
        row->Add(l.level);
        row->Add(l.level);
        row->Add(l.totalNum);
        row->Add(l.blocks);
        row->Add(l.kinds);
        levelValues->Add(row);
    }
    JObjectPtr db = JObject::New();
    db->Add("Floor", table({"ID", "Floor", "BlockNum", "posBlock"}, floorValues));
    db->Add("Level", table({"ID", "Level", "TotalNum", "Blocks", "BlockTypeNum"}, levelValues));
    return db;
}

// The first `n` cells of the grid, row by row.
inline std::vector<Pos> Cells(int n, int firstRow = 1) {
    std::vector<Pos> cells;
    for (int i = 0; i < n; ++i)
        cells.push_back({firstRow + i / 9, 1 + i % 9});
    return cells;
}

// `count` levels of one floor each, level k with `tiles` tiles of `kinds` kinds.
inline JObjectPtr OneFloorLevels(int count, int tiles, int kinds) {
    std::vector<FloorRow> floors;
    std::vector<LevelRow> levels;
    for (int k = 1; k <= count; ++k) {
        floors.push_back({k, 1, Cells(tiles)});
        levels.push_back({k, tiles, std::to_string(k), kinds});
    }
    return Tables(floors, levels);
}

// A tap as the tile view makes it; the tray slot, or -1 when the tap is refused.
inline int Tap(LevelModule& level, BlockData& tile) {
    std::optional<LevelPlay::TapAnswer> answer = level.Play().Tap(tile);
    return answer ? answer->slot : -1;
}

// The match rule alone at the end of a flight, with the end decisions observed by the caller.
inline std::vector<BlockData*> Land(LevelModule& level, BlockData& tile,
                                    const std::function<void()>& lose = {},
                                    const std::function<void()>& win = {}) {
    tile.IsFlyEnd = true;
    return level.Play().DestroyThreeBlocks(tile, lose, win);
}

// What the views of a vanished match do when they are destroyed: drop their undo records.
inline void DropRecords(LevelModule& level, const std::vector<BlockData*>& tiles) {
    auto records = level.Play().listBlockItemCommand();
    for (const auto& record : records)
        for (const BlockData* t : tiles)
            if (record->Data == t) level.Play().RemoveCommond(record.get());
}

} // namespace play_fixtures
