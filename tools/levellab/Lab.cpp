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
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace levellab {

// ---- layouts and deals ----

std::vector<Layout> LoadLayouts(const std::string& path) {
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

std::vector<int> Deal(const Layout& layout, std::uint32_t seed) {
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
        const int kind = 1 + i % layout.kinds;
        for (int n = 0; n < 3 && !pool.empty(); ++n) {
            const int index = Random::Range(0, static_cast<int>(pool.size()));
            kinds[static_cast<size_t>(pool[static_cast<size_t>(index)])] = kind;
            pool.erase(pool.begin() + index);
        }
    }
    return kinds;
}

namespace {

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

// ---- generation ----

namespace {

struct Rng {
    std::uint64_t s;
    std::uint64_t Next() { return s = Mix(s); }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

} // namespace

Layout GenerateLayout(const LevelShape& shape, std::uint64_t seed) {
    Rng rng{seed * 0x100000001B3ull + 17};
    const int floors = std::max(1, shape.floors);
    const int wanted = std::max(3, shape.tiles / 3 * 3);
    // Floor sizes shrink upwards; the bottom floor holds at most the grid.
    const double ratio = 0.62 + 0.25 * rng.Unit();
    std::vector<double> weight(static_cast<size_t>(floors));
    double sum = 0;
    for (int i = 0; i < floors; ++i)
        sum += weight[static_cast<size_t>(i)] = std::pow(ratio, i);
    std::vector<int> sizes(static_cast<size_t>(floors));
    for (int i = 0; i < floors; ++i)
        sizes[static_cast<size_t>(i)] =
            std::max(1, static_cast<int>(std::lround(wanted * weight[static_cast<size_t>(i)] / sum)));
    sizes[0] = std::min(sizes[0], GRID * GRID);

    // Noise shared by mirror cells keeps each floor symmetric about its own centre column and row.
    const double roundness = rng.Unit();
    Layout layout;
    std::vector<std::array<std::array<bool, GRID + 2>, GRID + 2>> present(static_cast<size_t>(floors));
    int carry = 0;
    for (int i = 0; i < floors; ++i) {
        std::vector<std::pair<double, std::pair<int, int>>> cells;
        const double c = (10.0 - i) / 2.0; // centre of floor i in its own coordinates
        std::map<std::pair<int, int>, double> noise;
        for (int x = 1; x <= GRID; ++x)
            for (int y = 1; y <= GRID; ++y) {
                if (i > 0) {
                    auto& below = present[static_cast<size_t>(i - 1)];
                    if (x + 1 > GRID || y + 1 > GRID || !below[x][y] || !below[x + 1][y] ||
                        !below[x][y + 1] || !below[x + 1][y + 1])
                        continue;
                }
                const int mx = 10 - i - x, my = 10 - i - y;
                const std::pair<int, int> key{std::min(x, mx) * 16 + std::min(y, my), 0};
                auto it = noise.find(key);
                const double nz = it != noise.end() ? it->second : (noise[key] = rng.Unit());
                const double dx = std::abs(x - c), dy = std::abs(y - c);
                const double dist = roundness * std::hypot(dx, dy) + (1 - roundness) * std::max(dx, dy);
                cells.push_back({dist + 1.6 * nz, {x, y}});
            }
        std::sort(cells.begin(), cells.end());
        const int take = std::min<int>(static_cast<int>(cells.size()), sizes[static_cast<size_t>(i)] + carry);
        carry = sizes[static_cast<size_t>(i)] + carry - take;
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

LevelShape PlannedShape(int level) {
    LevelShape s;
    auto lerp = [](double a, double b, double t) { return a + (b - a) * std::clamp(t, 0.0, 1.0); };
    if (level <= 20) {
        const double t = (level - 4) / 16.0;
        s.tiles = static_cast<int>(lerp(36, 96, t));
        s.floors = static_cast<int>(std::lround(lerp(2, 4, t)));
        s.kinds = static_cast<int>(std::lround(lerp(5, 8, t)));
    } else if (level <= 100) {
        const double t = (level - 21) / 79.0;
        s.tiles = static_cast<int>(lerp(96, 195, t));
        s.floors = static_cast<int>(std::lround(lerp(4, 7, t)));
        s.kinds = static_cast<int>(std::lround(lerp(9, 16, t)));
    } else {
        const double t = (level - 101) / 399.0;
        s.tiles = static_cast<int>(lerp(180, 240, t));
        s.floors = static_cast<int>(std::lround(lerp(6, 8, t)));
        s.kinds = static_cast<int>(std::lround(lerp(15, 21, t)));
    }
    // A saw-tooth inside each ten, in kinds (the tile count never falls from one level to the
    // next): a breather after every peak.
    const int phase = level % 10;
    if (level > 20) {
        if (phase == 1 || phase == 2) s.kinds -= 2;
        if (phase == 0) s.kinds += 1;
    }
    s.kinds = std::clamp(s.kinds, 3, 28);
    s.tiles = std::max(9, s.tiles / 3 * 3);
    return s;
}

// ---- measurement ----

std::uint32_t DealSeed(int level, int deal) {
    return static_cast<std::uint32_t>(
        Mix(static_cast<std::uint64_t>(level) * 1000003ull + static_cast<std::uint64_t>(deal)));
}

std::vector<LevelStats> Measure(const std::vector<const Layout*>& layouts, int deals, int jobs,
                                std::uint64_t nodeBudget, void (*progress)(int, int)) {
    std::vector<LevelStats> stats(layouts.size());
    for (size_t l = 0; l < layouts.size(); ++l) {
        stats[l].level = layouts[l]->level;
        stats[l].tiles = layouts[l]->TileCount();
        stats[l].floors = layouts[l]->FloorCount();
        stats[l].kinds = layouts[l]->kinds;
        stats[l].deals = deals;
        stats[l].times.assign(static_cast<size_t>(deals), 0);
    }
    std::vector<std::vector<Outcome>> outcomes(layouts.size(),
                                               std::vector<Outcome>(static_cast<size_t>(deals)));
    const int total = static_cast<int>(layouts.size()) * deals;
    std::atomic<int> next{0};
    std::mutex lock;
    int done = 0;
    auto work = [&] {
        while (true) {
            // Largest levels first would balance better; the interleaving below spreads them.
            const int job = next++;
            if (job >= total) return;
            const size_t l = static_cast<size_t>(job / deals);
            const int d = job % deals;
            const Layout& layout = *layouts[l];
            auto kinds = Deal(layout, DealSeed(layout.level, d));
            SolveOptions options;
            options.nodeBudget = nodeBudget;
            Result r = Solve(layout, kinds, options);
            outcomes[l][static_cast<size_t>(d)] = r.outcome;
            stats[l].times[static_cast<size_t>(d)] = r.ms;
            std::lock_guard guard(lock);
            ++done;
            if (progress) progress(done, total);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, jobs); ++j)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    for (size_t l = 0; l < layouts.size(); ++l) {
        for (Outcome o : outcomes[l]) {
            if (o == Outcome::Win)
                ++stats[l].wins;
            else if (o == Outcome::Loss)
                ++stats[l].losses;
            else
                ++stats[l].unknown;
        }
        auto t = stats[l].times;
        std::sort(t.begin(), t.end());
        if (!t.empty()) {
            stats[l].medianMs = t[t.size() / 2];
            stats[l].p90Ms = t[std::min(t.size() - 1, t.size() * 9 / 10)];
            stats[l].maxMs = t.back();
        }
    }
    return stats;
}

std::string Grade(const LevelStats& s) {
    // The share of lost deals dominates; size and kinds split the always-solvable levels.
    const double share = s.Share();
    if (share < 0.90) return "F (too hard)";
    if (share < 0.93) return "E very hard";
    if (share < 0.97) return "D hard";
    if (share < 1.0) return "C firm";
    if (s.tiles * s.kinds >= 1200) return "B steady";
    return "A easy";
}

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
    bool first = true;
    for (const Layout& l : levels)
        for (int f = 0; f < l.FloorCount(); ++f) {
            const FloorLayout& floor = l.floors[static_cast<size_t>(f)];
            out << (first ? "" : ",\n") << "      [" << l.level * 100 + f + 1 << ", " << floor.floor << ", "
                << floor.positions.size() << ", \"[";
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
