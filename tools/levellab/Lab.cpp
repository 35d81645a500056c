#include "Lab.h"

#include "engine/Random.h"
#include "play/LevelModule.h"
#include "tables/JsonLiteDB.h"
#include "json/JToken.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace levellab {

// ---- layouts and deals ----

std::vector<Layout> LoadLayouts(const std::string& path) {
    // The tables pass through the game's LevelModule instead of a parser of the lab's own. The
    // layouts are taken out before Destroy, while the module still holds its tables.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    JObjectPtr tables = JObject::Parse(text.str());
    JsonLiteDB db;
    db.Load(tables);
    LevelModule module;
    module.Init(db, JObject::Parse("{}"), [] {});
    auto layouts = LayoutsOf(module);
    module.Destroy();
    return layouts;
}

// Gives each tile a kind from 1 up, the same for the same layout and seed. Tiles beyond the last
// whole three keep 0: ten tiles make three triples and leave one at 0. A layout with no kinds
// comes back all 0.
std::vector<int> Deal(const Layout& layout, std::uint32_t seed) {
    // Measure calls this from several threads. The lock is held from the seeding to the last draw,
    // because another thread seeding or drawing in between would change the deal.
    static std::mutex lock;
    std::lock_guard guard(lock);
    Random::InitState(seed);
    const int total = layout.TileCount();
    std::vector<int> kinds(static_cast<size_t>(total), 0);
    std::vector<int> pool(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        pool[static_cast<size_t>(i)] = i;
    if (layout.kinds < 1) return kinds;
    for (int i = 0; i < total / 3; ++i) {
        // Kinds take turns, so each gets a multiple of three: seven triples of three kinds go 1,
        // 2, 3, 1, 2, 3, 1, which gives kind 1 nine tiles and the others six.
        const int kind = 1 + i % layout.kinds;
        for (int n = 0; n < 3 && !pool.empty(); ++n) {
            // The pool holds the tiles without a kind yet, and erasing the drawn one keeps it from
            // being dealt twice. The erase preserves the order; swapping in the last entry instead
            // would change the deals that existing seeds give.
            const int index = Random::Range(0, static_cast<int>(pool.size()));
            kinds[static_cast<size_t>(pool[static_cast<size_t>(index)])] = kind;
            pool.erase(pool.begin() + index);
        }
    }
    return kinds;
}

// ---- generation ----

namespace {

// A generator with its own state, fed back through Mix at each step, so a layout depends on its
// seed and not on other threads or on Random.
struct Rng {
    std::uint64_t s;
    std::uint64_t Next() { return s = Mix(s); }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // is at least 0 and always below 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

} // namespace

// Builds the floors from the bottom up: each cell that has support gets a score from its distance
// to the centre plus noise, and the lowest scores are taken. It does not set layout.level, which
// Measure and TablesJson read, so the caller has to.
Layout GenerateLayout(const LevelShape& shape, std::uint64_t seed) {
    Rng rng{seed * 0x100000001B3ull + 17};
    const int floors = std::max(1, shape.floors);
    // Rounded down to whole triples and never below one: 100 becomes 99, and 2 becomes 3.
    const int wanted = std::max(3, shape.tiles / 3 * 3);
    // Floor sizes shrink upwards; the bottom floor holds at most the grid.
    const double ratio = 0.62 + 0.25 * rng.Unit();
    // Each floor weighs ratio times the one below. With 99 tiles, three floors and a ratio of 0.7
    // the weights 1, 0.7 and 0.49 give 45, 32 and 22 tiles.
    std::vector<double> weight(static_cast<size_t>(floors));
    double sum = 0;
    for (int i = 0; i < floors; ++i)
        sum += weight[static_cast<size_t>(i)] = std::pow(ratio, i);
    std::vector<int> sizes(static_cast<size_t>(floors));
    for (int i = 0; i < floors; ++i)
        sizes[static_cast<size_t>(i)] =
            std::max(1, static_cast<int>(std::lround(wanted * weight[static_cast<size_t>(i)] / sum)));
    // What this cuts off is not handed to the floors above, so a layout can end with fewer tiles
    // than wanted.
    sizes[0] = std::min(sizes[0], GRID * GRID);

    // Noise shared by mirror cells keeps each floor symmetric about its own centre column and row.
    const double roundness = rng.Unit();
    Layout layout;
    std::vector<std::array<std::array<bool, GRID + 2>, GRID + 2>> present(static_cast<size_t>(floors));
    // Tiles a floor had no room for, passed on to the next floor up.
    int carry = 0;
    for (int i = 0; i < floors; ++i) {
        std::vector<std::pair<double, std::pair<int, int>>> cells;
        const double c = (10.0 - i) / 2.0; // centre of floor i in its own coordinates
        std::map<std::pair<int, int>, double> noise;
        for (int x = 1; x <= GRID; ++x)
            for (int y = 1; y <= GRID; ++y) {
                if (i > 0) {
                    // Each floor lies half a cell off the one below, so a tile rests on four cells
                    // there: (x, y), (x+1, y), (x, y+1) and (x+1, y+1). All four must be filled.
                    // The grid tests come first and cut off the last row and column.
                    auto& below = present[static_cast<size_t>(i - 1)];
                    if (x + 1 > GRID || y + 1 > GRID || !below[x][y] || !below[x + 1][y] ||
                        !below[x][y + 1] || !below[x + 1][y + 1])
                        continue;
                }
                // The mirror cell about the centre c: on floor 0, where c is 5, x = 2 pairs with
                // 8; on floor 1, where c is 4.5, it pairs with 7.
                const int mx = 10 - i - x, my = 10 - i - y;
                // The smaller coordinate of each pair names the whole mirror group: on floor 0 the
                // cells (2,3), (8,3), (2,7) and (8,7) all get 2 * 16 + 3 = 35. The first of them
                // to be reached draws the noise and the others reuse it.
                const std::pair<int, int> key{std::min(x, mx) * 16 + std::min(y, my), 0};
                auto it = noise.find(key);
                const double nz = it != noise.end() ? it->second : (noise[key] = rng.Unit());
                const double dx = std::abs(x - c), dy = std::abs(y - c);
                // Blends a circle with a square: at dx 3 and dy 4 the distance is 5 for roundness
                // 1 and 4 for roundness 0.
                const double dist = roundness * std::hypot(dx, dy) + (1 - roundness) * std::max(dx, dy);
                // The noise adds up to 1.6 cells of distance, which makes the outline uneven.
                cells.push_back({dist + 1.6 * nz, {x, y}});
            }
        // Mirror cells tie on the score and stand together; x and y settle the ties, so the order
        // depends on the seed alone.
        std::sort(cells.begin(), cells.end());
        const int take = std::min<int>(static_cast<int>(cells.size()), sizes[static_cast<size_t>(i)] + carry);
        // With a size of 20, a carry of 4 and 18 supported cells, 18 are taken and 6 are carried
        // on.
        carry = sizes[static_cast<size_t>(i)] + carry - take;
        // Sizes are at least 1, so nothing taken means no cell had support, and no higher floor
        // could have any either.
        if (take == 0) break;
        FloorLayout floor;
        floor.floor = i + 1;
        for (int t = 0; t < take; ++t) {
            auto [x, y] = cells[static_cast<size_t>(t)].second;
            present[static_cast<size_t>(i)][x][y] = true;
            floor.positions.emplace_back(x, y);
        }
        std::sort(floor.positions.begin(), floor.positions.end());
        layout.floors.push_back(std::move(floor));
    }
    // Down to the wanted count (a multiple of 3): trim the top floor, which nothing rests on.
    int total = 0;
    for (const auto& f : layout.floors)
        total += static_cast<int>(f.positions.size());
    // With 99 wanted, 101 tiles lose two and 97 lose one, down to 96. An emptied floor is removed
    // at once, so the next round finds a top floor with tiles to draw from.
    while (total % 3 != 0 || total > wanted) {
        auto& top = layout.floors.back().positions;
        top.erase(top.begin() + static_cast<std::ptrdiff_t>(rng.Next() % top.size()));
        --total;
        if (top.empty()) layout.floors.pop_back();
    }
    layout.kinds = std::clamp(shape.kinds, 1, 28);
    BuildLayout(layout);
    return layout;
}

// The least number of kinds by level. It jumps from 3 at level 20 to 9 at level 21, reaches 17 at
// level 100 and stays at 22 from level 500. Level 60 gives 9 + 8 * 39/79, rounded to 13.
int MinKinds(int level) {
    auto lerp = [](double a, double b, double t) { return a + (b - a) * std::clamp(t, 0.0, 1.0); };
    if (level <= 20) return 3;
    if (level <= 100) return static_cast<int>(std::lround(lerp(9, 17, (level - 21) / 79.0)));
    return static_cast<int>(std::lround(lerp(18, 22, (level - 101) / 399.0)));
}

// Example, level 35: t is 14/79, which gives 113 tiles, 4 floors and 11 kinds; the phase of 5 adds
// a kind, and the tiles round down to 111.
LevelShape PlannedShape(int level) {
    LevelShape s;
    auto lerp = [](double a, double b, double t) { return a + (b - a) * std::clamp(t, 0.0, 1.0); };
    // Size grows over the whole game, to the largest boards in the last hundred levels; the kinds
    // are a first guess that the generator moves until the level meets its band.
    if (level <= 20) {
        // Levels below 3 give a negative t, which lerp clamps, so they share the shape of level 3.
        const double t = (level - 3) / 17.0;
        s.tiles = static_cast<int>(lerp(30, 96, t));
        s.floors = static_cast<int>(std::lround(lerp(2, 4, t)));
        s.kinds = static_cast<int>(std::lround(lerp(6, 9, t)));
    } else if (level <= 100) {
        const double t = (level - 21) / 79.0;
        s.tiles = static_cast<int>(lerp(96, 195, t));
        s.floors = static_cast<int>(std::lround(lerp(4, 6, t)));
        s.kinds = static_cast<int>(std::lround(lerp(10, 16, t)));
    } else {
        // Growth ends at level 450; from there lerp clamps t to 1 and only the phase changes the
        // kinds.
        const double t = (level - 101) / 349.0;
        s.tiles = static_cast<int>(lerp(195, 243, t));
        s.floors = static_cast<int>(std::lround(lerp(5, 7, t)));
        s.kinds = static_cast<int>(std::lround(lerp(16, 21, t)));
    }
    if (level > 20) {
        // The last digit of the level follows the saw-tooth of TargetBand: more kinds at the peaks
        // on 0 and 5, fewer at the breathers on 1 and 6.
        const int phase = level % 10;
        if (phase == 0) s.kinds += 3;
        if (phase == 5) s.kinds += 1;
        if (phase == 1 || phase == 6) s.kinds -= 2;
    }
    s.kinds = std::clamp(s.kinds, 3, 28);
    // Deal hands out kinds in threes, so the count must be a multiple of three.
    s.tiles = std::max(9, s.tiles / 3 * 3);
    return s;
}

// ---- measurement ----

std::uint32_t DealSeed(int level, int deal) {
    // The factor keeps level and deal pairs apart before the mixing, as long as deals stay below
    // 1000003. The seed depends on nothing else, so a level gets the same deals whichever levels
    // are measured with it.
    return static_cast<std::uint32_t>(
        Mix(static_cast<std::uint64_t>(level) * 1000003ull + static_cast<std::uint64_t>(deal)));
}

std::vector<LevelStats> Measure(const std::vector<const Layout*>& layouts, const MeasureOptions& o) {
    const int deals = o.deals;
    std::vector<LevelStats> stats(layouts.size());
    std::vector<Sight> sights;
    for (size_t l = 0; l < layouts.size(); ++l) {
        stats[l].level = layouts[l]->level;
        stats[l].tiles = layouts[l]->TileCount();
        stats[l].floors = layouts[l]->FloorCount();
        stats[l].kinds = layouts[l]->kinds;
        stats[l].deals = deals;
        stats[l].times.assign(static_cast<size_t>(deals), 0);
        sights.push_back(SightOf(*layouts[l]));
    }
    struct DealResult {
        Outcome outcome = Outcome::Unknown;
        bool person = false, props = false, unlock = false, novice = false;
        int taps = -1; // of the game won with props
    };
    std::vector<std::vector<DealResult>> results(layouts.size(),
                                                 std::vector<DealResult>(static_cast<size_t>(deals)));
    const int total = static_cast<int>(layouts.size()) * deals;
    std::atomic<int> next{0};
    std::mutex lock;
    int done = 0;
    auto work = [&] {
        while (true) {
            const int job = next++;
            if (job >= total) return;
            const size_t l = static_cast<size_t>(job / deals);
            const int d = job % deals;
            const Layout& layout = *layouts[l];
            const std::uint32_t seed = DealSeed(layout.level, d);
            auto kinds = Deal(layout, seed);
            DealResult& r = results[l][static_cast<size_t>(d)];
            if (o.solver) {
                SolveOptions options;
                options.nodeBudget = o.nodeBudget;
                Result solved = Solve(layout, kinds, options);
                r.outcome = solved.outcome;
                stats[l].times[static_cast<size_t>(d)] = solved.ms;
            }
            if (o.person) {
                const Sight& sight = sights[l];
                r.person = PlayAsPerson(layout, sight, kinds, seed, {}).won;
                r.novice = PlayAsNovice(layout, kinds, seed).won;
                const HeldProps held = TypicalProps(layout.level, o.unlocks);
                if (held.Any()) {
                    const PlayerGame game = PlayAsPerson(layout, sight, kinds, seed, held);
                    r.props = game.won;
                    if (game.won) r.taps = game.taps;
                } else {
                    r.props = r.person;
                    if (r.person) r.taps = layout.TileCount();
                }
                const HeldProps here = UnlockedHere(layout.level, o.unlocks);
                if (here.Any()) r.unlock = PlayAsPerson(layout, sight, kinds, seed, here).won;
            }
            std::lock_guard guard(lock);
            ++done;
            if (o.progress) o.progress(done, total);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, std::min(o.jobs, total)); ++j)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    for (size_t l = 0; l < layouts.size(); ++l) {
        LevelStats& s = stats[l];
        const bool unlockHere = UnlockedHere(s.level, o.unlocks).Any();
        if (o.person && unlockHere) s.unlockWins = 0;
        std::vector<int> taps;
        for (const DealResult& r : results[l]) {
            if (o.solver) {
                if (r.outcome == Outcome::Win)
                    ++s.wins;
                else if (r.outcome == Outcome::Loss)
                    ++s.losses;
                else
                    ++s.unknown;
            }
            s.personWins += r.person;
            s.noviceWins += r.novice;
            s.propWins += r.props;
            if (o.person && unlockHere) s.unlockWins += r.unlock;
            if (r.taps >= 0) taps.push_back(r.taps);
        }
        if (!taps.empty()) {
            std::sort(taps.begin(), taps.end());
            s.medianTaps = taps.size() % 2 ? taps[taps.size() / 2]
                                           : (taps[taps.size() / 2 - 1] + taps[taps.size() / 2]) / 2.0;
        }
        auto t = s.times;
        std::sort(t.begin(), t.end());
        if (!t.empty()) {
            s.medianMs = t[t.size() / 2];
            s.p90Ms = t[std::min(t.size() - 1, t.size() * 9 / 10)];
            s.maxMs = t.back();
        }
    }
    return stats;
}

std::string Grade(const LevelStats& s) {
    // The person's share without props ranks the level; the floors of the curve come first.
    if (s.Share() < 0.90 || s.PersonShare() < 0.10 || s.PropShare() < 0.50) return "F (off the curve)";
    // Tested from the easiest down, so each line needs only its lower bound: a share of 0.45 fails
    // 0.80 and 0.60 and is graded C.
    const double p = s.PersonShare();
    if (p >= 0.80) return "A easy";
    if (p >= 0.60) return "B steady";
    if (p >= 0.40) return "C firm";
    if (p >= 0.25) return "D hard";
    return "E very hard";
}

// ---- the target curve ----

namespace {

// The on-ramp (docs/levellab.md): levels 22 to 40 are easy for the planning player, so that a player
// who does not plan wins some of them (ON_RAMP); the band eases down from level to level of each
// stretch, and the saw-tooth begins at level 41.
struct RampStretch {
    int first, last;
    Band atFirst, atLast;
};
constexpr RampStretch RAMP_STRETCHES[] = {
    {22, 30, {0.96, 1.00}, {0.94, 1.00}},
    {31, 40, {0.93, 1.00}, {0.90, 1.00}},
};

const RampStretch* RampStretchOf(int level) {
    for (const RampStretch& r : RAMP_STRETCHES)
        if (level >= r.first && level <= r.last) return &r;
    return nullptr;
}

} // namespace

bool OnRampStretch(int level) {
    return RampStretchOf(level) != nullptr;
}

Band TargetBand(int level) {
    if (level <= 20) return {0.90, 1.0};
    if (const RampStretch* r = RampStretchOf(level)) {
        const double t = static_cast<double>(level - r->first) / (r->last - r->first);
        return {r->atFirst.low + (r->atLast.low - r->atFirst.low) * t,
                r->atFirst.high + (r->atLast.high - r->atFirst.high) * t};
    }
    // A ten-level saw-tooth: breathers after the peak at every tenth level, a smaller peak at the
    // fifth; the steps between drift a little harder over the game, the peaks stay where they are.
    static const Band cycle[10] = {
        {0.18, 0.40},                                           // ...0: the peak
        {0.70, 1.00},                                           // ...1: the breather after it
        {0.65, 0.95}, {0.55, 0.90}, {0.50, 0.85}, {0.35, 0.60}, // ...5: the smaller peak
        {0.60, 0.95},                                           // ...6: its breather
        {0.50, 0.85}, {0.45, 0.80}, {0.35, 0.70},
    };
    Band band = cycle[level % 10];
    if (level % 10 != 0) {
        const double drift = 0.05 * std::min(1.0, (level - 21) / 480.0);
        band.low -= drift;
        band.high -= drift;
    }
    return band;
}

namespace {

// Both ends belong to the band. CurveProblems compares each band with the entry before it, so the
// table must stay in rising order, and its last message names levels 401 to 500 in words.
struct BandOfLevels {
    int first, last;
};
// The bands the curve is read in (docs/levellab.md).
constexpr BandOfLevels BANDS[] = {{1, 10},    {11, 20},   {21, 50},   {51, 100}, {101, 150},
                                  {151, 200}, {201, 300}, {301, 400}, {401, 500}};

std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
    return text;
}

} // namespace

std::vector<std::string> CurveProblems(const std::vector<LevelStats>& stats, double slack,
                                       const PropUnlocks& unlocks) {
    std::vector<std::string> problems;
    std::map<int, const LevelStats*> byLevel;
    for (const LevelStats& s : stats)
        byLevel[s.level] = &s;
    auto say = [&](int level, const std::string& what) {
        problems.push_back("level " + std::to_string(level) + ": " + what);
    };
    for (const LevelStats& s : stats) {
        const int n = s.level;
        if (s.wins + s.losses + s.unknown > 0 && s.Share() < 0.90 - slack)
            say(n, "the solver wins " + Percent(s.Share()) + " of the deals, below 90%");
        // A band open at the top (to 100%) is not narrowed there by a negative slack.
        if (const Band band = TargetBand(n);
            s.PersonShare() < band.low - slack || (band.high < 1 && s.PersonShare() > band.high + slack))
            say(n, "the player wins " + Percent(s.PersonShare()) + " without props, outside its band " +
                       Percent(band.low) + " to " + Percent(band.high));
        if (s.PersonShare() < 0.10 - slack)
            say(n, "the player wins " + Percent(s.PersonShare()) + " without props, below 10%");
        if (s.PropShare() < 0.50 - slack)
            say(n, "the player wins " + Percent(s.PropShare()) + " with props, below 50%");
        if (s.unlockWins >= 0) {
            // The prop that unlocks here must have something to do and do it: at least 3% of the
            // deals lost without it, and a third of those won with it (a tighter slack leaves
            // this share as it is: it is a share of a few deals).
            const double lost = 1 - s.PersonShare(), gain = s.UnlockShare() - s.PersonShare();
            const char* prop = n == unlocks.undo ? "undo" : n == unlocks.magic ? "magic" : "shuffle";
            if (lost < 0.03 - slack)
                say(n, std::string(prop) + " unlocks here, but the player loses only " + Percent(lost) +
                           " of the deals without props");
            else if (gain < lost / 3 - std::max(0.0, slack))
                say(n, std::string(prop) + " unlocks here, but it wins back only " + Percent(gain) +
                           " of the " + Percent(lost) + " lost without props");
        }
    }
    // A peak in every ten levels from 21 but the tens of the on-ramp: a level the next one is at
    // least 15 points easier than (checked where the level after the ten is measured too).
    if (!byLevel.empty())
        for (int first = 21; first + 10 <= byLevel.rbegin()->first; first += 10) {
            if (OnRampStretch(first + 1)) continue;
            bool whole = true, peak = false;
            for (int n = first; n <= first + 9; ++n) {
                auto at = byLevel.find(n), after = byLevel.find(n + 1);
                if (at == byLevel.end()) {
                    whole = false;
                    break;
                }
                if (after != byLevel.end() &&
                    after->second->PersonShare() - at->second->PersonShare() >= 0.15 - slack)
                    peak = true;
            }
            if (whole && !peak)
                problems.push_back("levels " + std::to_string(first) + " to " + std::to_string(first + 9) +
                                   ": no level is followed by one at least 15 points easier");
        }
    // Size and variety grow band by band, and the largest boards come last.
    struct Mean {
        double tiles = 0, kinds = 0;
        int maxTiles = 0;
        bool whole = false;
    };
    std::vector<Mean> means;
    int largest = 0;
    for (const LevelStats& s : stats)
        largest = std::max(largest, s.tiles);
    for (const BandOfLevels& b : BANDS) {
        Mean m;
        int count = 0;
        for (int n = b.first; n <= b.last; ++n)
            if (auto at = byLevel.find(n); at != byLevel.end()) {
                m.tiles += at->second->tiles;
                m.kinds += at->second->kinds;
                m.maxTiles = std::max(m.maxTiles, at->second->tiles);
                ++count;
            }
        m.whole = count == b.last - b.first + 1;
        if (count) {
            m.tiles /= count;
            m.kinds /= count;
        }
        means.push_back(m);
    }
    int lastWhole = -1;
    for (size_t b = 0; b < means.size(); ++b) {
        if (!means[b].whole) continue;
        const std::string name =
            "levels " + std::to_string(BANDS[b].first) + " to " + std::to_string(BANDS[b].last);
        if (b > 0 && means[b - 1].whole) {
            if (means[b].tiles < means[b - 1].tiles)
                problems.push_back(name + ": fewer tiles on average than the band before");
            if (means[b].kinds < means[b - 1].kinds - 0.5)
                problems.push_back(name + ": fewer kinds on average than the band before");
        }
        lastWhole = static_cast<int>(b);
    }
    if (lastWhole == static_cast<int>(std::size(BANDS)) - 1 && means.back().maxTiles < largest)
        problems.push_back("the largest board (" + std::to_string(largest) +
                           " tiles) is not among levels 401 to 500");
    return problems;
}

std::vector<std::string> OnRampProblems(const std::vector<LevelStats>& stats, double slack) {
    std::vector<std::string> problems;
    std::map<int, const LevelStats*> byLevel;
    for (const LevelStats& s : stats)
        byLevel[s.level] = &s;
    // The novice's mean over each of its bands, where the whole band is measured.
    for (const OnRamp& ramp : ON_RAMP) {
        double sum = 0;
        int count = 0;
        for (int n = ramp.first; n <= ramp.last; ++n)
            if (auto at = byLevel.find(n); at != byLevel.end()) {
                sum += at->second->NoviceShare();
                ++count;
            }
        if (count == ramp.last - ramp.first + 1 && sum / count < ramp.least - slack)
            problems.push_back("levels " + std::to_string(ramp.first) + " to " + std::to_string(ramp.last) +
                               ": the novice wins " + Percent(sum / count) + " on average, below " +
                               Percent(ramp.least));
    }
    return problems;
}

// ---- the daily challenge ----

bool MediumForChallenge(const LevelStats& s, const PropUnlocks& unlocks) {
    // Levels where a prop unlocks are left out even when their shares fit. The bounds are
    // inclusive.
    return s.level >= 11 && s.level <= 200 && s.PersonShare() >= 0.45 && s.PersonShare() <= 0.85 &&
           s.PropShare() >= 0.85 && !UnlockedHere(s.level, unlocks).Any();
}

std::vector<int> ChallengeLevels(const std::vector<LevelStats>& stats, int days, const PropUnlocks& unlocks) {
    std::vector<int> medium;
    for (const LevelStats& s : stats)
        if (MediumForChallenge(s, unlocks)) medium.push_back(s.level);
    // An empty list would also make the modulo below divide by zero.
    if (medium.empty()) throw std::runtime_error("no level of medium difficulty for the daily challenge");
    // Days next to each other get levels far apart.
    std::sort(medium.begin(), medium.end(), [](int a, int b) {
        // Sorting by the mixed number is a shuffle without a seed, so the same medium levels give
        // the same order each time.
        return Mix(static_cast<std::uint64_t>(a)) < Mix(static_cast<std::uint64_t>(b));
    });
    std::vector<int> levels;
    // Levels repeat only when the list is used up: with 40 medium levels, day 40 gets the level of
    // day 0 again.
    for (int d = 0; d < days; ++d)
        levels.push_back(medium[static_cast<size_t>(d) % medium.size()]);
    return levels;
}

namespace {

// The text of the "Values" array of the table "Challenge": [begin, end) in `text`.
std::pair<size_t, size_t> ChallengeValues(const std::string& text) {
    const size_t table = text.find("\"Challenge\"");
    if (table == std::string::npos) throw std::runtime_error("no table \"Challenge\"");
    const size_t values = text.find("\"Values\"", table);
    // A failed search for "Values" is passed along as npos, so the one test below covers both
    // searches.
    const size_t open = values == std::string::npos ? values : text.find('[', values);
    if (open == std::string::npos) throw std::runtime_error("the table \"Challenge\" has no \"Values\"");
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        // Each row opens to depth 2 and closes to 1; the bracket that returns to 0 ends the array.
        // Brackets inside strings would count too, so the values must not contain them.
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return {open + 1, i};
    }
    throw std::runtime_error("the \"Values\" of the table \"Challenge\" do not close");
}

// Matches rows of exactly two whole numbers; the second group is the level. Rows of another form
// are passed over.
const std::regex CHALLENGE_ROW(R"(\[\s*(\d+)\s*,\s*(\d+)\s*\])");

} // namespace

std::vector<int> ChallengeLevelsOf(const std::string& text) {
    // Read as JSON first: the rewrite works on the text, so a text that is not a database, or a row
    // it would pass over, must stop it before anything is written.
    JObjectPtr doc;
    try {
        doc = JObject::Parse(text);
    } catch (const JsonException& e) {
        throw std::runtime_error((e.Offset() == JsonException::NO_OFFSET
                                      ? std::string()
                                      : JsonLineColumn(text, e.Offset()) + ": ") +
                                 e.what());
    }
    if (!doc) throw std::runtime_error("not a JSON object of tables");
    JObjectPtr table = doc->Get("Challenge")->GetObject();
    JArrayPtr rows = table ? table->Get("Values")->GetArray() : nullptr;
    if (!rows) throw std::runtime_error("no table \"Challenge\" with a list of \"Values\"");
    std::vector<int> levels;
    for (int r = 0; r < rows->Count(); ++r) {
        JArrayPtr row = rows->Get(r)->GetArray();
        const auto whole = [&](int i) {
            return row->Get(i)->Kind() == JKind::Int && row->Get(i)->AsInt() >= 0;
        };
        if (!row || row->Count() != 2 || !whole(0) || !whole(1))
            throw std::runtime_error("the table \"Challenge\" row " + std::to_string(r) + " is " +
                                     rows->Get(r)->ToString().substr(0, 60) + ", not [ID, LevelID]");
        levels.push_back(row->Get(1)->AsInt());
    }
    const auto [begin, end] = ChallengeValues(text);
    size_t seen = 0;
    for (auto it = std::sregex_iterator(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                        text.begin() + static_cast<std::ptrdiff_t>(end), CHALLENGE_ROW);
         it != std::sregex_iterator(); ++it)
        ++seen;
    if (seen != levels.size())
        throw std::runtime_error(
            "the table \"Challenge\" is not laid out one [ID, LevelID] row after another");
    return levels;
}

// Replaces only the digits of each row's level and copies all other text unchanged, so the file
// keeps its layout: with 35 given, [7, 120] becomes [7, 35]. Throws unless there are as many rows
// as levels.
std::string WithChallengeLevels(const std::string& text, const std::vector<int>& levels) {
    const auto [begin, end] = ChallengeValues(text);
    std::string out = text.substr(0, begin);
    size_t at = begin, row = 0;
    for (auto it = std::sregex_iterator(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                        text.begin() + static_cast<std::ptrdiff_t>(end), CHALLENGE_ROW);
         it != std::sregex_iterator(); ++it, ++row) {
        // Tested before levels[row] is read, which would otherwise run past the end.
        if (row >= levels.size())
            throw std::runtime_error("the table \"Challenge\" has more rows than days given");
        // The match position counts from the start of the searched range, so begin is added to get
        // an offset into the text.
        const size_t levelAt = begin + static_cast<size_t>(it->position(2));
        out += text.substr(at, levelAt - at) + std::to_string(levels[row]);
        at = levelAt + static_cast<size_t>((*it)[2].length());
    }
    // Reached with too few rows; too many have already thrown in the loop.
    if (row != levels.size())
        throw std::runtime_error("the table \"Challenge\" has " + std::to_string(row) + " rows, not " +
                                 std::to_string(levels.size()));
    return out + text.substr(at);
}

// Writes the tables Level and Floor, joined by floor IDs of level * 100 + floor number: level 12
// with three floors lists "1201,1202,1203". The IDs stay unique as long as a level has fewer than
// 100 floors.
std::string TablesJson(const std::vector<Layout>& levels) {
    std::ostringstream out;
    out << "{\n  \"Level\": {\n    \"Columns\": [\"ID\", \"Level\", \"TotalNum\", \"Blocks\", "
           "\"BlockTypeNum\"],\n"
        << "    \"Values\": [\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        const Layout& l = levels[i];
        out << "      [" << l.level << ", " << l.level << ", " << l.TileCount() << ", \"";
        for (int f = 0; f < l.FloorCount(); ++f)
            out << (f ? "," : "") << l.level * 100 + f + 1;
        out << "\", " << l.kinds << "]" << (i + 1 < levels.size() ? "," : "") << "\n";
    }
    out << "    ]\n  },\n  \"Floor\": {\n    \"Columns\": [\"ID\", \"Floor\", \"BlockNum\", \"posBlock\"],\n"
        << "    \"Values\": [\n";
    // The rows run on across levels, so a flag rather than an index decides on the comma.
    bool first = true;
    for (const Layout& l : levels)
        for (int f = 0; f < l.FloorCount(); ++f) {
            const FloorLayout& floor = l.floors[static_cast<size_t>(f)];
            out << (first ? "" : ",\n") << "      [" << l.level * 100 + f + 1 << ", " << floor.floor << ", "
                << floor.positions.size() << ", \"[";
            // The positions are a JSON array stored inside a string, hence the escaped quotes: the
            // cells (3,4) and (3,5) read back as ["3,4","3,5"].
            for (size_t p = 0; p < floor.positions.size(); ++p)
                out << (p ? "," : "") << "\\\"" << floor.positions[p].first << ","
                    << floor.positions[p].second << "\\\"";
            out << "]\"]";
            first = false;
        }
    out << "\n    ]\n  }\n}\n";
    return out.str();
}

} // namespace levellab
