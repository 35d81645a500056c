/*
 * Ties the type names used by templates to the menu's behaviour classes; the strings are separate
 * from the C++ names, so renaming a class does not change its key.
 */
#include "screens/progress/MenuScreens.h"

#include "engine/template/ComponentRegistry.h"
#include "screens/common/CommonRedPoint.h"
#include "screens/progress/ExitGameDialog.h"
#include "screens/progress/LevelItem.h"
#include "screens/progress/MainBoard.h"
#include "ui/RecycleGrid.h"

void RegisterMenuScreens() {
    ComponentRegistry::Register<MainBoard>("MainBoard");
    ComponentRegistry::Register<LevelItem>("LevelItem");
    ComponentRegistry::Register<ExitGameDialog>("ExitGameDialog");
    ComponentRegistry::Register<CommonRedPoint>("CommonRedPoint");
    RecycleGrid::Register();
}
