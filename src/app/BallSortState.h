#pragma once
// The automation's `ballsort` answer: the open ball-sort game's rings as the model holds them, the
// solved arrangement beside them, who owns the shared column and what is on screen over the board.
#include "json/JToken.h"

// Fills `answer` (which already has "ok"); `open` is false and only the stored progress is given
// when no game is open.
void AddBallSortState(JObjectPtr& answer);
