#pragma once
// The ball-sort mini-game's pictures: "Qz_BallGame/Atlas" with the eight balls, the ring's sockets,
// the board, the switch and the tutorial hand, in the game's palette and shape language.
#include "Atlas.h"

#include <vector>

namespace baker {

// Bump when a painter in BallSort.cpp draws differently.
inline constexpr int BALLSORT_RECIPE = 1;

std::vector<SpriteImage> BallSortAtlas();

} // namespace baker
