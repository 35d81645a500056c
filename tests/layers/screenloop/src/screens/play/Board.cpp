// Two screen areas that include each other.
#include "screens/play/Board.h"

#include "screens/menu/Menu.h"
