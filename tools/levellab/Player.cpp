#include "Player.h"

#include "config/ClientConfig.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace levellab {

PropUnlocks ConfiguredUnlocks() {
    const ClientConfig config;
    return {config.back_rune_unlock, config.seek_rune_unlock, config.transform_rune_unlock};
}

namespace {

int Held(int level, int unlock) {
    if (level < unlock) return 0;
    if (level == unlock) return FREE_USES;
    return level <= 30 ? 2 : 1;
}

} // namespace

HeldProps TypicalProps(int level, const PropUnlocks& unlocks) {
    return {Held(level, unlocks.undo), Held(level, unlocks.magic), Held(level, unlocks.shuffle)};
}

HeldProps UnlockedHere(int level, const PropUnlocks& unlocks) {
    HeldProps p;
    if (level == unlocks.undo) p.undo = FREE_USES;
    if (level == unlocks.magic) p.magic = FREE_USES;
    if (level == unlocks.shuffle) p.shuffle = FREE_USES;
    return p;
}

Sight SightOf(const Layout& layout) {
    // Floor index i is drawn i half cells right and down; floor i + d over tile (x, y) of floor i:
    // d even, the tile (x - d/2, y - d/2) lies exactly over it; d odd, the four tiles around
    // (x - (d+1)/2, y - (d+1)/2) each lie over one quarter.
    std::map<std::tuple<int, int, int>, int> at; // (floor index, x, y) -> tile
    std::vector<int> floorIndex;
    {
        int t = 0;
        for (size_t f = 0; f < layout.floors.size(); ++f)
            for (auto [x, y] : layout.floors[f].positions) {
                at[{static_cast<int>(f), x, y}] = t++;
                floorIndex.push_back(static_cast<int>(f));
            }
    }
    const int n = layout.TileCount();
    Sight sight;
    sight.hiddenBy.assign(static_cast<size_t>(n), {});
    sight.hides.assign(static_cast<size_t>(n), {});
    auto add = [&](int below, int f, int x, int y, std::uint8_t quarters) {
        auto it = at.find({f, x, y});
        if (it == at.end()) return;
        sight.hiddenBy[static_cast<size_t>(below)].push_back({it->second, quarters});
        sight.hides[static_cast<size_t>(it->second)].push_back({below, quarters});
    };
    for (int i = 0; i < n; ++i) {
        const Solver::Tile& t = layout.tiles[static_cast<size_t>(i)];
        const int f = floorIndex[static_cast<size_t>(i)];
        for (int d = 1; f + d < layout.FloorCount(); ++d) {
            if (d % 2 == 0) {
                add(i, f + d, t.x - d / 2, t.y - d / 2, 15);
            } else {
                const int h = (d + 1) / 2;
                add(i, f + d, t.x - h, t.y - h, 1);
                add(i, f + d, t.x - h, t.y - h + 1, 2);
                add(i, f + d, t.x - h + 1, t.y - h, 4);
                add(i, f + d, t.x - h + 1, t.y - h + 1, 8);
            }
        }
    }
    return sight;
}

namespace {

constexpr int KINDS = 29;
constexpr int LOSE = -1'000'000;
// A tap scoring below this leaves the tray one slot short of full with no match in sight: stuck.
constexpr int STUCK = -300;
// Attention, in per cent (see Choose).
constexpr int NOTICE_FREE = 85, NOTICE_WANTED = 95, NOTICE_COVERED = 50;
// Undos in a row before the player tries something else.
constexpr int UNDO_RUN = 3;

class Person {
  public:
    Person(const Layout& layout, const Sight& sight, const std::vector<int>& kinds, std::uint64_t seed,
           const HeldProps& props, int tray, std::vector<int>* moves)
        : L(layout), S(sight), kind(kinds), rng{Mix(seed ^ 0x5EED5EEDull)}, held(props), cap(tray),
          log(moves) {
        const size_t n = static_cast<size_t>(layout.TileCount());
        on.assign(n, 1);
        seen.assign(n, 0);
        tabu.assign(n, 0);
        noticed.assign(n, 0);
        coverCount.resize(n);
        hidden.assign(n, {});
        floorOf.resize(n);
        for (size_t i = 0; i < n; ++i) {
            coverCount[i] = static_cast<int>(layout.coveredBy[i].size());
            for (const Sight::Over& o : sight.hiddenBy[i])
                for (int q = 0; q < 4; ++q)
                    if (o.quarters & (1 << q)) ++hidden[i][static_cast<size_t>(q)];
        }
        int t = 0;
        for (size_t f = 0; f < layout.floors.size(); ++f) {
            floorList.emplace_back();
            for (size_t p = 0; p < layout.floors[f].positions.size(); ++p) {
                floorOf[static_cast<size_t>(t)] = static_cast<int>(f);
                floorList.back().push_back(t++);
            }
        }
        left = layout.TileCount();
        for (int i = 0; i < layout.TileCount(); ++i)
            Look(i);
    }

    PlayerGame Play() {
        while (left > 0) {
            const auto [best, score] = Choose();
            if (score < STUCK && UseProp()) continue;
            if (best < 0) return result; // no tile to tap: cannot happen while tiles are left
            ++result.taps;
            if (log) log->push_back(best);
            Tap(best);
            if (traySize >= cap) return result;
        }
        result.won = true;
        return result;
    }

  private:
    struct Group {
        int kind;
        int count;
    };

    bool Clickable(int i) const {
        return on[static_cast<size_t>(i)] && coverCount[static_cast<size_t>(i)] == 0;
    }
    // At least half of the picture shows. A free tile shows whole on every layout whose floors rest
    // on the floor below; the test stays geometric for any other.
    bool MadeOut(int i) const {
        if (!on[static_cast<size_t>(i)]) return false;
        int shown = 0;
        for (int q = 0; q < 4; ++q)
            shown += hidden[static_cast<size_t>(i)][static_cast<size_t>(q)] == 0;
        return shown >= 2;
    }
    void Look(int i) {
        if (MadeOut(i)) seen[static_cast<size_t>(i)] = 1;
    }
    int TrayCount(int k) const {
        for (const Group& g : tray)
            if (g.kind == k) return g.count;
        return 0;
    }

    void TakeOff(int i) {
        on[static_cast<size_t>(i)] = 0;
        --left;
        auto& list = floorList[static_cast<size_t>(floorOf[static_cast<size_t>(i)])];
        list.erase(std::find(list.begin(), list.end(), i));
        for (int j : L.covers[static_cast<size_t>(i)])
            --coverCount[static_cast<size_t>(j)];
        for (const Sight::Over& o : S.hides[static_cast<size_t>(i)])
            for (int q = 0; q < 4; ++q)
                if (o.quarters & (1 << q)) --hidden[static_cast<size_t>(o.tile)][static_cast<size_t>(q)];
        for (int j : L.covers[static_cast<size_t>(i)])
            Look(j);
        for (const Sight::Over& o : S.hides[static_cast<size_t>(i)])
            Look(o.tile);
    }
    // Back on the board at the end of its floor's list, as an undone tile returns.
    void PutBack(int i) {
        on[static_cast<size_t>(i)] = 1;
        ++left;
        floorList[static_cast<size_t>(floorOf[static_cast<size_t>(i)])].push_back(i);
        for (int j : L.covers[static_cast<size_t>(i)])
            ++coverCount[static_cast<size_t>(j)];
        for (const Sight::Over& o : S.hides[static_cast<size_t>(i)])
            for (int q = 0; q < 4; ++q)
                if (o.quarters & (1 << q)) ++hidden[static_cast<size_t>(o.tile)][static_cast<size_t>(q)];
    }

    // The tap and its landing: after the last tile of its kind; three of a kind vanish.
    void Tap(int i) {
        TakeOff(i);
        records.push_back(i);
        const int k = kind[static_cast<size_t>(i)];
        auto it = std::find_if(tray.begin(), tray.end(), [k](const Group& g) { return g.kind == k; });
        if (it == tray.end()) it = tray.insert(tray.end(), {k, 0});
        ++it->count;
        ++traySize;
        if (it->count == 3) {
            tray.erase(it);
            traySize -= 3;
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [&](int r) { return kind[static_cast<size_t>(r)] == k; }),
                          records.end());
            canMagic = true;
            std::fill(tabu.begin(), tabu.end(), 0);
            undoRun = 0;
            shuffledThisSpell = false;
        }
    }

    // ---- choosing a tap ----

    std::pair<int, int> Choose() {
        std::array<int, KINDS> freeOf{}, seenCovered{}, trayOf{};
        std::vector<int> free;
        for (const Group& g : tray)
            trayOf[static_cast<size_t>(g.kind)] = g.count;
        // A person's eye takes in most of the board, not all of it, at every look: a free tile is
        // noticed at NOTICE_FREE per cent (the third of a pair in the tray, looked for, more often),
        // a covered one at NOTICE_COVERED.
        std::fill(noticed.begin(), noticed.end(), 0);
        for (int i = 0; i < L.TileCount(); ++i) {
            if (!on[static_cast<size_t>(i)]) continue;
            const int k = kind[static_cast<size_t>(i)];
            const int roll = static_cast<int>(rng.Next() % 100);
            if (Clickable(i) && MadeOut(i)) {
                if (roll >= (trayOf[static_cast<size_t>(k)] == 2 ? NOTICE_WANTED : NOTICE_FREE)) continue;
                noticed[static_cast<size_t>(i)] = 1;
                free.push_back(i);
                ++freeOf[static_cast<size_t>(k)];
            } else if (seen[static_cast<size_t>(i)] && roll < NOTICE_COVERED) {
                noticed[static_cast<size_t>(i)] = 1;
                ++seenCovered[static_cast<size_t>(k)];
            }
        }
        if (free.empty())
            for (int i = 0; i < L.TileCount(); ++i)
                if (Clickable(i)) {
                    free.push_back(i);
                    ++freeOf[static_cast<size_t>(kind[static_cast<size_t>(i)])];
                }
        bool anyOpen = false;
        for (int i : free)
            if (!tabu[static_cast<size_t>(i)]) anyOpen = true;
        // When every tap fills the tray the first of them is the answer: the player taps and loses.
        int best = -1, bestScore = LOSE - 1;
        for (int t : free) {
            if (anyOpen && tabu[static_cast<size_t>(t)]) continue;
            const int s = Score(t, freeOf, seenCovered, trayOf);
            if (s > bestScore) {
                bestScore = s;
                best = t;
            }
        }
        return {best, bestScore};
    }

    int Pressure(int size) const {
        if (size >= cap - 1) return 900;
        if (size == cap - 2) return 120;
        if (size == cap - 3) return 40;
        if (size == cap - 4) return 15;
        return 0;
    }

    int Score(int t, const std::array<int, KINDS>& freeOf, const std::array<int, KINDS>& seenCovered,
              std::array<int, KINDS> trayOf) {
        const int k = kind[static_cast<size_t>(t)];
        const int c = trayOf[static_cast<size_t>(k)];
        int score = 0;
        int after = traySize;
        if (c == 2) {
            score = 2000;
            after -= 2;
            trayOf[static_cast<size_t>(k)] = 0;
        } else {
            after += 1;
            if (after >= cap) return LOSE;
            trayOf[static_cast<size_t>(k)] = c + 1;
            const int others = freeOf[static_cast<size_t>(k)] - 1;
            const int need = 2 - c;
            if (others >= need && after + need - 1 < cap)
                score += 600 - 100 * need; // a triple the player can see through to the end
            else if (c == 1)
                score += 250 + (seenCovered[static_cast<size_t>(k)] > 0 ? 80 : 0);
            else
                score += (others == 1 ? 120 : 0) + (seenCovered[static_cast<size_t>(k)] > 0 ? 30 : 0);
        }
        // The second tap: what this tap frees, as far as the player made it out.
        int rescue = 0;
        for (int j : L.covers[static_cast<size_t>(t)]) {
            if (!on[static_cast<size_t>(j)] || coverCount[static_cast<size_t>(j)] != 1) continue;
            if (!noticed[static_cast<size_t>(j)]) {
                score += 40;
                continue;
            }
            const int kj = kind[static_cast<size_t>(j)];
            const int cj = trayOf[static_cast<size_t>(kj)];
            if (cj == 2) {
                score += 350;
                rescue = 1;
            } else if (cj == 1) {
                score += 100;
            } else if (freeOf[static_cast<size_t>(kj)] - (kj == k) >= 2) {
                score += 80;
            }
        }
        if (after >= cap - 1 && !rescue) {
            // One slot left: safe only when a free tile completes a pair of the tray.
            for (int g = 0; g < KINDS && !rescue; ++g)
                if (trayOf[static_cast<size_t>(g)] == 2 && freeOf[static_cast<size_t>(g)] - (g == k) > 0)
                    rescue = 1;
        }
        score -= after >= cap - 1 ? (rescue ? 200 : 900) : Pressure(after);
        // Ties and near ties: the player's eye, not the tile's index.
        score += static_cast<int>(rng.Next() % 40);
        return score;
    }

    // ---- props, when stuck ----

    bool UseProp() {
        if (held.magic > 0 && canMagic && Magic()) {
            --held.magic;
            ++result.magics;
            ++result.taps;
            return true;
        }
        if (held.undo > 0 && undoRun < UNDO_RUN && !records.empty()) {
            // The undone tile waits until something else was tried.
            const int r = records.back();
            records.pop_back();
            auto it = std::find_if(tray.begin(), tray.end(),
                                   [&](const Group& g) { return g.kind == kind[static_cast<size_t>(r)]; });
            if (--it->count == 0) tray.erase(it);
            --traySize;
            PutBack(r);
            if (log) log->push_back(UNDO);
            tabu[static_cast<size_t>(r)] = 1;
            --held.undo;
            ++result.undos;
            ++result.taps;
            ++undoRun;
            return true;
        }
        if (held.shuffle > 0 && !shuffledThisSpell && left > 0) {
            if (log) log->push_back(SHUFFLE);
            Shuffle();
            --held.shuffle;
            ++result.shuffles;
            ++result.taps;
            shuffledThisSpell = true;
            return true;
        }
        return false;
    }

    // Prop_Magic's choice, then the taps of the chosen tiles. False when the magic refuses (a tray
    // one short of full without a pair), which costs nothing.
    bool Magic() {
        std::vector<int> W;
        int k = 0, want = 0;
        if (traySize == cap - 1) {
            for (auto g = tray.rbegin(); g != tray.rend(); ++g)
                if (g->count > 1) {
                    k = g->kind;
                    break;
                }
            if (k == 0) return false;
            want = 1;
        } else if (traySize == 0) {
            for (auto f = floorList.rbegin(); f != floorList.rend(); ++f)
                if (!f->empty()) {
                    W.push_back((*f)[rng.Next() % f->size()]);
                    break;
                }
            if (W.empty()) return false;
            k = kind[static_cast<size_t>(W[0])];
            want = 3;
        } else {
            k = tray.back().kind;
            want = tray.back().count >= 2 ? 1 : 2;
        }
        canMagic = false;
        for (auto f = floorList.rbegin(); f != floorList.rend() && static_cast<int>(W.size()) < want; ++f)
            for (int i : *f) {
                if (static_cast<int>(W.size()) >= want) break;
                if (kind[static_cast<size_t>(i)] == k && std::find(W.begin(), W.end(), i) == W.end())
                    W.push_back(i);
            }
        if (static_cast<int>(W.size()) < want) W.clear(); // spent, nothing taken
        if (log) {
            log->push_back(Solver::MAGIC);
            log->push_back(static_cast<int>(W.size()));
            log->insert(log->end(), W.begin(), W.end());
        }
        for (int i : W)
            if (traySize < cap) Tap(i);
        return true;
    }

    // Prop_Shuffling: the board's kinds dealt anew among the board's tiles, floor by floor.
    void Shuffle() {
        std::vector<int> tiles, kinds;
        for (const auto& f : floorList)
            for (int i : f) {
                tiles.push_back(i);
                kinds.push_back(kind[static_cast<size_t>(i)]);
            }
        for (int i : tiles) {
            const size_t index = rng.Next() % kinds.size();
            kind[static_cast<size_t>(i)] = kinds[index];
            kinds.erase(kinds.begin() + static_cast<std::ptrdiff_t>(index));
        }
        // What was made out under cover is new now.
        for (int i : tiles) {
            seen[static_cast<size_t>(i)] = 0;
            Look(i);
        }
        std::fill(tabu.begin(), tabu.end(), 0);
    }

    struct Rng {
        std::uint64_t s;
        std::uint64_t Next() { return s = Mix(s); }
    };

    const Layout& L;
    const Sight& S;
    std::vector<int> kind;
    Rng rng;
    HeldProps held;
    int cap;
    std::vector<int>* log;
    std::vector<std::uint8_t> on, seen, tabu, noticed;
    std::vector<int> coverCount, floorOf;
    std::vector<std::array<std::uint8_t, 4>> hidden;
    std::vector<std::vector<int>> floorList; // per floor index, bottom first; dicFloorsBlock's order
    std::vector<Group> tray;                 // left to right
    std::vector<int> records;                // undo records: tray tiles in tap order
    int traySize = 0;
    int left = 0;
    bool canMagic = true;
    bool shuffledThisSpell = false;
    int undoRun = 0;
    PlayerGame result;
};

struct NoviceRng {
    std::uint64_t s;
    std::uint64_t Next() { return s = Mix(s); }
};

// Tiles of `layout` that only `t` still covers.
int FreedBy(const Layout& layout, const std::vector<std::uint8_t>& on, int t) {
    int freed = 0;
    for (int j : layout.covers[static_cast<size_t>(t)]) {
        if (!on[static_cast<size_t>(j)]) continue;
        int over = 0;
        for (int c : layout.coveredBy[static_cast<size_t>(j)])
            over += on[static_cast<size_t>(c)];
        freed += over == 1;
    }
    return freed;
}

} // namespace

NoviceChoice ChooseAsNovice(const Layout& layout, const std::vector<int>& kinds,
                            const std::vector<std::uint8_t>& on, const std::vector<int>& trayOf,
                            std::uint64_t pick) {
    auto free = [&](int i) {
        if (!on[static_cast<size_t>(i)]) return false;
        for (int c : layout.coveredBy[static_cast<size_t>(i)])
            if (on[static_cast<size_t>(c)]) return false;
        return true;
    };
    auto inTray = [&](int k) {
        return k < static_cast<int>(trayOf.size()) ? trayOf[static_cast<size_t>(k)] : 0;
    };
    std::map<int, int> freeOf;
    std::vector<int> tiles;
    for (int i = 0; i < layout.TileCount(); ++i)
        if (free(i)) {
            tiles.push_back(i);
            ++freeOf[kinds[static_cast<size_t>(i)]];
        }
    auto ruleOf = [&](int t) {
        const int k = kinds[static_cast<size_t>(t)];
        if (inTray(k) == 2) return NoviceRule::Complete;
        if (inTray(k) == 1) return NoviceRule::Pair;
        if (freeOf[k] >= 2) return NoviceRule::TwoFree;
        return NoviceRule::FreesMost;
    };
    NoviceChoice best;
    int bestFreed = -1, ties = 0;
    for (int t : tiles) {
        const NoviceRule rule = ruleOf(t);
        // Only the last rule looks at what a tap frees; within the others every tile is as good.
        const int freed = rule == NoviceRule::FreesMost ? FreedBy(layout, on, t) : 0;
        if (best.tile < 0 || rule < best.rule || (rule == best.rule && freed > bestFreed)) {
            best = {t, rule};
            bestFreed = freed;
            ties = 1;
        } else if (rule == best.rule && freed == bestFreed) {
            // Each of the tied tiles equally likely.
            const std::uint64_t roll = Mix(pick ^ static_cast<std::uint64_t>(t));
            if (roll % static_cast<std::uint64_t>(++ties) == 0) best.tile = t;
        }
    }
    return best;
}

PlayerGame PlayAsNovice(const Layout& layout, const std::vector<int>& kinds, std::uint64_t seed, int tray,
                        std::vector<int>* moves) {
    NoviceRng rng{Mix(seed ^ 0x0E0E0E0Eull)};
    std::vector<std::uint8_t> on(static_cast<size_t>(layout.TileCount()), 1);
    std::vector<int> trayOf(KINDS, 0);
    int left = layout.TileCount(), size = 0;
    PlayerGame game;
    while (left > 0) {
        const NoviceChoice choice = ChooseAsNovice(layout, kinds, on, trayOf, rng.Next());
        if (choice.tile < 0) return game;
        on[static_cast<size_t>(choice.tile)] = 0;
        --left;
        ++game.taps;
        if (moves) moves->push_back(choice.tile);
        int& count = trayOf[static_cast<size_t>(kinds[static_cast<size_t>(choice.tile)])];
        if (++count == 3) {
            count = 0;
            size -= 2;
        } else if (++size >= tray) {
            return game;
        }
    }
    game.won = true;
    return game;
}

PlayerGame PlayAsPerson(const Layout& layout, const Sight& sight, const std::vector<int>& kinds,
                        std::uint64_t seed, const HeldProps& props, int tray, std::vector<int>* moves) {
    return Person(layout, sight, kinds, seed, props, tray, moves).Play();
}

} // namespace levellab
