// The presentation framework and the model sit side by side.
#include "progress/GameModule.h"
