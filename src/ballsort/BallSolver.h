#pragma once
// The fewest turns that solve a ball-sort level from each arrangement its scramble can produce.
//
// A move is one turn of either ring by any whole number of positions (a player's drag; moving the
// switch is free). Every scramble is a sequence of turns, and every turn is undone by a turn of the
// same ring, so a complete level is solvable from every scramble in at most ConfusionNum moves; the
// solver measures how many it takes at the fewest. It searches outwards from the solved arrangement
// (breadth first, ConfusionNum deep, arrangements that look the same counted once) and looks up each
// of the 17^ConfusionNum scrambles the game can produce. Cost grows by 17 per confusion step: up to
// 5 takes a few seconds and a few hundred megabytes.
#include <optional>
#include <string>

struct BallLevelEntity;

struct BallScrambleStats {
    long long scrambles = 0; // scrambles examined: 17^ConfusionNum
    int leastMoves = 0;      // over all scrambles, the fewest moves the easiest needs
    int mostMoves = 0;       // ... and the hardest
    double meanMoves = 0;
};

namespace BallSolver {

constexpr int MAX_CONFUSION = 5;

// Nullopt with `error` set when the level is incomplete, its confusion count is above
// MAX_CONFUSION, or a scramble is not solved within ConfusionNum moves (which would mean the turns
// or the win check are broken).
std::optional<BallScrambleStats> SolveEveryScramble(const BallLevelEntity& level,
                                                    std::string* error = nullptr);

} // namespace BallSolver
