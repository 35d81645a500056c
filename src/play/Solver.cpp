#include "play/Solver.h"

#include "play/LevelModule.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <tuple>

namespace Solver {

// ---- layouts ----

void BuildLayout(Layout& layout) {
    layout.tiles.clear();
    std::map<std::tuple<int, int, int>, std::vector<int>> at; // (floor, x, y) -> tiles
    int maxFloor = 0;
    for (size_t f = 0; f < layout.floors.size(); ++f) {
        const FloorLayout& floor = layout.floors[f];
        maxFloor = f == 0 ? floor.floor : std::max(maxFloor, floor.floor);
        for (auto [x, y] : floor.positions) {
            // A tile's number is its index in layout.tiles, given floor by floor in list order.
            // Several tiles may share one key, so the map holds a list.
            at[{floor.floor, x, y}].push_back(static_cast<int>(layout.tiles.size()));
            layout.tiles.push_back({floor.floor, x, y});
        }
    }
    const int n = layout.TileCount();
    layout.coveredBy.assign(static_cast<size_t>(n), {});
    layout.covers.assign(static_cast<size_t>(n), {});
    // IsHaveBlock(arg, x, y): floor number 10 - arg holds a tile at exactly (x, y).
    auto have = [&](int arg, int x, int y, std::vector<int>& out) {
        // The argument runs against the floor number: for a tile on floor 1, m is 9, and the
        // lookup with m - 1 = 8 reads floor 2, the one directly above.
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
        // Example: a tile on floor 1 at (4, 5) starts with m = 9 and tests floor 2 at x 3..4, y
        // 4..5. The climb condition holds, so m = 7 at (3, 4) tests floor 4 at x 2..3, y 3..4,
        // then m = 5 at (2, 3) tests floor 6. There m < 7 ends the loop, so the floors one, three
        // and five above are tested.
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
        // A coverer must be listed once, since taking it off lowers the cover count once per entry
        // in covers; a double entry would upset the count.
        std::sort(by.begin(), by.end());
        by.erase(std::unique(by.begin(), by.end()), by.end());
        by.erase(std::remove(by.begin(), by.end(), i), by.end());
        // covers is the reverse of coveredBy. It lets Game update just the tiles under a removed
        // one instead of testing the whole board again.
        for (int c : by)
            layout.covers[static_cast<size_t>(c)].push_back(i);
        layout.coveredBy[static_cast<size_t>(i)] = std::move(by);
    }
}

// Keeps the order of Blocks and posBlock, so tile i of the layout is entry i of listBlockData for
// the same level.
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

// ---- the game state the solver walks ----

namespace {

// Kinds run from 1 to 28 and index the arrays directly. Slot 0 stays free, and MagicTiles uses 0
// to mean that no kind was found.
constexpr int KINDS = 29;

// A small value type, so the search can copy it before a move and put it back afterwards. The size
// is the sum of the counts, and groups holds each kind present once, in its first groupCount
// entries.
struct TrayState {
    std::array<std::uint8_t, KINDS> count{};
    std::array<std::uint8_t, KINDS> groups{}; // kinds in the tray, left to right
    int groupCount = 0;
    int size = 0;
};

// The board and tray for one line of play. It keeps references to the layout and the kinds, also
// when copied, so both must outlive each copy. A tile is free when it is on the board and its
// coverCount, the number of coverers still there, is 0.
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

    bool Clickable(int i) const {
        return on[static_cast<size_t>(i)] && coverCount[static_cast<size_t>(i)] == 0;
    }

    // Tile i is no longer on the board (in the tray or matched before the search starts).
    void TakeOff(int i) {
        // The tile must still be on the board: a second call for the same tile would lower left
        // and the cover counts again.
        on[static_cast<size_t>(i)] = 0;
        --left;
        for (int j : L.covers[static_cast<size_t>(i)])
            --coverCount[static_cast<size_t>(j)];
    }

    // Tap and land tile i. Returns true when a match was removed.
    bool Place(int i) {
        TakeOff(i);
        return Land(kind[static_cast<size_t>(i)]);
    }
    // A tile of kind k lands in the tray. Returns true when a match was removed.
    bool Land(int k) {
        // A kind new to the tray joins at the right end; further tiles of a kind already present
        // join its group, so the group order does not change.
        if (tray.count[static_cast<size_t>(k)] == 0)
            tray.groups[static_cast<size_t>(tray.groupCount++)] = static_cast<std::uint8_t>(k);
        ++tray.count[static_cast<size_t>(k)];
        ++tray.size;
        // The three go before anyone tests for a full tray, so with a capacity of 8 a third tile
        // landing on 7 leaves 5 and does not lose.
        if (tray.count[static_cast<size_t>(k)] == 3) {
            tray.count[static_cast<size_t>(k)] = 0;
            tray.size -= 3;
            auto* end = tray.groups.begin() + tray.groupCount;
            // Closes the gap and keeps the order of the other kinds: with groups 4, 7, 9, a match
            // of 7 leaves 4, 9. The entry past the new groupCount is stale and is not read.
            std::remove(tray.groups.begin(), end, static_cast<std::uint8_t>(k));
            --tray.groupCount;
            return true;
        }
        return false;
    }
    // Undoes the board half of Place. The tray is not touched, because a match cannot be reversed
    // from the tile alone; the caller restores its saved TrayState.
    void Unplace(int i) {
        on[static_cast<size_t>(i)] = 1;
        ++left;
        for (int j : L.covers[static_cast<size_t>(i)])
            ++coverCount[static_cast<size_t>(j)];
    }

    // The tiles Prop_Magic would choose now; `pickKind` is the kind of the random top-floor pick when
    // the tray is empty. Empty when the magic has no choice.
    std::vector<int> MagicTiles(int trayCap, int pickKind) const {
        // There are three cases. With one place left in the tray, the rightmost pair needs one
        // tile. With an empty tray, a tile of pickKind from the top occupied floor starts a three.
        // Otherwise the rightmost kind is completed: two in the tray need one more, one needs two.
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
                // Stops at the first floor that still holds a tile, even when none there is of
                // pickKind; that case gives no choice.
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
                // Being on the board is enough here: the magic may take covered tiles, which a tap
                // cannot.
                if (on[static_cast<size_t>(i)] && kind[static_cast<size_t>(i)] == k &&
                    std::find(W.begin(), W.end(), i) == W.end())
                    W.push_back(i);
            }
        // The test inside the loop runs before each tile, so a want met by the very last tile is
        // seen here.
        if (static_cast<int>(W.size()) >= want) return W;
        return {};
    }
    // Kinds of the top non-empty floor, for the magic's pick on an empty tray.
    std::vector<int> TopKinds() const {
        std::vector<int> ks;
        for (const auto& floor : topDown) {
            for (int i : floor)
                if (on[static_cast<size_t>(i)] &&
                    std::find(ks.begin(), ks.end(), kind[static_cast<size_t>(i)]) == ks.end())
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
    // The size must stay a power of two, because keys.size() - 1 serves as the index mask.
    FlatSet() : keys(1 << 12, 0) {}
    bool Contains(std::uint64_t key) const {
        // Bit 0 is set here and in Insert, so a stored key can never be the 0 that marks an empty
        // slot.
        key |= 1;
        for (size_t i = key & (keys.size() - 1);; i = (i + 1) & (keys.size() - 1)) {
            if (keys[i] == key) return true;
            if (keys[i] == 0) return false;
        }
    }
    void Insert(std::uint64_t key) {
        // Keeps the table at most half full, so a probe for a missing key always reaches an empty
        // slot and ends. The first 4096 slots hold 2048 keys; the next insert doubles the table.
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
        // Put counts the keys again as it moves them, and their positions change with the new
        // mask.
        used = 0;
        for (std::uint64_t k : old)
            if (k) Put(k);
    }
    std::vector<std::uint64_t> keys;
    size_t used = 0;
};

// Spreads nearby inputs, such as consecutive tile numbers, over all 64 bits, so that XORing a few
// results rarely gives equal hashes. It has no random seed, so runs are repeatable.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Depth-first search with undo on a single Game. After a failed branch the game, hash, path and
// magicLeft are as they were before it; after a win they are left alone, so path holds the winning
// moves.
class Search {
  public:
    // Searches from the state of `start` (a fresh deal, or a board part played).
    Search(const Game& start, const SolveOptions& options)
        : game(start), opt(options), magicLeft(options.props.magic) {
        for (int i = 0; i < start.L.TileCount(); ++i)
            zob.push_back(Mix(static_cast<std::uint64_t>(i) * 7919 + 1));
    }

    bool Run() { return Dfs(); }

    Game game;
    SolveOptions opt;
    int magicLeft;
    std::vector<std::uint64_t> zob;
    // XOR of the zob values of the tiles taken since the start, so different orders of the same
    // taps give the same hash. The tray counts need no part in it: they follow from the start and
    // the set of tiles taken, as threes vanish.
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

    // True when the board can be emptied from here. False means either a dead state or, with
    // outOfBudget set, a search cut short.
    bool Dfs() {
        if (game.left == 0) return true;
        if (++nodes > opt.nodeBudget) {
            outOfBudget = true;
            return false;
        }
        // The magic left is mixed in because the same board may be lost without a magic and won
        // with one.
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
            // Example with a capacity of 8: at 7 tiles just the kinds with two in the tray may be
            // tapped, while at 6 any free tile may, since 7 is still short of full.
            const int inTray = game.tray.count[static_cast<size_t>(k)];
            // Without a match the landing must leave the tray short of full.
            if (inTray != 2 && game.tray.size + 1 >= opt.tray) continue;
            int unlocks = 0, unlockHelps = 0;
            for (int j : L.covers[static_cast<size_t>(i)]) {
                if (!game.on[static_cast<size_t>(j)]) continue;
                // A count of 1 means tile i is the last coverer of j, so this tap would free j.
                if (game.coverCount[static_cast<size_t>(j)] == 1) {
                    ++unlocks;
                    const int kj = game.kind[static_cast<size_t>(j)];
                    if (game.tray.count[static_cast<size_t>(kj)] + exposed[static_cast<size_t>(kj)] +
                            (kj == k) >=
                        2)
                        ++unlockHelps;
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
            // The score sets just the order of trying, not which moves are allowed. Completing a
            // match comes first, then kinds whose three are within reach: one in the tray and two
            // free give 51000. For the rest, tiles of the kind in the tray raise the score and a
            // full tray lowers it: one of the kind in a tray of 4 gives 2200.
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
        // The tile number breaks ties, so the search order and the solution found do not depend on
        // the sort.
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
            // Leaves without recording the state as failed: its moves were not all tried, so
            // nothing is proven about it.
            if (outOfBudget) return false;
        }
        // Taps are tried first, so a magic is spent where no tap from this state wins. On an empty
        // tray the game picks the kind at random; the search tries each possible kind, so a win
        // found here may depend on that pick. Otherwise the pick is not used, and a single 0
        // stands in.
        if (magicLeft > 0) {
            std::vector<int> picks = game.tray.size == 0 ? game.TopKinds() : std::vector<int>{0};
            for (int pick : picks) {
                std::vector<int> tiles = game.MagicTiles(opt.tray, pick);
                if (tiles.empty()) continue;
                const TrayState saved = game.tray;
                --magicLeft;
                // A magic takes two path entries, the marker and the pick. Replay reads them as a
                // pair, and the undo below removes both.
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
        // Reached only when all moves failed within the budget. The key from the start of the call
        // still fits, since each move was undone.
        failed.Insert(key);
        return false;
    }
};

} // namespace

namespace {

// Plays on the Search's own copy, so `from` keeps its state. Loss means the search ran out of
// moves to try, Unknown that it ran out of nodes.
Result Run(const Game& from, const SolveOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    Search search(from, options);
    Result result;
    const bool won = search.Run();
    result.nodes = search.nodes;
    result.outcome = won ? Outcome::Win : search.outOfBudget ? Outcome::Unknown : Outcome::Loss;
    if (won) result.moves = search.path;
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

} // namespace

Result Solve(const Layout& layout, const std::vector<int>& kinds, const SolveOptions& options) {
    return Run(Game(layout, kinds), options);
}

// Win or Loss as soon as the moves reach one; Unknown when they run out first or one cannot be
// played, such as a covered tile or a magic with no choice. movesPlayed may be null and counts a
// magic with its pick as one move.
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
        // The full tray is tested before the empty board, the same order as in DestroyThreeBlocks,
        // so a last tile that fills the tray loses.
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

// ---- the level being played ----

BoardSolution SolveBoard(const LevelModule& level, std::uint64_t nodeBudget) {
    BoardSolution solution;
    const LevelData* data = level.CurrentLevelData;
    if (!data) {
        solution.reason = "no level is being played";
        return solution;
    }
    const std::vector<BlockData*>& tiles = level.Play().listBlockData();
    const Layout layout = LayoutOf(*data);
    if (layout.TileCount() != static_cast<int>(tiles.size())) {
        solution.reason = "the tiles of level " + std::to_string(data->Level) + " do not match its floors";
        return solution;
    }
    std::map<const BlockData*, int> index;
    std::vector<int> kinds(tiles.size(), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        index.emplace(tiles[i], static_cast<int>(i));
        kinds[i] = static_cast<int>(tiles[i]->Type);
    }
    auto known = [&](const BlockData* b, const char* where) {
        if (!index.count(b)) {
            solution.reason =
                std::string("a tile ") + where + " is not a tile of level " + std::to_string(data->Level);
            return false;
        }
        const int k = static_cast<int>(b->Type);
        if (k < 1 || k > LevelModule::MAX_BLOCKTYPE_NUM) {
            solution.reason = "the tile at floor " + std::to_string(b->Floor) + " (" + std::to_string(b->X) +
                              ", " + std::to_string(b->Y) + ") " + where + " has no kind";
            return false;
        }
        return true;
    };
    std::vector<char> onBoard(tiles.size(), 0);
    for (const auto& [floor, list] : level.Play().dicFloorsBlock())
        for (const BlockData* b : list) {
            if (!known(b, "on the board")) return solution;
            onBoard[static_cast<size_t>(index[b])] = 1;
        }
    Game game(layout, kinds);
    for (size_t i = 0; i < tiles.size(); ++i)
        if (!onBoard[i]) game.TakeOff(static_cast<int>(i));
    // Tiles in flight land before the next tap would count: a three among them is a match.
    for (const BlockData* b : level.Play().listStoreBlockData()) {
        if (!known(b, "in the tray")) return solution;
        game.Land(static_cast<int>(b->Type));
    }
    if (game.tray.size >= level.Play().maxStoreNum) {
        solution.reason = "the tray is full: the level is lost";
        return solution;
    }
    if (game.left == 0) {
        solution.order.emplace();
        return solution;
    }
    SolveOptions options;
    options.nodeBudget = nodeBudget;
    options.tray = level.Play().maxStoreNum;
    const Result result = Run(game, options);
    solution.nodes = result.nodes;
    if (result.outcome == Outcome::Unknown) {
        solution.reason = "no winning order within " + std::to_string(nodeBudget) + " nodes";
    } else if (result.outcome == Outcome::Loss) {
        solution.reason = "no order of taps from this board wins";
    } else {
        std::vector<BlockData*> order;
        for (int move : result.moves)
            order.push_back(tiles[static_cast<size_t>(move)]);
        solution.order = std::move(order);
    }
    return solution;
}

} // namespace Solver
