#include "screens/menu/MenuScreens.h"

#include "engine/template/ComponentRegistry.h"
#include "screens/common/CommonRedPoint.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenLinks.h"
#include "screens/menu/ExitGameDialog.h"
#include "screens/menu/LanguageDialog.h"
#include "screens/menu/LevelItem.h"
#include "screens/menu/MainBoard.h"
#include "ui/RecycleGrid.h"

void RegisterMenuScreens() {
    ComponentRegistry::Register<MainBoard>("MainBoard");
    ComponentRegistry::Register<LevelItem>("LevelItem");
    ComponentRegistry::Register<ExitGameDialog>("ExitGameDialog");
    ComponentRegistry::Register<LanguageDialog>("LanguageDialog");
    ComponentRegistry::Register<CommonRedPoint>("CommonRedPoint");
    RecycleGrid::Register();

    Navigator::Register(ScreenId::MainMenu, [](const UIArgs&) { MainBoard::Show(); });
    ScreenLinks::Menu.levelShown = [] {
        if (!LevelItem::isChooseLevel) return;
        LevelItem::isChooseLevel = false;
        if (MainBoard::Ins) MainBoard::Ins->BtnCloseSelectLevel();
    };
}
