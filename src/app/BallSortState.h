#pragma once
// The automation's `ballsort` answer: the open ball-sort game's rings as the model holds them, the
// solved arrangement beside them, who owns the shared column and what is on screen over the board.
#include "json/JToken.h"

#include <string>

// Fills `answer` (which already has "ok"); `open` is false and only the stored progress is given
// when no game is open.
void AddBallSortState(JObjectPtr& answer);

// What is wrong with the open ball-sort game, or empty: the board's rules broken, or, while no drag
// holds it, a ring's ball not standing on the position the board gives it.
std::string BallSortFault();
