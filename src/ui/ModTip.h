#pragma once
// The second screen stack of the menu scene, drawn above ModMenu: the waiting dialog and the toast.
#include "ui/UIMod.h"

class ModTip : public UIMod<ModTip> {};
