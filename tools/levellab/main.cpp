// levellab: measures and generates the tile-match levels (docs/levellab.md).
//   levellab report [--file F] [--levels a-b] [--deals N] [--jobs N] [--budget NODES] [--plot FILE]
//   levellab generate --out F [--force] [--count N] [--keep K] [--keep-from F] [--check-deals N] [--jobs N]
//   levellab daily --tables F [--file F] [--deals N] [--jobs N]
// Usage errors exit 2 before any work (common/Cli.h); `generate` writes nothing but --out, `report` nothing
// but --plot, `daily` nothing but --tables.
#include "Lab.h"
#include "Plot.h"
#include "common/Cli.h"
#include "engine/AtomicFile.h"
#include "engine/Cores.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace levellab;

namespace {

constexpr int MAX_JOBS = 1024;
// A generated level meets its band and the curve's floors by this much (a share), so that the
// shipped table stays on the curve when measured on other deals.
constexpr double MARGIN = 0.02;
// Stays below the 1000 by which the seeds of successive levels differ in Generate, so two levels
// never try the same seed.
constexpr int MAX_ATTEMPTS = 200;
// Deals of a candidate the solver may leave undecided (they count as lost; each costs the report time).
constexpr int MAX_UNKNOWN = 2;

int DefaultJobs() {
    return Cores::Usable();
}

// Redraws one line on stderr by returning to its start, so the table on stdout stays free of it.
// Calls within 200 ms of the last drawing are dropped, except the final one, which must show the
// full bar and end the line.
void Progress(int done, int total) {
    // Kept between calls and set one second back at first, so the very first call is drawn at
    // once.
    static auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (done != total && now - last < std::chrono::milliseconds(200)) return;
    last = now;
    const int width = 40;
    // With 50 of 200 deals done, 50 * 40 / 200 = 10 of the 40 places are filled. A total of 0
    // shows a full bar instead of dividing by zero.
    const int filled = total ? done * width / total : width;
    std::fprintf(stderr, "\r[%s%s] %d/%d deals", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), '.').c_str(), done, total);
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

// Takes the values by copy because it sorts them; the caller's order is untouched.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The index is p times the size, rounded down: 200 values and p = 0.5 give index 100. For p =
    // 1 it would be one past the end, so it is held at the last index, which makes p = 1 the
    // maximum.
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The initial values are the defaults of the command line; main binds the options to these fields,
// and parsing overwrites those that are given.
struct ReportOptions {
    std::string file = LEVELLAB_SHIPPED_LEVELS;
    std::string levels; // empty: every level of the file
    int deals = 200;
    int jobs = DefaultJobs();
    std::uint64_t budget = 2'000'000;
    std::string plot; // empty: no picture
};

// Why the picture cannot be written to `path`, or empty; checked before the work.
std::string PlotProblem(const std::string& path) {
    namespace fs = std::filesystem;
    // With an error code the filesystem calls report a failure as false instead of throwing, so a
    // path that cannot be examined does not end the program here.
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "--plot " + path + ": is a folder";
    // A bare file name has no parent path; it is looked for in the current folder.
    const fs::path folder =
        fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    if (!fs::is_directory(folder, ec))
        return "--plot " + path + ": the folder " + folder.string() + " does not exist";
    return {};
}

// The bands of levels the summary and the curve are read in.
struct LevelBand {
    // Both ends are included.
    int first, last;
};
// The rows do not overlap, so a level counts in at most one of them. Levels above 500 are in no
// row and do not appear in the summary, though the main table lists them.
constexpr LevelBand SUMMARY_BANDS[] = {{1, 10},    {11, 20},   {21, 50},   {51, 100}, {101, 150},
                                       {151, 200}, {201, 300}, {301, 400}, {401, 500}};

void PrintBands(const std::vector<LevelStats>& stats) {
    std::printf("\n%9s %6s %9s %8s %8s %8s %8s %8s %8s %11s %9s\n", "levels", "count", "solvable", "player",
                "min", "+props", "min", "novice", "min", "tiles", "kinds");
    for (const LevelBand& b : SUMMARY_BANDS) {
        int count = 0, minTiles = 1 << 30, maxTiles = 0, minKinds = 99, maxKinds = 0;
        double solver = 0, person = 0, props = 0, novice = 0, minPerson = 1, minProps = 1, minNovice = 1;
        for (const LevelStats& s : stats) {
            if (s.level < b.first || s.level > b.last) continue;
            ++count;
            solver += s.Share();
            person += s.PersonShare();
            props += s.PropShare();
            novice += s.NoviceShare();
            minNovice = std::min(minNovice, s.NoviceShare());
            minPerson = std::min(minPerson, s.PersonShare());
            minProps = std::min(minProps, s.PropShare());
            minTiles = std::min(minTiles, s.tiles);
            maxTiles = std::max(maxTiles, s.tiles);
            minKinds = std::min(minKinds, s.kinds);
            maxKinds = std::max(maxKinds, s.kinds);
        }
        if (!count) continue;
        const std::string range = std::to_string(b.first) + "-" + std::to_string(b.last);
        const std::string tiles = std::to_string(minTiles) + "-" + std::to_string(maxTiles);
        const std::string kinds = std::to_string(minKinds) + "-" + std::to_string(maxKinds);
        std::printf("%9s %6d %8.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %11s %9s\n",
                    range.c_str(), count, 100 * solver / count, 100 * person / count, 100 * minPerson,
                    100 * props / count, 100 * minProps, 100 * novice / count, 100 * minNovice, tiles.c_str(),
                    kinds.c_str());
    }
}

// The novice's mean over the bands of the on-ramp that the report measured whole.
void PrintOnRamp(const std::vector<LevelStats>& stats) {
    for (const OnRamp& ramp : ON_RAMP) {
        double sum = 0;
        int count = 0;
        for (const LevelStats& s : stats)
            if (s.level >= ramp.first && s.level <= ramp.last) {
                sum += s.NoviceShare();
                ++count;
            }
        if (count == ramp.last - ramp.first + 1)
            std::printf("on-ramp, levels %d-%d: the novice wins %.1f%% on average (at least %.0f%%)\n",
                        ramp.first, ramp.last, 100 * sum / count, 100 * ramp.least);
    }
}

int Report(const CLI::App& command, const ReportOptions& o) {
    const auto start = std::chrono::steady_clock::now();
    if (!o.plot.empty())
        if (const std::string problem = PlotProblem(o.plot); !problem.empty())
            return toolcli::UsageError(command, problem);
    auto layouts = LoadLayouts(o.file);
    if (layouts.empty()) throw std::runtime_error(o.file + " holds no levels");
    const auto byLevel = [](const Layout& a, const Layout& b) { return a.level < b.level; };
    const auto [lowest, highest] = std::minmax_element(layouts.begin(), layouts.end(), byLevel);
    toolcli::Range range{lowest->level, highest->level};
    if (!o.levels.empty()) {
        range = *toolcli::ParseRange(o.levels); // the option's validator accepted it
        if (range.first < lowest->level || range.last > highest->level)
            return toolcli::UsageError(command, "--levels " + o.levels + ": " + o.file +
                                                    " holds the levels " + std::to_string(lowest->level) +
                                                    " to " + std::to_string(highest->level));
    }
    std::vector<const Layout*> chosen;
    for (const Layout& l : layouts)
        if (l.level >= range.first && l.level <= range.last) chosen.push_back(&l);
    MeasureOptions measure;
    measure.deals = o.deals;
    measure.jobs = o.jobs;
    measure.nodeBudget = o.budget;
    measure.progress = Progress;
    const auto stats = Measure(chosen, measure);
    const PropUnlocks unlocks = ConfiguredUnlocks();
    std::printf("%6s %6s %6s %6s %9s %7s %8s %8s %8s %6s %9s  %s\n", "level", "tiles", "floors", "kinds",
                "solvable", "unknown", "player", "+props", "novice", "taps", "solve", "grade");
    std::vector<double> all;
    for (const LevelStats& s : stats) {
        std::string note;
        if (s.unlockWins >= 0) {
            const char* prop = s.level == unlocks.undo    ? "undo"
                               : s.level == unlocks.magic ? "magic"
                                                          : "shuffle";
            char text[96];
            std::snprintf(text, sizeof text, "  (%s unlocks: %.1f%% with it alone)", prop,
                          100 * s.UnlockShare());
            note = text;
        }
        std::printf("%6d %6d %6d %6d %8.1f%% %7d %7.1f%% %7.1f%% %7.1f%% %6.0f %7.2fms  %s%s\n", s.level,
                    s.tiles, s.floors, s.kinds, 100.0 * s.Share(), s.unknown, 100 * s.PersonShare(),
                    100 * s.PropShare(), 100 * s.NoviceShare(), s.medianTaps, s.medianMs, Grade(s).c_str(),
                    note.c_str());
        all.insert(all.end(), s.times.begin(), s.times.end());
    }
    PrintBands(stats);
    PrintOnRamp(stats);
    const auto problems = CurveProblems(stats);
    std::printf("\n");
    if (problems.empty()) std::printf("on the target curve\n");
    for (const std::string& p : problems)
        std::printf("off the curve: %s\n", p.c_str());
    for (const std::string& p : OnRampProblems(stats))
        std::printf("off the on-ramp: %s\n", p.c_str());
    if (!o.plot.empty()) {
        std::string error;
        const std::string title = "Levels " + std::to_string(range.first) + " to " +
                                  std::to_string(range.last) + " of " +
                                  std::filesystem::path(o.file).filename().string() + ", " +
                                  std::to_string(o.deals) + " deals each";
        if (!AtomicFile::Write(o.plot, CurveSvg(stats, title), &error))
            throw std::runtime_error("cannot write " + error);
        std::fprintf(stderr, "wrote the curve to %s\n", o.plot.c_str());
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "levels %zu, deals %d each; solve time median %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms; "
        "levels off the curve's floors: %zu; wall %.1f s\n",
        stats.size(), o.deals, Percentile(all, 0.5), Percentile(all, 0.9), Percentile(all, 0.99),
        Percentile(all, 1.0),
        static_cast<size_t>(std::count_if(stats.begin(), stats.end(),
                                          [](const LevelStats& s) { return Grade(s)[0] == 'F'; })),
        secs);
    return 0;
}

struct GenerateOptions {
    std::string out; // no default: the shipped table is written only when named
    bool force = false;
    int count = 500;
    int keep = 3;
    std::string keepFrom = LEVELLAB_SHIPPED_LEVELS;
    int checkDeals = 200;
    int jobs = DefaultJobs();
    std::string remake; // a-b: only these levels are made anew, every other kept from --keep-from
};

// Why `out` cannot be written as asked, or empty. Checked before the generation, which takes minutes.
std::string OutProblem(const GenerateOptions& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(o.out);
    if (fs::is_directory(path, ec)) return "--out " + o.out + ": is a folder";
    // Only an existing file is a matter for --force; a folder at that path is refused either way.
    if (fs::exists(path, ec) && !o.force)
        return "--out " + o.out + ": the file exists; add --force to write over it";
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!fs::is_directory(folder, ec))
        return "--out " + o.out + ": the folder " + folder.string() + " does not exist";
    return {};
}

// The novice's share level n must reach so that its on-ramp band's mean ends MARGIN over the mean
// wanted: what the levels made so far leave short, shared among the band's levels still to make;
// 0 outside the on-ramp.
double NoviceFloor(int n, const std::map<int, double>& made) {
    for (const OnRamp& ramp : ON_RAMP) {
        if (n < ramp.first || n > ramp.last) continue;
        double sum = 0;
        for (const auto& [m, share] : made)
            if (m >= ramp.first && m <= ramp.last) sum += share;
        return std::max(0.0,
                        ((ramp.least + MARGIN) * (ramp.last - ramp.first + 1) - sum) / (ramp.last - n + 1));
    }
    return 0;
}

// The kinds and floors an on-ramp level may take: near the straight line from the level before the
// on-ramp to the level after it (the kinds two under to one over it, the floors one either side),
// the kinds one fewer to two more than the level before's and the floors one from its, so that the
// shapes climb level by level into the saw-tooth.
struct ShapeRange {
    int fewestKinds, mostKinds, fewestFloors, mostFloors;
};
ShapeRange RampShapes(int n, const Layout& before, const Layout& from, int toLevel, int toKinds,
                      int toFloors) {
    const double t = static_cast<double>(n - from.level) / (toLevel - from.level);
    const int kinds = static_cast<int>(std::lround(from.kinds + (toKinds - from.kinds) * t));
    const int floors = static_cast<int>(std::lround(from.FloorCount() + (toFloors - from.FloorCount()) * t));
    ShapeRange r;
    r.fewestKinds = std::max(before.kinds - 1, kinds - 2);
    r.mostKinds = std::max(r.fewestKinds, std::min(before.kinds + 2, kinds + 1));
    r.fewestFloors = std::max({2, floors - 1, before.FloorCount() - 1});
    r.mostFloors = std::max(r.fewestFloors, std::min({6, floors + 1, before.FloorCount() + 1}));
    return r;
}

// A layout of `shape` with exactly `target` tiles (the top floors trimmed back), or none when the
// floors cannot hold them.
std::optional<Layout> Candidate(LevelShape shape, int target, int level, std::uint64_t seed) {
    shape.tiles = target + 36; // trimmed back to the target
    Layout layout = GenerateLayout(shape, seed);
    layout.level = level;
    if (layout.TileCount() < target) return std::nullopt;
    for (int total = layout.TileCount(); total > target; --total) {
        auto& top = layout.floors.back().positions;
        top.erase(top.begin() +
                  static_cast<std::ptrdiff_t>((static_cast<unsigned>(total) * 7919u) % top.size()));
        if (top.empty()) layout.floors.pop_back();
    }
    BuildLayout(layout);
    return layout;
}

// The on-ramp's search, for a level that asks the novice a share: every kinds x floors x tile count
// (from `fewest` to `most` tiles) of `shapes` on a few layouts each. A candidate whose planning player
// lies in `band` and whose novice reaches `noviceFloor` is a match; the matches are tried hardest for
// the novice first, so that the on-ramp climbs as steeply as its shares allow. The one-step walk of
// the other levels swings on the on-ramp, where the two players pull the kinds in opposite directions.
struct GridPick {
    std::vector<std::pair<double, Layout>> matches; // novice share and layout, hardest first
    int inBand = 0;                                 // candidates with the player in its band
    double bestNovice = -1;                         // the best novice share among those
};
GridPick SearchRamp(int level, int fewestTiles, int mostTiles, const ShapeRange& shapes, const Band& band,
                    double noviceFloor, const MeasureOptions& quick) {
    constexpr int LAYOUTS = 12;
    GridPick pick;
    for (int tiles = fewestTiles; tiles <= mostTiles; tiles += 3)
        for (int floors = shapes.fewestFloors; floors <= shapes.mostFloors; ++floors)
            for (int kinds = std::min(shapes.fewestKinds, tiles / 3);
                 kinds <= std::min(shapes.mostKinds, tiles / 3); ++kinds)
                for (int l = 0; l < LAYOUTS; ++l) {
                    const std::uint64_t seed =
                        static_cast<std::uint64_t>(level) * 100000 +
                        static_cast<std::uint64_t>(tiles * 1000 + floors * 100 + kinds * 4 + l);
                    std::optional<Layout> layout = Candidate({tiles, floors, kinds}, tiles, level, seed);
                    if (!layout || layout->FloorCount() != floors) continue;
                    const LevelStats first = Measure({&*layout}, quick)[0];
                    if (first.PersonShare() < band.low || first.PersonShare() > band.high) continue;
                    ++pick.inBand;
                    pick.bestNovice = std::max(pick.bestNovice, first.NoviceShare());
                    if (first.NoviceShare() >= noviceFloor)
                        pick.matches.emplace_back(first.NoviceShare(), std::move(*layout));
                }
    std::stable_sort(pick.matches.begin(), pick.matches.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return pick;
}

int Generate(const CLI::App& command, const GenerateOptions& o) {
    if (o.out.empty())
        return toolcli::UsageError(command,
                                   "--out FILE is needed: generate writes the levels only to the file "
                                   "--out names (the shipped table too, with --force)");
    if (const std::string problem = OutProblem(o); !problem.empty())
        return toolcli::UsageError(command, problem);
    if (o.keep > o.count)
        return toolcli::UsageError(command, "--keep " + std::to_string(o.keep) + ": more than --count " +
                                                std::to_string(o.count));
    std::vector<Layout> levels, after; // after: the kept levels past a remade range
    std::optional<toolcli::Range> remake;
    if (!o.remake.empty()) {
        remake = *toolcli::ParseRange(o.remake); // the option's validator accepted it
        auto existing = LoadLayouts(o.keepFrom);
        if (remake->last > static_cast<int>(existing.size()))
            return toolcli::UsageError(command, "--remake " + o.remake + ": " + o.keepFrom + " holds only " +
                                                    std::to_string(existing.size()) + " levels");
        levels.assign(existing.begin(), existing.begin() + (remake->first - 1));
        after.assign(existing.begin() + remake->last, existing.end());
    } else if (o.keep > 0) {
        // The first hand-made levels stay as they are.
        auto existing = LoadLayouts(o.keepFrom);
        if (static_cast<int>(existing.size()) < o.keep)
            return toolcli::UsageError(command, "--keep " + std::to_string(o.keep) + ": " + o.keepFrom +
                                                    " holds only " + std::to_string(existing.size()) +
                                                    " levels");
        levels.assign(existing.begin(), existing.begin() + o.keep);
    }
    const PropUnlocks unlocks = ConfiguredUnlocks();
    const int lastMade = remake ? remake->last : o.count;
    std::map<int, double> noviceMade; // level -> the novice's share, of the levels made so far
    for (int n = static_cast<int>(levels.size()) + 1; n <= lastMade; ++n) {
        LevelShape shape = PlannedShape(n);
        // Never fewer tiles than the level before nor more than the kept level after; one triple per
        // kind at least.
        const int previous = levels.empty() ? 0 : levels.back().TileCount();
        int target = std::max(shape.tiles, previous) / 3 * 3;
        if (!after.empty()) target = std::min(target, after.front().TileCount());
        const double noviceFloor = NoviceFloor(n, noviceMade);
        // The band the player's share without props must fall in, inside by MARGIN; a level where a
        // prop unlocks is one the prop helps on: lost a little without it.
        Band band = TargetBand(n);
        if (UnlockedHere(n, unlocks).Any()) band = {0.90, 0.97};
        band.low += MARGIN;
        if (band.high < 1) band.high -= MARGIN;
        MeasureOptions quick;
        quick.deals = o.checkDeals;
        quick.jobs = o.jobs;
        quick.solver = false;
        // The solver and the props on a candidate whose player lies in the band; true when the level
        // keeps every rule of the curve MARGIN inside, and it is then the level.
        auto accept = [&](Layout& layout, double noviceShare) {
            MeasureOptions full = quick;
            full.solver = true;
            const LevelStats stats = Measure({&layout}, full)[0];
            if (stats.unknown > MAX_UNKNOWN || !CurveProblems({stats}, -MARGIN, unlocks).empty())
                return false;
            std::fprintf(stderr,
                         "level %d: %d tiles, %d floors, %d kinds; solver %.1f%%, player %.1f%%, with props "
                         "%.1f%%, novice %.1f%% of %d deals\n",
                         n, layout.TileCount(), layout.FloorCount(), layout.kinds, 100 * stats.Share(),
                         100 * stats.PersonShare(), 100 * stats.PropShare(), 100 * stats.NoviceShare(),
                         stats.deals);
            noviceMade[n] = noviceShare;
            levels.push_back(std::move(layout));
            return true;
        };
        bool done = false;
        if (noviceFloor > 0 || OnRampStretch(n)) {
            // Tile counts from the level before to two triples more, never past the kept level after:
            // the boards grow a little at a time. On the on-ramp's stretch one triple more at most: its
            // search takes the hardest board the novice's share allows, and the boards are to grow
            // with the plan, not at once.
            const int grow = OnRampStretch(n) ? 3 : 6;
            const int most =
                after.empty() ? target + grow : std::clamp(target + grow, target, after.front().TileCount());
            // The line the shapes follow: from the level before the on-ramp to the level after it
            // (kept, or as planned).
            const int fromLevel = ON_RAMP[0].first - 1, toLevel = std::end(ON_RAMP)[-1].last + 1;
            const Layout& from = levels[static_cast<size_t>(std::max(1, std::min(fromLevel, n - 1)) - 1)];
            const LevelShape planned = PlannedShape(toLevel);
            const bool kept = !after.empty() && after.front().level <= toLevel;
            const Layout* to = kept ? &after[static_cast<size_t>(toLevel - after.front().level)] : nullptr;
            const ShapeRange shapes = RampShapes(n, levels.back(), from, toLevel,
                                                 to ? to->kinds : std::max(planned.kinds, MinKinds(toLevel)),
                                                 to ? to->FloorCount() : planned.floors);
            GridPick pick = SearchRamp(n, target, most, shapes, band, noviceFloor, quick);
            for (auto& [share, layout] : pick.matches)
                if ((done = accept(layout, share))) break;
            if (!done) {
                std::fprintf(stderr,
                             "levellab generate: level %d: none of the layouts with the player in %.0f%% to "
                             "%.0f%% (%d of them) lets the novice win %.1f%% (the best: %.1f%%); nothing "
                             "written\n",
                             n, 100 * band.low, 100 * band.high, pick.inBand, 100 * noviceFloor,
                             100 * std::max(0.0, pick.bestNovice));
                return 1;
            }
        }
        for (int attempt = 0; attempt < MAX_ATTEMPTS && !done; ++attempt) {
            const int fewestKinds = std::min(MinKinds(n), target / 3);
            shape.kinds = std::clamp(shape.kinds, fewestKinds, std::min(28, target / 3));
            shape.floors = std::clamp(shape.floors, 1, 8);
            std::optional<Layout> layout = Candidate(
                shape, target, n, static_cast<std::uint64_t>(n) * 1000 + static_cast<std::uint64_t>(attempt));
            if (!layout) {
                if (shape.floors < 8) ++shape.floors; // too few floors for the tiles
                continue;
            }
            // The player first (quick), then the solver and the props on the candidate in the band.
            const LevelStats first = Measure({&*layout}, quick)[0];
            const double share = first.PersonShare();
            const bool tooEasy = share > band.high, tooHard = share < band.low;
            if (!tooEasy && !tooHard && accept(*layout, first.NoviceShare())) {
                done = true;
            } else if (tooEasy) {
                // Harder: more kinds, else more floors.
                if (shape.kinds < std::min(28, target / 3))
                    ++shape.kinds;
                else if (shape.floors < 8)
                    ++shape.floors;
            } else {
                // Easier: fewer kinds down to the level's fewest, then fewer floors.
                if (shape.kinds > fewestKinds)
                    --shape.kinds;
                else if (shape.floors > 1)
                    --shape.floors;
            }
        }
        if (!done) {
            std::fprintf(stderr, "levellab generate: level %d: no layout met the curve; nothing written\n",
                         n);
            return 1;
        }
    }
    levels.insert(levels.end(), after.begin(), after.end());
    // The file may have appeared during the generation; without --force it is still not ours to replace.
    if (const std::string problem = OutProblem(o); !problem.empty())
        throw std::runtime_error(problem + "; nothing written");
    std::string error;
    if (!AtomicFile::Write(o.out, TablesJson(levels), &error))
        throw std::runtime_error("cannot write " + error);
    std::fprintf(stderr, "wrote %zu levels to %s\n", levels.size(), o.out.c_str());
    return 0;
}

// Tables has no default because its option is required; the remaining fields start from the
// shipped levels and the machine's cores.
struct DailyOptions {
    std::string tables;
    std::string file = LEVELLAB_SHIPPED_LEVELS;
    int deals = 200;
    int jobs = DefaultJobs();
};

// Sets the level of every day of the table "Challenge" in --tables to a level of medium difficulty.
int Daily(const DailyOptions& o) {
    // Read in binary so that line ends arrive unchanged; the text is later written back to the
    // same path.
    std::ifstream in(o.tables, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + o.tables);
    std::stringstream text;
    text << in.rdbuf();
    // Only the number of entries is used, to know how many days need a level; the old levels
    // themselves are replaced.
    const int days = static_cast<int>(ChallengeLevelsOf(text.str()).size());
    auto layouts = LoadLayouts(o.file);
    std::vector<const Layout*> chosen;
    // Levels 11 to 200 are the candidates; the first ten and everything above 200 are not
    // measured.
    for (const Layout& l : layouts)
        if (l.level >= 11 && l.level <= 200) chosen.push_back(&l);
    MeasureOptions measure;
    measure.deals = o.deals;
    measure.jobs = o.jobs;
    // The choice rests on the player model, so the solver's work is left out.
    measure.solver = false;
    measure.progress = Progress;
    const auto levels = ChallengeLevels(Measure(chosen, measure), days);
    const std::string out = WithChallengeLevels(text.str(), levels);
    std::string error;
    if (!AtomicFile::Write(o.tables, out, &error)) throw std::runtime_error("cannot write " + error);
    // A copy is sorted and stripped of repeats for the message alone: days with levels 40, 12, 40
    // count as 2 levels, 12 to 40.
    std::vector<int> distinct = levels;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::fprintf(stderr, "wrote %d days over %zu levels (%d to %d) to %s\n", days, distinct.size(),
                 distinct.front(), distinct.back(), o.tables.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"The level lab: measures the tile-match levels and generates new ones.", "levellab"};

    ReportOptions report;
    CLI::App* reportCommand = app.add_subcommand(
        "report",
        "Solve random deals of every chosen level; print a table of the solvable share, solve times and "
        "grade (the table on stdout, the progress on stderr)");
    reportCommand->add_option("--file", report.file, "The levels' database file")
        ->type_name("FILE")
        ->check(toolcli::ExistingFile())
        ->capture_default_str();
    reportCommand->add_option("--levels", report.levels, "The levels to measure, a-b or n (default: all)")
        ->check(toolcli::RangeText());
    reportCommand->add_option("--deals", report.deals, "Random deals solved per level")
        ->transform(toolcli::Whole(1))
        ->capture_default_str();
    reportCommand
        ->add_option("--jobs", report.jobs, "Worker threads (default: the cores this process may run on)")
        ->transform(toolcli::Whole(1, MAX_JOBS));
    reportCommand
        ->add_option("--budget", report.budget, "States searched per deal before it counts as unknown")
        ->transform(toolcli::Whole(1, LLONG_MAX))
        ->capture_default_str();
    reportCommand->add_option("--plot", report.plot, "Also draw the curve as an SVG picture to FILE")
        ->type_name("FILE")
        ->check(toolcli::NotEmpty());

    GenerateOptions generate;
    CLI::App* generateCommand = app.add_subcommand(
        "generate", "Generate levels along the difficulty curve and write their tables to --out");
    generateCommand
        ->add_option("--out", generate.out, "The database file to write (required; the only file written)")
        ->type_name("FILE");
    generateCommand->add_flag("--force", generate.force, "Write over --out when it exists");
    generateCommand->add_option("--count", generate.count, "Levels in the output")
        ->transform(toolcli::Whole(1))
        ->capture_default_str();
    generateCommand
        ->add_option("--keep", generate.keep, "The first K levels of --keep-from are kept as they are")
        ->transform(toolcli::Whole(0))
        ->capture_default_str();
    generateCommand->add_option("--keep-from", generate.keepFrom, "The file the kept levels are read from")
        ->type_name("FILE")
        ->check(toolcli::ExistingFile())
        ->capture_default_str();
    generateCommand
        ->add_option("--check-deals", generate.checkDeals, "Deals a candidate level is measured on")
        ->transform(toolcli::Whole(1))
        ->capture_default_str();
    generateCommand
        ->add_option("--remake", generate.remake,
                     "Make only the levels a-b (or n) anew; every other level of --keep-from is kept")
        ->check(toolcli::RangeText());
    generateCommand
        ->add_option("--jobs", generate.jobs, "Worker threads (default: the cores this process may run on)")
        ->transform(toolcli::Whole(1, MAX_JOBS));

    DailyOptions daily;
    CLI::App* dailyCommand = app.add_subcommand(
        "daily",
        "Set the level of every day of the table \"Challenge\" in --tables to a level of medium "
        "difficulty for the player model (the file is rewritten in place, every other character kept)");
    dailyCommand->add_option("--tables", daily.tables, "The database file holding the table \"Challenge\"")
        ->type_name("FILE")
        ->required()
        ->check(toolcli::ExistingFile());
    dailyCommand->add_option("--file", daily.file, "The levels' database file")
        ->type_name("FILE")
        ->check(toolcli::ExistingFile())
        ->capture_default_str();
    dailyCommand->add_option("--deals", daily.deals, "Random deals played per level")
        ->transform(toolcli::Whole(1))
        ->capture_default_str();
    dailyCommand
        ->add_option("--jobs", daily.jobs, "Worker threads (default: the cores this process may run on)")
        ->transform(toolcli::Whole(1, MAX_JOBS));

    // Arguments before or instead of a command are collected to be named in the error; the commands,
    // made before this, still reject what they do not know.
    app.allow_extras();

    if (auto code = toolcli::Parse(app, argc, argv)) return *code;
    if (!app.remaining().empty()) {
        const std::string extra = app.remaining().front();
        return toolcli::UsageError(app, "'" + extra + "' is not " +
                                            (extra[0] == '-' ? "an option" : "a command") +
                                            " of levellab (its commands: report, generate, daily)");
    }
    if (!*reportCommand && !*generateCommand && !*dailyCommand)
        return toolcli::UsageError(app, "a command is needed: report, generate or daily");
    const CLI::App& command = toolcli::Selected(app);
    try {
        if (*reportCommand) return Report(command, report);
        if (*dailyCommand) return Daily(daily);
        return Generate(command, generate);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", toolcli::CommandName(command).c_str(), e.what());
        return 1;
    }
}
