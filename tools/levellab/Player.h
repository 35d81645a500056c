#pragma once
// The player model: a casual person playing a level as the play screen shows it, beside the solver
// that sees every kind. It knows the free tiles, the covered tiles whose picture shows at least half
// (and what it saw before), and the tray; it plans a tap or two ahead; when stuck it uses the props
// it holds, by the rules of LevelModule's Prop_Revoke, Prop_Magic and Prop_Shuffling.
// docs/levellab.md says how it decides and why it stands for a person.
#include "play/Solver.h"

#include <cstdint>
#include <vector>

namespace levellab {

// The 64-bit mixer of the lab's seeded generators (splitmix64's finaliser).
inline std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

using Solver::Layout;

// The uses of each prop the player may make in one game.
struct HeldProps {
    int undo = 0;
    int magic = 0;
    int shuffle = 0;
    bool Any() const { return undo > 0 || magic > 0 || shuffle > 0; }
};

// The levels at which the props unlock (back_rune_unlock, seek_rune_unlock, transform_rune_unlock).
struct PropUnlocks {
    int undo = 3;
    int magic = 5;
    int shuffle = 8;
};
// The client configuration's built-in unlock levels.
PropUnlocks ConfiguredUnlocks();

// Uses of a prop on its unlock level, where it costs nothing: a person presses it whenever stuck, but
// not endlessly; the cap also bounds the game.
constexpr int FREE_USES = 6;

// The props a typical player holds when starting level n: none before a prop unlocks, free uses on
// the unlock level, 2 of each over the next levels (the new-player bag of 5 of each, spent over the
// first levels after the unlock), 1 of each from level 31 (what the daily wheel, the challenge
// chests and the month rewards keep in hand; a won level grants none).
HeldProps TypicalProps(int level, const PropUnlocks& unlocks);
// Only the prop that unlocks on `level`, with its free uses; none when no prop unlocks there.
HeldProps UnlockedHere(int level, const PropUnlocks& unlocks);

// What the screen lets a person make out: for every tile, the tiles of higher floors whose picture
// lies over a part of it, and which quarters (1 top left, 2 top right, 4 bottom left, 8 bottom
// right). A tile one floor up hides one quarter, two floors up (exactly above) all four, and so on:
// floor F + d hides a quarter when d is odd and the whole tile when d is even.
struct Sight {
    struct Over {
        int tile;
        std::uint8_t quarters;
    };
    std::vector<std::vector<Over>> hiddenBy; // tile -> tiles above drawn over it
    std::vector<std::vector<Over>> hides;    // the inverse
};
Sight SightOf(const Layout& layout);

struct PlayerGame {
    bool won = false;
    int taps = 0;  // tiles tapped by the player and prop buttons pressed
    int undos = 0; // props used
    int magics = 0;
    int shuffles = 0;
};

// The entries of a game's move list: a tile index for a tap; UNDO; SHUFFLE; Solver::MAGIC followed by
// the count of tiles the magic took and those tiles, in the order it tapped them.
constexpr int UNDO = -2;
constexpr int SHUFFLE = -3;

// Plays one deal. Deterministic in `seed` (the only randomness: ties and slips of attention, the
// magic's pick on an empty tray and the shuffle's deal). `moves`, when given, gets the move list.
PlayerGame PlayAsPerson(const Layout& layout, const Sight& sight, const std::vector<int>& kinds,
                        std::uint64_t seed, const HeldProps& props, int tray = Solver::TRAY,
                        std::vector<int>* moves = nullptr);

// The novice: a player who does not plan. It sees only the free tiles and the tray, and takes, in
// this order, a tile that completes a triple of the tray, one that pairs a single of the tray, one
// of a kind with at least two free copies, else the tile that frees most tiles. Ties within the
// first three rules go to the seed's pick (a novice does not weigh what a tap frees there); among
// the tiles that free most, too. No lookahead, no props, no slips of attention.
enum class NoviceRule { Complete, Pair, TwoFree, FreesMost };
struct NoviceChoice {
    int tile = -1; // -1: no free tile
    NoviceRule rule = NoviceRule::FreesMost;
};
// The novice's choice on a board: `on` the tiles still on it, `trayOf` the tray's count per kind
// (indexed by kind, 0 for none).
NoviceChoice ChooseAsNovice(const Layout& layout, const std::vector<int>& kinds,
                            const std::vector<std::uint8_t>& on, const std::vector<int>& trayOf,
                            std::uint64_t pick);
// Plays one deal as the novice; deterministic in `seed` (its only use: ties). `moves`, when given,
// gets the tiles tapped.
PlayerGame PlayAsNovice(const Layout& layout, const std::vector<int>& kinds, std::uint64_t seed,
                        int tray = Solver::TRAY, std::vector<int>* moves = nullptr);

} // namespace levellab
