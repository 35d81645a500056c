#include "screens/progress/ProgressScreens.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Template.h"
#include "screens/common/Navigator.h"
#include "screens/progress/AddDiamondDialog.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/GameWinDialog.h"
#include "screens/progress/GoodReputationDialog.h"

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
    Navigator::Register(ScreenId::FreeCoins, [](const UIArgs&) { AddDiamondDialog::Show(); });
    Navigator::Register(ScreenId::LevelWon,
                        [](const UIArgs& a) { GameWinDialog::Show(Navigator::Arg(a, 0, PlayType::Normal)); });
}

namespace {

std::shared_ptr<UIGroup> GroupOf(const char* path) {
    if (!Navigator::Active()) return nullptr;
    for (const UIPage& page : Navigator::Active()->Pages())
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
    if (!Navigator::Active() || !Navigator::Active()->IsInTopGroup(screen)) return false;
    Navigator::Active()->GoBack();
    return true;
}

void ReturnToMainMenu() {
    if (!Navigator::Active()) {
        Debug::LogError("ReturnToMainMenu: no screen stack");
        return;
    }
    if (std::shared_ptr<UIGroup> menu = GroupOf(MAIN_BOARD)) {
        Navigator::Active()->GoBackTo(menu);
        return;
    }
    while (Navigator::Active()->TopGroup())
        Navigator::Active()->GoBack();
    if (!Navigator::Active()->CoverWith({MAIN_BOARD}))
        Debug::LogError("ReturnToMainMenu: the main menu cannot be shown");
}

} // namespace ProgressScreens
