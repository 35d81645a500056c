#include "screens/ballsort/BallSortScreens.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Template.h"
#include "screens/ballsort/BallControllers.h"
#include "screens/ballsort/BallGameManager.h"
#include "screens/ballsort/BallPieces.h"
#include "screens/ballsort/BallViews.h"
#include "screens/common/Navigator.h"
#include "screens/menu/MainBoard.h"

#include <fmt/format.h>

namespace {

std::shared_ptr<UIGroup> GameGroupOf(const GameObject* screen) {
    Navigator* navigator = Navigator::Active();
    if (!navigator || !screen) return nullptr;
    for (const UIPage& page : navigator->Pages())
        for (const std::shared_ptr<UIGroup>& group : page.Groups)
            for (const UIItem& item : group->Items)
                if (item.Instance.Get() == screen) return group;
    return nullptr;
}

template <class C> ComponentRegistration<C> Controller(const char* name) {
    return ComponentRegistry::Register<C>(name)
        .template Property<std::string>("m_EventName",
                                        [](C& c, std::string v) { c.m_EventName = std::move(v); })
        .template Enum<AreaType>(
            "m_AreaType", [](C& c, AreaType v) { c.m_AreaType = v; },
            {{"Left", AreaType::Left}, {"Middle", AreaType::Middle}, {"Right", AreaType::Right}});
}

} // namespace

void BallSortScreens::Register() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<BallGameManager>("BallGameManager")
        .Property<float>("m_UnitDistance", [](BallGameManager& m, float v) { m.m_UnitDistance = v; })
        .Property<bool>("m_IsConfuseBalls", [](BallGameManager& m, bool v) { m.m_IsConfuseBalls = v; });
    ComponentRegistry::Register<Ball>("Ball");
    ComponentRegistry::Register<GestureInput>("GestureInput")
        .Property<std::string>("m_EventName",
                               [](GestureInput& g, std::string v) { g.m_EventName = std::move(v); });
    Controller<StandardBallsController>("StandardBallsController");
    Controller<ReversedBallsController>("ReversedBallsController");
    ComponentRegistry::Register<SliderController>("SliderController")
        .Property<std::string>("m_EventName",
                               [](SliderController& s, std::string v) { s.m_EventName = std::move(v); })
        .Property<float>("m_AdsorbDistance", [](SliderController& s, float v) { s.m_AdsorbDistance = v; });
    ComponentRegistry::Register<UIGameView>("UIGameView");
    ComponentRegistry::Register<UIAccomplishView>("UIAccomplishView");
    ComponentRegistry::Register<UIAccomplishPresenter>("UIAccomplishPresenter");
    ComponentRegistry::Register<UIGuidanceView>("UIGuidanceView")
        .Property<float>("m_Duration", [](UIGuidanceView& v, float d) { v.m_Duration = d; });
    ComponentRegistry::Register<UIGuidancePresenter>("UIGuidancePresenter")
        .Property<float>("m_BallsGuidanceWaitTime",
                         [](UIGuidancePresenter& p, float v) { p.m_BallsGuidanceWaitTime = v; });
    MainBoard::Features.ballSort = [] { OpenFromMainMenu(); };
}

void BallSortScreens::OpenFromMainMenu() {
    Debug::Log("[BallGame] Load ball game");
    BallGameManager* manager = BallGameManager::ShowGame();
    if (!manager) return;
    manager->OnLoadBallsCompleteHandler.AddListener([] { Debug::Log("[BallGame] Load Balls Complete"); });
    manager->OnWinHandler.AddListener([](int level) {
        Debug::Log(fmt::format("[BallGame] Win, current level is {}", level));
        MainBoard::OnWin(level);
    });
    manager->OnFailHandler.AddListener([](int level) { MainBoard::OnFail(level); });
}

GameObject* BallSortScreens::OpenScreen(const char* path) {
    Navigator* navigator = Navigator::Active();
    if (!navigator) {
        Debug::LogError(fmt::format("[BallGame] no screen stack to open {} on", path));
        return nullptr;
    }
    std::shared_ptr<UIGroup> group = navigator->CoverWith({path});
    if (!group || group->Items.empty()) return nullptr;
    return group->Items.front().Instance.Get();
}

void BallSortScreens::CloseScreen(GameObject* screen) {
    std::shared_ptr<UIGroup> group = GameGroupOf(screen);
    if (!group) {
        if (screen) Object::Destroy(screen);
        return;
    }
    // Back to the group below the game's, or the game's own Back when it is the topmost.
    Navigator* navigator = Navigator::Active();
    navigator->GoBackTo(group);
    navigator->GoBack();
}

bool BallSortScreens::IsTopScreen(const GameObject* screen) {
    return Navigator::Active() && screen && Navigator::Active()->IsInTopGroup(screen);
}
