#pragma once
#include <optional>

// `tiletrio --level N`: start-up opens the pre-level dialog of level N instead of the highest open
// level. The number of levels is known only once the tables are loaded, so a level outside them is
// refused after start-up: the error names the value, and the run exits with 2.
namespace StartLevel {

// Before the menu scene loads; none opens the highest open level.
void Request(std::optional<int> level);
// After start-up: whether the requested level is one of the tables (always true without a request).
// When it is not, the error is on stderr.
bool Check();
// For a window run: checks at the end of the frame start-up completes in and quits the engine when
// the level is refused; Refused() tells afterwards.
void CheckWhenStarted();
bool Refused();

} // namespace StartLevel
