#pragma once
// The rules the live state of LevelModule keeps whatever the player does (taps during flights,
// double taps, props, the back key): what the automation's monkey checks after every frame and what
// the play scenarios check after every step.
#include <optional>
#include <string>

class LevelModule;

// The first broken rule, in plain words, or none:
//   - every tile of listBlockData is in exactly one place: on the board (in the dicFloorsBlock list
//     of its own floor), in the tray, or gone; the board and the tray hold only tiles of the level;
//   - every kind's count over the board, the tray and the gone tiles is a multiple of three, and so
//     is its count among the gone tiles (matches remove three at a time);
//   - the tray never holds more than maxStoreNum tiles.
// No level being played satisfies every rule.
std::optional<std::string> CheckLevelInvariants(const LevelModule& level);
