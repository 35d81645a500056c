// The root registry may include every area without making a loop.
#include "screens/menu/Board.h"
#include "screens/play/Dialog.h"
