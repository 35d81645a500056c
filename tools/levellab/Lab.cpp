#include "Lab.h"

#include "engine/Random.h"
#include "json/JToken.h"
#include "play/LevelModule.h"
#include "tables/JsonLiteDB.h"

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

// ---- layouts ----

void BuildLayout(Layout& layout) {
    layout.tiles.clear();
    std::map<std::tuple<int, int, int>, std::vector<int>> at; // (floor, x, y) -> tiles
    int maxFloor = 0;
    for (size_t f = 0; f < layout.floors.size(); ++f) {
        const FloorLayout& floor = layout.floors[f];
        maxFloor = f == 0 ? floor.floor : std::max(maxFloor, floor.floor);
        for (auto [x, y] : floor.positions) {
            at[{floor.floor, x, y}].push_back(static_cast<int>(layout.tiles.size()));
            layout.tiles.push_back({floor.floor, x, y});
        }
    }
    const int n = layout.TileCount();
    layout.coveredBy.assign(static_cast<size_t>(n), {});
    layout.covers.assign(static_cast<size_t>(n), {});
    // IsHaveBlock(arg, x, y): floor number 10 - arg holds a tile at exactly (x, y).
    auto have = [&](int arg, int x, int y, std::vector<int>& out) {
        const int number = 10 - arg;
        if (number > maxFloor) return;
        auto it = at.find({number, x, y});
        if (it != at.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    };
    for (int i = 0; i < n; ++i) {
        const Tile& t = layout.tiles[static_cast<size_t>(i)];
        std::vector<int> by;
        // IsBeCovered(10 - Floor, X, Y) as written: the four tiles of the floor above, then the climb.
        int m = 10 - t.floor, x = t.x, y = t.y;
        while (true) {
            have(m - 1, x - 1, y - 1, by);
            have(m - 1, x - 1, y, by);
            have(m - 1, x, y - 1, by);
            have(m - 1, x, y, by);
            if (!(m >= 7 && x >= 2 && y >= 2 && x <= m - 1 && y <= m - 1)) break;
            m -= 2;
            x -= 1;
            y -= 1;
        }
        std::sort(by.begin(), by.end());
        by.erase(std::unique(by.begin(), by.end()), by.end());
        by.erase(std::remove(by.begin(), by.end(), i), by.end());
        for (int c : by)
            layout.covers[static_cast<size_t>(c)].push_back(i);
        layout.coveredBy[static_cast<size_t>(i)] = std::move(by);
    }
}

Layout LayoutOf(const LevelData& data) {
    Layout layout;
    layout.level = data.Level;
    layout.kinds = data.BlockTypeNum;
    for (const FloorData* f : data.Blocks) {
        FloorLayout floor;
        floor.floor = f->Floor;
        for (const BlockData* b : f->posBlock)
            floor.positions.emplace_back(b->X, b->Y);
        layout.floors.push_back(std::move(floor));
    }
    BuildLayout(layout);
    return layout;
}

std::vector<Layout> LayoutsOf(const LevelModule& module) {
    std::vector<Layout> list;
    for (const LevelData* data : module.GetLevelDatas())
        list.push_back(LayoutOf(*data));
    return list;
}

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

// ---- the game state the solver walks ----

namespace {

constexpr int KINDS = 29;

struct TrayState {
    std::array<std::uint8_t, KINDS> count{};
    std::array<std::uint8_t, TRAY + 2> groups{}; // kinds in the tray, left to right
    int groupCount = 0;
    int size = 0;
};

class Game {
  public:
    Game(const Layout& layout, const std::vector<int>& kinds) : L(layout), kind(kinds) {
        const size_t n = static_cast<size_t>(layout.TileCount());
        on.assign(n, 1);
        coverCount.resize(n);
        for (size_t i = 0; i < n; ++i)
            coverCount[i] = static_cast<int>(layout.coveredBy[i].size());
        left = layout.TileCount();
        // Tiles of each floor in posBlock order, top floor first (SearchOtherBlock's scan).
        for (int f = layout.FloorCount() - 1, start = layout.TileCount(); f >= 0; --f) {
            const int size = static_cast<int>(layout.floors[static_cast<size_t>(f)].positions.size());
            start -= size;
            std::vector<int> list;
            for (int i = start; i < start + size; ++i)
                list.push_back(i);
            topDown.push_back(std::move(list));
        }
    }

    bool Clickable(int i) const { return on[static_cast<size_t>(i)] && coverCount[static_cast<size_t>(i)] == 0; }

    // Tap and land tile i. Returns true when a match was removed.
    bool Place(int i) {
        on[static_cast<size_t>(i)] = 0;
        --left;
        for (int j : L.covers[static_cast<size_t>(i)])
            --coverCount[static_cast<size_t>(j)];
        const int k = kind[static_cast<size_t>(i)];
        if (tray.count[static_cast<size_t>(k)] == 0) tray.groups[static_cast<size_t>(tray.groupCount++)] = static_cast<std::uint8_t>(k);
        ++tray.count[static_cast<size_t>(k)];
        ++tray.size;
        if (tray.count[static_cast<size_t>(k)] == 3) {
            tray.count[static_cast<size_t>(k)] = 0;
            tray.size -= 3;
            auto* end = tray.groups.begin() + tray.groupCount;
            std::remove(tray.groups.begin(), end, static_cast<std::uint8_t>(k));
            --tray.groupCount;
            return true;
        }
        return false;
    }
    void Unplace(int i) {
        on[static_cast<size_t>(i)] = 1;
        ++left;
        for (int j : L.covers[static_cast<size_t>(i)])
            ++coverCount[static_cast<size_t>(j)];
    }

    // The tiles Prop_Magic would choose now; `pickKind` is the kind of the random top-floor pick when
    // the tray is empty. Empty when the magic has no choice.
    std::vector<int> MagicTiles(int trayCap, int pickKind) const {
        int want = 0, k = 0;
        std::vector<int> W;
        if (tray.size == trayCap - 1) {
            for (int g = tray.groupCount - 1; g >= 0; --g)
                if (tray.count[tray.groups[static_cast<size_t>(g)]] > 1) {
                    k = tray.groups[static_cast<size_t>(g)];
                    break;
                }
            if (k == 0) return {};
            want = 1;
        } else if (tray.size == 0) {
            for (const auto& floor : topDown) {
                bool any = false;
                for (int i : floor)
                    if (on[static_cast<size_t>(i)]) {
                        any = true;
                        if (kind[static_cast<size_t>(i)] == pickKind && W.empty()) W.push_back(i);
                    }
                if (any) break;
            }
            if (W.empty()) return {};
            k = pickKind;
            want = 3;
        } else {
            k = tray.groups[static_cast<size_t>(tray.groupCount - 1)];
            want = tray.count[static_cast<size_t>(k)] >= 2 ? 1 : 2;
        }
        for (const auto& floor : topDown)
            for (int i : floor) {
                if (static_cast<int>(W.size()) >= want) return W;
                if (on[static_cast<size_t>(i)] && kind[static_cast<size_t>(i)] == k &&
                    std::find(W.begin(), W.end(), i) == W.end())
                    W.push_back(i);
            }
        if (static_cast<int>(W.size()) >= want) return W;
        return {};
    }
    // Kinds of the top non-empty floor, for the magic's pick on an empty tray.
    std::vector<int> TopKinds() const {
        std::vector<int> ks;
        for (const auto& floor : topDown) {
            for (int i : floor)
                if (on[static_cast<size_t>(i)] && std::find(ks.begin(), ks.end(), kind[static_cast<size_t>(i)]) == ks.end())
                    ks.push_back(kind[static_cast<size_t>(i)]);
            if (!ks.empty()) break;
        }
        return ks;
    }

    const Layout& L;
    const std::vector<int>& kind;
    std::vector<std::uint8_t> on;
    std::vector<int> coverCount;
    std::vector<std::vector<int>> topDown;
    TrayState tray;
    int left = 0;
};

// Failed states, open addressing on 64-bit keys (0 is empty).
class FlatSet {
  public:
    FlatSet() : keys(1 << 12, 0) {}
    bool Contains(std::uint64_t key) const {
        key |= 1;
        for (size_t i = key & (keys.size() - 1);; i = (i + 1) & (keys.size() - 1)) {
            if (keys[i] == key) return true;
            if (keys[i] == 0) return false;
        }
    }
    void Insert(std::uint64_t key) {
        if (2 * (used + 1) > keys.size()) Grow();
        Put(key | 1);
    }

  private:
    void Put(std::uint64_t key) {
        for (size_t i = key & (keys.size() - 1);; i = (i + 1) & (keys.size() - 1)) {
            if (keys[i] == key) return;
            if (keys[i] == 0) {
                keys[i] = key;
                ++used;
                return;
            }
        }
    }
    void Grow() {
        std::vector<std::uint64_t> old(keys.size() * 2, 0);
        old.swap(keys);
        used = 0;
        for (std::uint64_t k : old)
            if (k) Put(k);
    }
    std::vector<std::uint64_t> keys;
    size_t used = 0;
};

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Search {
  public:
    Search(const Layout& layout, const std::vector<int>& kinds, const SolveOptions& options)
        : game(layout, kinds), opt(options), magicLeft(options.props.magic) {
        for (int i = 0; i < layout.TileCount(); ++i)
            zob.push_back(Mix(static_cast<std::uint64_t>(i) * 7919 + 1));
    }

    bool Run() { return Dfs(); }

    Game game;
    SolveOptions opt;
    int magicLeft;
    std::vector<std::uint64_t> zob;
    std::uint64_t hash = 0;
    FlatSet failed;
    std::vector<int> path;
    std::uint64_t nodes = 0;
    bool outOfBudget = false;

  private:
    struct Candidate {
        int tile;
        int score;
    };

    bool Dfs() {
        if (game.left == 0) return true;
        if (++nodes > opt.nodeBudget) {
            outOfBudget = true;
            return false;
        }
        const std::uint64_t key = hash ^ Mix(0xABCDull + static_cast<std::uint64_t>(magicLeft));
        if (failed.Contains(key)) return false;

        const Layout& L = game.L;
        const int n = L.TileCount();
        std::array<int, KINDS> exposed{};
        std::array<int, KINDS> freeSeen{};
        std::vector<Candidate> moves;
        moves.reserve(64);
        for (int i = 0; i < n; ++i)
            if (game.Clickable(i)) ++exposed[static_cast<size_t>(game.kind[static_cast<size_t>(i)])];
        for (int i = 0; i < n; ++i) {
            if (!game.Clickable(i)) continue;
            const int k = game.kind[static_cast<size_t>(i)];
            const int inTray = game.tray.count[static_cast<size_t>(k)];
            // Without a match the landing must leave the tray short of full.
            if (inTray != 2 && game.tray.size + 1 >= opt.tray) continue;
            int unlocks = 0, unlockHelps = 0;
            for (int j : L.covers[static_cast<size_t>(i)]) {
                if (!game.on[static_cast<size_t>(j)]) continue;
                if (game.coverCount[static_cast<size_t>(j)] == 1) {
                    ++unlocks;
                    const int kj = game.kind[static_cast<size_t>(j)];
                    if (game.tray.count[static_cast<size_t>(kj)] + exposed[static_cast<size_t>(kj)] + (kj == k) >= 2) ++unlockHelps;
                }
            }
            bool coversAny = false;
            for (int j : L.covers[static_cast<size_t>(i)])
                if (game.on[static_cast<size_t>(j)]) coversAny = true;
            // Tiles of one kind that cover nothing are interchangeable: try one of them.
            if (!coversAny && magicLeft == 0) {
                if (freeSeen[static_cast<size_t>(k)]) continue;
                freeSeen[static_cast<size_t>(k)] = 1;
            }
            int score = 0;
            if (inTray == 2)
                score = 100000;
            else if (inTray + exposed[static_cast<size_t>(k)] >= 3)
                score = 50000 + inTray * 1000;
            else
                score = inTray * 3000 - game.tray.size * 200;
            score += unlocks * 60 + unlockHelps * 150;
            moves.push_back({i, score});
        }
        std::sort(moves.begin(), moves.end(), [](const Candidate& a, const Candidate& b) {
            return a.score != b.score ? a.score > b.score : a.tile < b.tile;
        });
        for (const Candidate& c : moves) {
            const TrayState saved = game.tray;
            game.Place(c.tile);
            hash ^= zob[static_cast<size_t>(c.tile)];
            path.push_back(c.tile);
            if (Dfs()) return true;
            path.pop_back();
            hash ^= zob[static_cast<size_t>(c.tile)];
            game.Unplace(c.tile);
            game.tray = saved;
            if (outOfBudget) return false;
        }
        if (magicLeft > 0) {
            std::vector<int> picks = game.tray.size == 0 ? game.TopKinds() : std::vector<int>{0};
            for (int pick : picks) {
                std::vector<int> tiles = game.MagicTiles(opt.tray, pick);
                if (tiles.empty()) continue;
                const TrayState saved = game.tray;
                --magicLeft;
                path.push_back(MAGIC);
                path.push_back(pick);
                for (int t : tiles) {
                    game.Place(t);
                    hash ^= zob[static_cast<size_t>(t)];
                }
                if (Dfs()) return true;
                for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
                    game.Unplace(*it);
                    hash ^= zob[static_cast<size_t>(*it)];
                }
                game.tray = saved;
                path.resize(path.size() - 2);
                ++magicLeft;
                if (outOfBudget) return false;
            }
        }
        failed.Insert(key);
        return false;
    }
};

} // namespace

Result Solve(const Layout& layout, const std::vector<int>& kinds, const SolveOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    Search search(layout, kinds, options);
    Result result;
    const bool won = search.Run();
    result.nodes = search.nodes;
    result.outcome = won ? Outcome::Win : search.outOfBudget ? Outcome::Unknown : Outcome::Loss;
    if (won) result.moves = search.path;
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

Outcome Replay(const Layout& layout, const std::vector<int>& kinds, const std::vector<int>& moves,
               int* movesPlayed, int tray) {
    Game game(layout, kinds);
    int played = 0;
    Outcome outcome = Outcome::Unknown;
    for (size_t m = 0; m < moves.size(); ++m) {
        if (moves[m] == MAGIC) {
            if (m + 1 >= moves.size()) break;
            auto tiles = game.MagicTiles(tray, moves[++m]);
            if (tiles.empty()) break;
            for (int t : tiles)
                game.Place(t);
        } else {
            const int t = moves[m];
            if (t < 0 || t >= layout.TileCount() || !game.Clickable(t)) break;
            game.Place(t);
        }
        ++played;
        if (game.tray.size >= tray) {
            outcome = Outcome::Loss;
            break;
        }
        if (game.left == 0) {
            outcome = Outcome::Win;
            break;
        }
    }
    if (movesPlayed) *movesPlayed = played;
    return outcome;
}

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
        sizes[static_cast<size_t>(i)] = std::max(1, static_cast<int>(std::lround(wanted * weight[static_cast<size_t>(i)] / sum)));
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
                    if (x + 1 > GRID || y + 1 > GRID || !below[x][y] || !below[x + 1][y] || !below[x][y + 1] ||
                        !below[x + 1][y + 1])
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
    return static_cast<std::uint32_t>(Mix(static_cast<std::uint64_t>(level) * 1000003ull + static_cast<std::uint64_t>(deal)));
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
    std::vector<std::vector<Outcome>> outcomes(layouts.size(), std::vector<Outcome>(static_cast<size_t>(deals)));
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
            if (o == Outcome::Win) ++stats[l].wins;
            else if (o == Outcome::Loss) ++stats[l].losses;
            else ++stats[l].unknown;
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
    out << "{\n  \"Level\": {\n    \"Columns\": [\"ID\", \"Level\", \"TotalNum\", \"Blocks\", \"BlockTypeNum\"],\n"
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
                out << (p ? "," : "") << "\\\"" << floor.positions[p].first << "," << floor.positions[p].second
                    << "\\\"";
            out << "]\"]";
            first = false;
        }
    out << "\n    ]\n  }\n}\n";
    return out.str();
}

} // namespace levellab
