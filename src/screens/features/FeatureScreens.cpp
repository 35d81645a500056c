#include "screens/features/FeatureScreens.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/template/ComponentRegistry.h"
#include "features/DailySignModule.h"
#include "features/LuckyTurnModule.h"
#include "play/LevelModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/Modules.h"
#include "screens/common/Navigator.h"
#include "screens/features/DailySignDialog.h"
#include "screens/features/LuckyTurnDialog.h"
#include "screens/features/NewPlayerRewardDialog.h"
#include "screens/features/PaperMan.h"
#include "screens/features/PaperlItem.h"
#include "screens/features/PiggyBankDialog.h"
#include "screens/features/SpecialLuckyTurnDialog.h"
#include "screens/features/TimeLimitGiftDialog.h"
#include "screens/features/WallpaperDialog.h"
#include "screens/menu/MainBoard.h"
#include "screens/progress/ProgressScreens.h"

namespace FeatureScreens {

namespace {
// Every dialog of these features is an overlay over the dimming layer.
void Overlay(const char* path, const UIArgs& args = {}) {
    Navigator* navigator = Navigator::Active();
    if (!navigator) {
        Debug::LogError(std::string(path) + ": no screen stack to show it on");
        return;
    }
    navigator->OverlayWith({ProgressScreens::BACKDROP, path}, args);
}
} // namespace

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<LuckyTurnDialog>("LuckyTurnDialog");
    ComponentRegistry::Register<SpecialLuckyTurnDialog>("SpecialLuckyTurnDialog");
    ComponentRegistry::Register<LuckyTurnUpgradeDialog>("LuckyTurnUpgradeDialog");
    ComponentRegistry::Register<DailySignDialog>("DailySignDialog");
    ComponentRegistry::Register<SignItem>("SignItem");
    ComponentRegistry::Register<PiggyBankDialog>("PiggyBankDialog");
    ComponentRegistry::Register<TimeLimitGiftDialog>("TimeLimitGiftDialog");
    ComponentRegistry::Register<NewPlayerRewardDialog>("NewPlayerRewardDialog");
    ComponentRegistry::Register<WallpaperDialog>("WallpaperDialog");
    ComponentRegistry::Register<PaperlItem>("PaperlItem");
    ComponentRegistry::Register<PaperMan>("PaperMan");

    Navigator::Register(ScreenId::LuckyTurn, [](const UIArgs& args) {
        ShowLuckyTurn(Navigator::Arg<std::string>(args, 0, ""), Navigator::Arg<bool>(args, 1, false));
    });
    Navigator::Register(ScreenId::SpecialLuckyTurn, [](const UIArgs& args) {
        ShowSpecialLuckyTurn(Navigator::Arg<std::string>(args, 0, ""), Navigator::Arg<bool>(args, 1, false));
    });
    Navigator::Register(ScreenId::PiggyBank, [](const UIArgs& args) {
        ShowPiggyBank(Navigator::Arg<std::string>(args, 0, ""), Navigator::Arg<bool>(args, 1, false));
    });

    Navigator::Register(ScreenId::TimeLimitGift, [](const UIArgs&) { ShowTimeLimitGift(); });

    MainBoardFeatures& menu = MainBoard::Features;
    menu.luckyTurn = [](const std::string& source) {
        ShowSpecialLuckyTurn(source, source == "MainBoard_AutoShow");
    };
    menu.luckyTurnDue = [] { return LuckyTurnDue(); };
    menu.luckyTurnMark = []() -> NotifyMark* {
        return Client::Ins && Client::Ins->LuckyTurn ? &Client::Ins->LuckyTurn->Notify : nullptr;
    };
    menu.signIn = [] { ShowDailySign(); };
    menu.signInMark = []() -> NotifyMark* {
        return Client::Ins && Client::Ins->Sign ? &Client::Ins->Sign->Notify : nullptr;
    };
    menu.piggyBank = [](const std::string& source) { ShowPiggyBank(source, false); };
    menu.limitGift = [] { ShowTimeLimitGift(); };
    menu.newPlayReward = [] { ShowNewPlayerReward(); };
    menu.wallpapers = [](Transform* content) { PaperlItem::FillGrid(content); };
}

void ShowLuckyTurn(const std::string& scenes, bool isFirst) {
    Overlay(LuckyTurnDialog::PATH, {scenes, isFirst});
}

void ShowSpecialLuckyTurn(const std::string& scenes, bool isFirst) {
    if (!Client::Ins || !Client::Ins->LuckyTurn) return;
    Overlay(SpecialLuckyTurnDialog::PATH, {scenes, isFirst});
}

void ShowLuckyTurnUpgrade() {
    Overlay(LuckyTurnUpgradeDialog::PATH);
}

void ShowDailySign() {
    if (!Client::Ins || !Client::Ins->Sign) return;
    Overlay(DailySignDialog::PATH);
}

void ShowPiggyBank(const std::string& fromPage, bool isFirst, std::function<void()> cb) {
    if (PiggyBankDialog::Ins) return; // one bank at a time: the level-end prompt and the button meet
    Overlay(PiggyBankDialog::PATH, {fromPage, isFirst, PiggyBankDialog::Callback{std::move(cb)}});
}

void ShowTimeLimitGift() {
    if (TimeLimitGiftDialog::Ins) return;
    Overlay(TimeLimitGiftDialog::PATH);
}

void ShowNewPlayerReward() {
    if (NewPlayerRewardDialog::Ins) return;
    Overlay(NewPlayerRewardDialog::PATH);
}

void ShowWallpaperDialog(std::shared_ptr<WallPaperInfo> info) {
    if (!info) return;
    Overlay(WallpaperDialog::PATH, {std::move(info)});
}

bool LuckyTurnDue() {
    LuckyTurnModule* turn = Client::Ins ? Client::Ins->LuckyTurn : nullptr;
    return turn && turn->isFirstTurnToday() && !turn->isStartTurn;
}

bool CloseTop(const GameObject* screen) {
    return ProgressScreens::CloseTop(screen);
}

void OpenCoinOffer(const std::string& source) {
    PlayerModule::EventOnOpenCoinShop.Trigger({source});
}

} // namespace FeatureScreens
