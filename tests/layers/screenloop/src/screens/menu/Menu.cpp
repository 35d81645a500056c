#include "screens/menu/Menu.h"

#include "screens/play/Board.h"
