#include "screens/progress/ProgressScreens.h"

#include "screens/menu/MainBoard.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Template.h"
#include "screens/progress/AddDiamondDialog.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/GameWinDialog.h"
#include "screens/progress/GoodReputationDialog.h"
#include "screens/startup/ModMenu.h"

#include <memory>

namespace ProgressScreens {

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<GameWinDialog>("GameWinDialog");
    ComponentRegistry::Register<GoodReputationDialog>("GoodReputationDialog");
    ComponentRegistry::Register<CoinDiamond>("CoinDiamond");
    ComponentRegistry::Register<AddDiamondDialog>("AddDiamondDialog");
    MainBoard::Features.freeCoins = [] { AddDiamondDialog::Show(); };
}

namespace {

std::shared_ptr<UIGroup> GroupOf(const char* path) {
    if (!ModMenu::Ins) return nullptr;
    for (const UIPage& page : ModMenu::Ins->Pages())
        for (const std::shared_ptr<UIGroup>& group : page.Groups)
            for (const UIItem& item : group->Items)
                if (item.Template && item.Template->name() == path && item.Instance) return group;
    return nullptr;
}

} // namespace

bool IsOpen(const char* path) {
    return GroupOf(path) != nullptr;
}

bool CloseTop(const GameObject* screen) {
    if (!ModMenu::Ins || !ModMenu::Ins->IsInTopGroup(screen)) return false;
    ModMenu::Ins->Back(true);
    return true;
}

void ReturnToMainMenu() {
    if (!ModMenu::Ins) {
        Debug::LogError("ReturnToMainMenu: no screen stack");
        return;
    }
    if (std::shared_ptr<UIGroup> menu = GroupOf(MAIN_BOARD)) {
        ModMenu::Ins->BackTo(menu, true);
        return;
    }
    while (ModMenu::Ins->TopGroup())
        ModMenu::Ins->Back(true);
    if (!ModMenu::Ins->Cover({MAIN_BOARD}))
        Debug::LogError("ReturnToMainMenu: the main menu cannot be shown");
}

} // namespace ProgressScreens
