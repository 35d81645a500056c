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
// Whether level `n` is one of `count` levels; when it is not, the error is on stderr (the same
// wording as Check's). The game asks it of the shipped database before start-up too, so a level
// past them is refused before anything is written.
bool Fits(int n, int count);
// For a window run: checks at the end of the frame start-up completes in and quits the engine when
// the level is refused; Refused() tells afterwards.
void CheckWhenStarted();
bool Refused();

} // namespace StartLevel
