#include "ui/CommonTip.h"

#include "engine/Debug.h"

void CommonTip::Show(const std::string& text) { Debug::Log("[toast] " + text); }
