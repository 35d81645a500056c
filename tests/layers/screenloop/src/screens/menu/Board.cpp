// A menu screen that opens a dialog of the play area by its class.
#include "screens/common/Widget.h"
#include "screens/play/Dialog.h"
