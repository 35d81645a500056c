#include "app/BallSortState.h"

#include "ballsort/BallModel.h"
#include "ballsort/BallProgress.h"
#include "engine/GameObject.h"
#include "screens/ballsort/BallControllers.h"
#include "screens/ballsort/BallGameManager.h"
#include "screens/ballsort/BallPieces.h"
#include "screens/ballsort/BallViews.h"

#include <fmt/format.h>

namespace {

const char* AreaName(AreaType area) {
    switch (area) {
    case AreaType::Left:
        return "Left";
    case AreaType::Right:
        return "Right";
    case AreaType::Middle:
        break;
    }
    return "Middle";
}

// Position k of the ring at entry k - 1; 0 where a position holds nothing.
JArrayPtr Ring(const std::array<uint8_t, BallRing::RING_SIZE>& types) {
    JArrayPtr list = JArray::New();
    for (uint8_t t : types)
        list->Add(static_cast<int>(t));
    return list;
}

JArrayPtr Solved(const BallLevelEntity* level, AreaType ring) {
    JArrayPtr list = JArray::New();
    for (int k = 1; k <= BallRing::RING_SIZE; ++k)
        list->Add(level ? level->SolvedType(ring, k).value_or(0) : 0);
    return list;
}

// "none" (not made), "hidden" or "shown".
const char* HandState(const UIGuidanceView* hand) {
    if (!hand) return "none";
    return hand->gameObject()->activeInHierarchy() ? "shown" : "hidden";
}

} // namespace

void AddBallSortState(JObjectPtr& a) {
    a->Add("stored", BallProgress::StoredLevel());
    a->Add("sliderGuided", BallProgress::SliderGuided());
    const BallGameManager* game = BallGameManager::Instance.Get();
    a->Add("open", game != nullptr);
    if (!game) return;
    const BallLevelEntity* level = game->CurrentLevel();
    a->Add("level", game->Level());
    a->Add("id", level ? JToken::Create(level->Id) : JToken::Create(nullptr));
    a->Add("connected", AreaName(game->ConnectedArea()));
    a->Add("busy", game->IsBusy());
    a->Add("won", game->IsWon());
    a->Add("solved", level && game->Board().IsSolved(*level));
    const BallRings types = game->Board().Types();
    a->Add("left", Ring(types.left));
    a->Add("right", Ring(types.right));
    JObjectPtr target = JObject::New();
    target->Add("left", Solved(level, AreaType::Left));
    target->Add("right", Solved(level, AreaType::Right));
    a->Add("target", target);
    if (const SliderController* slider = game->Slider())
        a->Add("switchX", static_cast<double>(slider->SwitchX()));
    const UIAccomplishPresenter* accomplish = game->AccomplishPresenter();
    a->Add("complete", accomplish && accomplish->View() != nullptr);
    const UIGuidancePresenter* guidance = game->GuidancePresenter();
    a->Add("ballsHand", HandState(guidance ? guidance->BallsHand() : nullptr));
    a->Add("sliderHand", HandState(guidance ? guidance->SliderHand() : nullptr));
}

std::string BallSortFault() {
    const BallGameManager* game = BallGameManager::Instance.Get();
    if (!game || !game->CurrentLevel()) return {};
    if (std::string fault = game->Board().Fault(); !fault.empty()) return fault;
    if (!game->HeldBy(nullptr)) return {};
    for (AreaType ring : {AreaType::Left, AreaType::Right}) {
        const std::vector<Ball*> balls = game->BallsOf(ring);
        const auto& positions = ring == AreaType::Left ? game->LeftBallPosArray() : game->RightBallPosArray();
        for (size_t i = 0; i < balls.size() && i < positions.size(); ++i)
            if (balls[i] && balls[i]->GetBallPos() != positions[i].Get())
                return fmt::format("ball {} of the {} ring is shown off position {}", balls[i]->ID(),
                                   AreaName(ring), i + 1);
    }
    return {};
}
