#pragma once
// The level lab: the dealing of GetRandomBlock on a seeded engine generator, a generator of floor
// layouts and levels, and the measurement of levels by the model's solver (play/Solver.h), whose
// names the lab uses as its own.
#include "Player.h"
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
// The fewest kinds level n is made with: variety grows over the game as the boards do.
int MinKinds(int level);

// ---- measurement ----

struct LevelStats {
    int level = 0;
    int tiles = 0, floors = 0, kinds = 0;
    int deals = 0, wins = 0, losses = 0, unknown = 0;
    double medianMs = 0, p90Ms = 0, maxMs = 0;
    std::vector<double> times;
    // The player model (Player.h) on the same deals: without props, with the props a player
    // typically holds there, and with only the prop that unlocks on this level (-1: none does).
    int personWins = 0, propWins = 0, unlockWins = -1;
    double medianTaps = 0; // taps of a game won with props (tiles tapped and props pressed)
    int noviceWins = 0;    // the novice (PlayAsNovice) on the same deals, without props
    double Share() const { return deals ? static_cast<double>(wins) / deals : 0; }
    double PersonShare() const { return deals ? static_cast<double>(personWins) / deals : 0; }
    double NoviceShare() const { return deals ? static_cast<double>(noviceWins) / deals : 0; }
    double PropShare() const { return deals ? static_cast<double>(propWins) / deals : 0; }
    double UnlockShare() const {
        return deals && unlockWins >= 0 ? static_cast<double>(unlockWins) / deals : 0;
    }
};

struct MeasureOptions {
    int deals = 200;
    int jobs = 1;
    std::uint64_t nodeBudget = 2'000'000;
    bool solver = true; // false: the solver columns stay 0 (the generator's quick first look)
    bool person = true; // the player model and the novice
    PropUnlocks unlocks = ConfiguredUnlocks();
    void (*progress)(int, int) = nullptr; // called under a lock after each deal: done, total
};

// The seed of deal d of level n; the report and the generator use the same.
std::uint32_t DealSeed(int level, int deal);
// Solves and plays `deals` deals of every layout on `jobs` threads.
std::vector<LevelStats> Measure(const std::vector<const Layout*>& layouts, const MeasureOptions& options);
// The grade by the player model's win rate without props; "F" for a level off the curve's floors.
std::string Grade(const LevelStats& stats);

// ---- the target curve (docs/levellab.md) ----

// The band of the player model's win rate without props wanted at level n (shares, 0 to 1): 90% and
// more to level 20, the on-ramp's easy stretch on levels 22 to 40, the saw-tooth of peaks and
// breathers elsewhere from level 21.
struct Band {
    double low = 0, high = 1;
};
Band TargetBand(int level);
// Whether level n lies on the on-ramp's stretch of the curve (no peaks there).
bool OnRampStretch(int level);
// The on-ramp for players who do not plan: the novice's mean share over levels 22 to 30 and 31 to 40.
struct OnRamp {
    int first, last;
    double least; // the novice's mean share without props, at least
};
constexpr OnRamp ON_RAMP[] = {{22, 30, 0.25}, {31, 40, 0.10}};
// Where the novice's mean falls short of the on-ramp, over the bands of ON_RAMP measured whole.
std::vector<std::string> OnRampProblems(const std::vector<LevelStats>& stats, double slack = 0);

// Where the measured levels leave the curve, one line each; empty when they are on it. `slack`
// widens every bound (a share) for measurements on few deals. Rules on neighbours and bands of
// levels apply where the measured levels are consecutive.
std::vector<std::string> CurveProblems(const std::vector<LevelStats>& stats, double slack = 0,
                                       const PropUnlocks& unlocks = ConfiguredUnlocks());

// ---- the daily challenge ----

// A level of medium difficulty, for a day of the daily challenge: among levels 11 to 200 (the
// players of the calendar are early in the game), won by the player 45% to 85% without props and
// 85% with them, no prop unlocking on it.
bool MediumForChallenge(const LevelStats& stats, const PropUnlocks& unlocks = ConfiguredUnlocks());
// The levels of the days: the medium levels in a fixed mixed order, repeated as needed.
std::vector<int> ChallengeLevels(const std::vector<LevelStats>& stats, int days,
                                 const PropUnlocks& unlocks = ConfiguredUnlocks());
// `text` (a database file holding the table "Challenge" of rows [ID, LevelID]) with the LevelID of
// row i set to levels[i], every other character kept. Throws when the table or its row count differ.
std::string WithChallengeLevels(const std::string& text, const std::vector<int>& levels);
// The LevelID column of "Challenge" in `text`, in row order.
std::vector<int> ChallengeLevelsOf(const std::string& text);

// The tables "Level" and "Floor" in the database format; floor IDs are level * 100 + index.
std::string TablesJson(const std::vector<Layout>& levels);

} // namespace levellab
