// A play dialog that reaches back into the menu through a widget that includes the menu: the loop
// runs through a third area.
#include "screens/common/Widget.h"
