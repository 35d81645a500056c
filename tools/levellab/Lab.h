#pragma once
// The level lab: the dealing of GetRandomBlock on a seeded engine generator, a generator of floor
// layouts and levels, and the measurement of levels by the model's solver (play/Solver.h), whose
// names the lab uses as its own.
#include "play/Solver.h"

#include <cstdint>
#include <string>
#include <vector>

class LevelData;
class LevelModule;

namespace levellab {

using Solver::BuildLayout;
using Solver::FloorLayout;
using Solver::Layout;
using Solver::LayoutOf;
using Solver::LayoutsOf;
using Solver::MAGIC;
using Solver::Outcome;
using Solver::Props;
using Solver::Replay;
using Solver::Result;
using Solver::Solve;
using Solver::SolveOptions;
using Solver::Tile;
using Solver::TRAY;

constexpr int GRID = 9;

// Loads a database file holding the tables "Level" and "Floor" through LevelModule (its data
// rules apply); throws on a broken file.
std::vector<Layout> LoadLayouts(const std::string& path);

// The kinds (1..kinds) of every tile, dealt as GetRandomBlock deals after Random::InitState(seed).
// Thread-safe: the engine generator is shared, so the deal holds a lock.
std::vector<int> Deal(const Layout& layout, std::uint32_t seed);

// ---- generation ----

struct LevelShape {
    int tiles = 9;  // wanted tile count (rounded to a multiple of 3)
    int floors = 1; // wanted floor count
    int kinds = 3;
};

// A symmetric layout on the 9 x 9 grid, each floor resting on the one below (a tile of floor i+1
// over the four tiles (x..x+1, y..y+1) of floor i), its tile count a multiple of 3.
Layout GenerateLayout(const LevelShape& shape, std::uint64_t seed);

// The shape planned for level n (1-based) on the difficulty curve.
LevelShape PlannedShape(int level);

// ---- measurement ----

struct LevelStats {
    int level = 0;
    int tiles = 0, floors = 0, kinds = 0;
    int deals = 0, wins = 0, losses = 0, unknown = 0;
    double medianMs = 0, p90Ms = 0, maxMs = 0;
    std::vector<double> times;
    double Share() const { return deals ? static_cast<double>(wins) / deals : 0; }
};

// The seed of deal d of level n; the report and the generator use the same.
std::uint32_t DealSeed(int level, int deal);
// Solves `deals` deals of every layout on `jobs` threads; `progress` is called (under a lock)
// after each deal with the count done and the total.
std::vector<LevelStats> Measure(const std::vector<const Layout*>& layouts, int deals, int jobs,
                                std::uint64_t nodeBudget, void (*progress)(int, int) = nullptr);
std::string Grade(const LevelStats& stats);

// The tables "Level" and "Floor" in the database format; floor IDs are level * 100 + index.
std::string TablesJson(const std::vector<Layout>& levels);

} // namespace levellab
