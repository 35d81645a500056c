#include "screens/features/DailyScreens.h"

#include "screens/common/DailyEntry.h"
#include "screens/features/BlurredWallpaper.h"
#include "screens/features/ChristmasBoard.h"
#include "screens/features/ChristmasItem.h"
#include "screens/features/ChristmasTipsDialog.h"
#include "screens/features/DailyChallengeBoard.h"
#include "screens/features/DailyGameCell.h"
#include "screens/features/DailyTipDialog.h"
#include "screens/features/SnowUtil.h"
#include "screens/menu/MainBoard.h"

#include "core/Client.h"
#include "engine/template/ComponentRegistry.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"

namespace DailyScreens {

void OpenChristmas() {
    const DateTime now = DateTime::Now();
    if (ActivityModule::IsInWindow(now))
        ChristmasBoard::Show();
    else if (ActivityModule::IsBeforeStart(now))
        ChristmasTipsDialog::Show();
}

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<DailyChallengeBoard>("DailyChallengeBoard");
    ComponentRegistry::Register<DailyContainerItem>("DailyContainerItem");
    ComponentRegistry::Register<DailyGameCell>("DailyGameCell");
    ComponentRegistry::Register<DailyTipDialog>("DailyTipDialog");
    ComponentRegistry::Register<ChristmasBoard>("ChristmasBoard");
    ComponentRegistry::Register<ChristmasItem>("ChristmasItem")
        .Property<int>("dayNum", [](ChristmasItem& c, int v) { c.dayNum = v; })
        .Property<bool>("isUp", [](ChristmasItem& c, bool v) { c.isUp = v; });
    ComponentRegistry::Register<ChristmasTipsDialog>("ChristmasTipsDialog");
    ComponentRegistry::Register<SnowUtil>("SnowUtil");
    ComponentRegistry::Register<BlurredWallpaper>("BlurredWallpaper");

    DailyEntry::ShowCalendar = [](bool isChristmas) { DailyChallengeBoard::Show(isChristmas); };
    MainBoard::Features.dailyChallenge = [] { DailyChallengeBoard::Show(false); };
    MainBoard::Features.todayChallengePassed = [] {
        const DailyChallengeModule* daily = Client::Ins ? Client::Ins->DailyChallenge : nullptr;
        return daily && daily->Cell(DateTime::Now().Date()) != nullptr;
    };
    MainBoard::Features.christmas = [] { OpenChristmas(); };
}

} // namespace DailyScreens
