// A rule of the model that reaches for a screen: the layer check must refuse it.
#include "play/LevelModule.h"
#include "screens/play/GameBoard.h"
