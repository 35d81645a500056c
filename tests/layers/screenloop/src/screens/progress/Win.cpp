// A one-way include into a looping area is no loop of its own: it must not be named.
#include "screens/common/Widget.h"
