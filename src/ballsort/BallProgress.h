#pragma once
// The mini-game's stored progress, in the engine's preference store (not the save document).
namespace BallProgress {

constexpr const char* LEVEL_KEY = "Qz_BallGame_Level";
constexpr const char* GUIDED_SLIDER_KEY = "Qz_HasGuidedSlider";

// The level number to play next (default 1). A stored value below 1 is logged and read as 1.
int StoredLevel();
// Stores `level` + 1 after a win of `level` (saturating at the int range).
void StoreWin(int level);
// The player has moved the switch once ("Qz_HasGuidedSlider" is 1).
bool SliderGuided();
// Stores the flag; a flag already stored is not written again.
void SetSliderGuided();

} // namespace BallProgress
