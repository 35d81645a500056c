#pragma once
// The player's settings for reading the board: larger tiles (the board drawn bigger where the
// level's tiles leave room) and high contrast for covered tiles (darker, without colour, outlined).
// Kept in the preferences ("ReadableTiles.Large", "ReadableTiles.HighContrast", 0 or 1); the play
// screen reads them as it deals a level.
namespace ReadableTiles {

bool Large();
void SetLarge(bool on);
bool HighContrast();
void SetHighContrast(bool on);

// How much larger the board is drawn at most with large tiles.
inline constexpr float MAX_SCALE = 1.3f;
// The board's scale for tiles that span `usedWidth` x `usedHeight` of a board of `boardWidth` x
// `boardHeight` (any one unit): 1 without large tiles or without room, MAX_SCALE at most.
float BoardScale(bool large, float usedWidth, float usedHeight, float boardWidth, float boardHeight);

// The brightness of a covered tile's face and picture (1 is a free tile's).
inline constexpr float COVERED_TINT = 0.5f;
inline constexpr float COVERED_TINT_HIGH_CONTRAST = 0.42f;

} // namespace ReadableTiles
