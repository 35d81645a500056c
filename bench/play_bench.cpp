// The play model's hot paths on a large level (201 tiles on 8 floors, the nearest multiple of 3 to
// 200): re-testing the covering of every board tile after a tap, as the play screen does on every
// board change, and one whole tap on the model (insertion, landing, match check).
#include "engine/Engine.h"
#include "play/LevelModule.h"
#include "tables/JsonLiteDB.h"
#include "json/JToken.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Eight floors of a 5 x 5 block, each half a cell over the one below, plus one tile on the bottom
// floor: every tile above the bottom rests on four.
JObjectPtr BigLevel() {
    JArrayPtr floors = JArray::New();
    std::string blocks;
    int total = 0;
    for (int f = 1; f <= 8; ++f) {
        JArrayPtr pos = JArray::New();
        for (int x = 3; x <= 7; ++x)
            for (int y = 3; y <= 7; ++y)
                pos->Add(std::to_string(x) + "," + std::to_string(y));
        if (f == 1) pos->Add(std::string("1,1"));
        total += pos->Count();
        JArrayPtr row = JArray::New();
        row->Add(f);
        row->Add(f);
        row->Add(pos->Count());
        row->Add(pos->ToString());
        floors->Add(row);
        blocks += (f > 1 ? "," : "") + std::to_string(f);
    }
    JArrayPtr level = JArray::New();
    for (JTokenPtr v : {JToken::Create(1), JToken::Create(1), JToken::Create(total), JToken::Create(blocks),
                        JToken::Create(17)})
        level->Add(v);
    JArrayPtr levels = JArray::New();
    levels->Add(level);
    auto table = [](std::initializer_list<const char*> columns, JArrayPtr values) {
        JObjectPtr t = JObject::New();
        JArrayPtr cols = JArray::New();
        for (const char* c : columns)
            cols->Add(std::string(c));
        t->Add("Columns", cols);
        t->Add("Values", values);
        return t;
    };
    JObjectPtr db = JObject::New();
    db->Add("Floor", table({"ID", "Floor", "BlockNum", "posBlock"}, floors));
    db->Add("Level", table({"ID", "Level", "TotalNum", "Blocks", "BlockTypeNum"}, levels));
    return db;
}

struct Model {
    Model() {
        EngineOptions options;
        options.headless = true;
        options.seed = 1;
        // The level start is reported to the host, which keeps its files in the data folder.
        options.dataDir = (std::filesystem::temp_directory_path() / "tiletrio-play-bench").string();
        Engine::Init(options);
        db.Load(BigLevel());
        level.Init(db, JObject::New(), [] {});
        Deal();
    }
    ~Model() { Engine::Shutdown(); }

    // Deals the level and orders the tiles so that every three taps in a row form a match, top floor
    // first, so a run of taps never fills the tray.
    void Deal() {
        level.ResetLevel("RePlayLevel", false);
        level.InitLevel(1, PlayType::Normal);
        level.Play().maxStoreNum = 8;
        order.clear();
        for (auto it = level.Play().dicFloorsBlock().rbegin(); it != level.Play().dicFloorsBlock().rend();
             ++it)
            order.insert(order.end(), it->second.begin(), it->second.end());
        for (size_t i = 0; i < order.size(); ++i)
            order[i]->Type = static_cast<BlockType>(1 + (i / 3) % 17);
        next = 0;
    }

    JsonLiteDB db;
    LevelModule level;
    std::vector<BlockData*> order;
    size_t next = 0;
};

void BM_RecheckCoveringAfterATap(benchmark::State& state) {
    Model model;
    LevelModule& level = model.level;
    level.Play().SetStoreBlock(*model.order.front()); // one tap on the top floor
    std::vector<BlockData*> board;
    for (const auto& [floor, tiles] : level.Play().dicFloorsBlock())
        board.insert(board.end(), tiles.begin(), tiles.end());
    for (auto _ : state) {
        int covered = 0;
        for (const BlockData* b : board)
            covered += level.Play().IsBeCovered(10 - b->Floor, b->X, b->Y);
        benchmark::DoNotOptimize(covered);
    }
    state.counters["tiles"] = static_cast<double>(board.size());
}
BENCHMARK(BM_RecheckCoveringAfterATap);

void BM_OneTapOnTheModel(benchmark::State& state) {
    Model model;
    LevelModule& level = model.level;
    for (auto _ : state) {
        if (model.next == model.order.size()) {
            state.PauseTiming();
            model.Deal();
            state.ResumeTiming();
        }
        BlockData& tile = *model.order[model.next++];
        benchmark::DoNotOptimize(level.Play().Tap(tile));
        benchmark::DoNotOptimize(level.Play().Land(tile));
    }
}
BENCHMARK(BM_OneTapOnTheModel);

} // namespace

BENCHMARK_MAIN();
