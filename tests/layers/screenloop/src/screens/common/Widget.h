// A shared widget that names a menu screen.
#pragma once
#include "screens/menu/Board.h"
