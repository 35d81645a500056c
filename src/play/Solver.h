#pragma once
// A solver for the tile-match rules of LevelModule: the covering test as IsBeCovered is written, the
// tray with a tile inserted after the last tile of its kind, a match of three at the landing, a loss
// when the tray is full after a landing, a win when the board is empty.
//
// It plays synchronously: every tap lands before the next one. With flights overlapping the outcome
// is the same, because a tap is refused on a full tray and the end decision waits for the last
// landing; the tray therefore never holds more tiles than in the synchronous game.
//
// Two ways in: a level layout with a deal of kinds (the level lab measures levels so), and the live
// board of the level being played (SolveBoard), which the game and its automation use.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class BlockData;
class LevelData;
class LevelModule;

namespace Solver {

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

struct Props {
    int undo = 0;    // takes back the last move; with every kind known it gains nothing over search
    int magic = 0;   // Prop_Magic's choice of tiles, taken into the tray uncovered or not
    int shuffle = 0; // not searched: a shuffle deals at random
};

// A move: a tile index, or MAGIC for a use of the magic prop (the kind picked on an empty tray
// follows as the next entry, 0 otherwise).
constexpr int MAGIC = -1;

enum class Outcome { Win, Loss, Unknown };

struct Result {
    Outcome outcome = Outcome::Unknown;
    std::vector<int> moves;  // the winning taps in order (Win only)
    std::uint64_t nodes = 0; // states expanded
    double ms = 0;           // wall time of the search
};

struct SolveOptions {
    std::uint64_t nodeBudget = 2'000'000;
    Props props;
    int tray = TRAY;
};

// Depth-first search with memoisation of failed board states. Loss means proven: no sequence of
// taps (and prop uses) empties the board. Unknown: the node budget ran out. `kinds` holds the kind
// (1..28) of every tile of the layout.
Result Solve(const Layout& layout, const std::vector<int>& kinds, const SolveOptions& options = {});

// Plays `moves` on a fresh deal with the solver's rules; Win, Loss (the tray filled), or Unknown when
// the moves end with tiles left or a move is not a clickable tile. `movesPlayed` gets the count.
Outcome Replay(const Layout& layout, const std::vector<int>& kinds, const std::vector<int>& moves,
               int* movesPlayed = nullptr, int tray = TRAY);

// ---- the level being played ----

struct BoardSolution {
    // The board tiles to tap, in order, each after the previous one landed; empty when the level is
    // already won. None when there is no winning order (see `reason`).
    std::optional<std::vector<BlockData*>> order;
    // Why there is no order, in plain words.
    std::string reason;
    std::uint64_t nodes = 0;
};

// A winning order of taps from the live state of `level`: the tiles of dicFloorsBlock on the board,
// covered by the IsBeCovered rules; the tiles of listStoreBlockData in the tray (tiles still in
// flight count as landed, a three of a kind among them as matched); the tray holds maxStoreNum.
// No props are used.
BoardSolution SolveBoard(const LevelModule& level, std::uint64_t nodeBudget = 2'000'000);

} // namespace Solver
