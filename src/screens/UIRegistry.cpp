#include "screens/UIRegistry.h"

#include "engine/template/ComponentRegistry.h"
#include "screens/ballsort/BallSortScreens.h"
#include "screens/common/AdSlots.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/common/VideoPanel.h"
#include "screens/features/DailyScreens.h"
#include "screens/features/FeatureScreens.h"
#include "screens/menu/MainBoard.h"
#include "screens/menu/MenuScreens.h"
#include "screens/platform/FeedBackDialog.h"
#include "screens/play/BlockItem.h"
#include "screens/play/GameBoard.h"
#include "screens/play/Lessons.h"
#include "screens/play/PlayDialogs.h"
#include "screens/progress/ProgressScreens.h"
#include "screens/progress/ShopScreens.h"
#include "screens/startup/ModMenu.h"
#include "time/Utility.h"
#include "ui/CommonTip.h"
#include "ui/ModTip.h"
#include "ui/UIButtonFeedback.h"
#include "ui/UIFadeIn.h"
#include "ui/UISpinner.h"
#include "ui/WaitingDialog.h"

namespace {
// The stack's settings, for any stack class.
template <class S> void StackProperties(ComponentRegistration<S> r) {
    // The properties are set through S itself, so one definition serves both ModMenu and ModTip.
    // The `template` keyword is required because the type of `r` depends on S; without it the `<`
    // would be parsed as a comparison.
    r.template Property<bool>("CreateGroupContainer", [](S& s, bool v) { s.CreateGroupContainer = v; })
        .template Property<bool>("CreateCanvasPerObject", [](S& s, bool v) { s.CreateCanvasPerObject = v; })
        .template Property<int>("CanvasSortOffset", [](S& s, int v) { s.CanvasSortOffset = v; });
}
} // namespace

void RegisterScreenComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterPresentationComponents();
    RegisterPlayDialogs();
    ComponentRegistry::Register<Utility>("Utility");
    AdSlots::Register();
    PlatformScreens::Register();
    ComponentRegistry::Register<GameBoard>("GameBoard");
    ComponentRegistry::Register<BlockItem>("BlockItem");
    ProgressScreens::Register();
    ShopScreens::Register();
    FeatureScreens::Register();
    DailyScreens::Register();
    Lessons::RegisterScreens();
    RegisterMenuScreens();
    // The main menu's buttons to the shop and the free-coins offer, which another area owns.
    MainBoard::Features.freeCoins = [] { Navigator::Open(ScreenId::FreeCoins); };
    MainBoard::Features.shop = [](const std::string& source) { Navigator::Open(ScreenId::Shop, {source}); };
    BallSortScreens::Register();
    StackProperties(ComponentRegistry::Register<ModMenu>("ModMenu"));
    StackProperties(ComponentRegistry::Register<ModTip>("ModTip"));
    ComponentRegistry::Register<CommonTip>("CommonTip");
    ComponentRegistry::Register<WaitingDialog>("WaitingDialog");
    ComponentRegistry::Register<VideoPanel>("VideoPanel");
    VideoPanel::Install();
    ComponentRegistry::Register<MenuBackBtn>("MenuBackBtn")
        .Property<bool>("dontRespondToEscapeKey",
                        [](MenuBackBtn& b, bool v) { b.dontRespondToEscapeKey = v; })
        .Property<float>("tapGuardSeconds", [](MenuBackBtn& b, float v) { b.tapGuardSeconds = v; });
    ComponentRegistry::Register<UIFadeIn>("UIFadeIn").Property<bool>("onlyOnResume", [](UIFadeIn& f, bool v) {
        f.onlyOnResume = v;
    });
    ComponentRegistry::Register<Black>("Black");
    ComponentRegistry::Register<UISpinner>("UISpinner").Property<float>("speed", [](UISpinner& s, float v) {
        s.speed = v;
    });
}
