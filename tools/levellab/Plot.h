#pragma once
// The curve of a report as an SVG picture: the win rates per level (the solver's, the player's with
// and without props) over the target band, and beneath them the tiles and kinds of each level.
#include "Lab.h"

#include <string>
#include <vector>

namespace levellab {

// `stats` in level order. The text of a whole SVG document.
std::string CurveSvg(const std::vector<LevelStats>& stats, const std::string& title);

} // namespace levellab
