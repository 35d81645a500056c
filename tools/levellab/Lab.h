#pragma once
// The level lab: a solver for the tile-match rules of LevelModule (covering test, tray insertion,
// a match at the landing, a loss when the tray is full after a landing), the dealing of
// GetRandomBlock on a seeded engine generator, and a generator of floor layouts and levels.
//
// The solver plays synchronously: every tap lands before the next one. With flights overlapping the
// outcome is the same, because a tap is refused on a full tray and the end decision waits for the
// last landing; the tray therefore never holds more tiles than in the synchronous game.
#include <cstdint>
#include <string>
#include <vector>

class LevelData;
class LevelModule;

namespace levellab {

constexpr int GRID = 9;
constexpr int TRAY = 8; // the tray the play screen sets

struct Tile {
    int floor; // floor number
    int x, y;  // row, column on the floor grid
};

// One floor of a layout as the table "Floor" holds it.
struct FloorLayout {
    int floor = 1;
    std::vector<std::pair<int, int>> positions; // (row, column)
};

// A level's tiles in the order of LevelModule::listBlockData, and who covers whom.
struct Layout {
    int level = 0;
    int kinds = 1;
    std::vector<FloorLayout> floors; // bottom first
    std::vector<Tile> tiles;
    std::vector<std::vector<int>> coveredBy; // tiles whose presence covers tile i
    std::vector<std::vector<int>> covers;    // inverse of coveredBy

    int TileCount() const { return static_cast<int>(tiles.size()); }
    int FloorCount() const { return static_cast<int>(floors.size()); }
};

// Fills tiles and the covering lists from `floors`; the covering follows IsBeCovered as written.
void BuildLayout(Layout& layout);
Layout LayoutOf(const LevelData& data);
// Every level of a module loaded from the tables.
std::vector<Layout> LayoutsOf(const LevelModule& module);
// Loads a database file holding the tables "Level" and "Floor" through LevelModule (its data
// rules apply); throws on a broken file.
std::vector<Layout> LoadLayouts(const std::string& path);

// The kinds (1..kinds) of every tile, dealt as GetRandomBlock deals after Random::InitState(seed).
// Thread-safe: the engine generator is shared, so the deal holds a lock.
std::vector<int> Deal(const Layout& layout, std::uint32_t seed);

struct Props {
    int undo = 0;    // takes back the last move; with every kind known it gains nothing over search
    int magic = 0;   // Prop_Magic's choice of tiles, taken into the tray uncovered or not
    int shuffle = 0; // not searched: a shuffle deals at random
};

// A move: a tile index, or MAGIC for a use of the magic prop (its tiles follow in `magicTiles`).
constexpr int MAGIC = -1;

enum class Outcome { Win, Loss, Unknown };

struct Result {
    Outcome outcome = Outcome::Unknown;
    std::vector<int> moves;        // the winning taps in order (Win only)
    std::uint64_t nodes = 0;       // states expanded
    double ms = 0;                 // wall time of the search
};

struct SolveOptions {
    std::uint64_t nodeBudget = 2'000'000;
    Props props;
    int tray = TRAY;
};

// Depth-first search with memoisation of failed board states. Loss means proven: no sequence of
// taps (and prop uses) empties the board. Unknown: the node budget ran out.
Result Solve(const Layout& layout, const std::vector<int>& kinds, const SolveOptions& options = {});

// Plays `moves` on a fresh deal with the lab's rules; Win, Loss (the tray filled), or Unknown when
// the moves end with tiles left or a move is not a clickable tile. `movesPlayed` gets the count.
Outcome Replay(const Layout& layout, const std::vector<int>& kinds, const std::vector<int>& moves,
               int* movesPlayed = nullptr, int tray = TRAY);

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
