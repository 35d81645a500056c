#include "screens/ballsort/BallGameManager.h"

#include "ballsort/BallProgress.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "screens/ballsort/BallControllers.h"
#include "screens/ballsort/BallPieces.h"
#include "screens/ballsort/BallSortScreens.h"
#include "screens/ballsort/BallViews.h"
#include "ui/AudioManager.h"

#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace {
// The target picture is the board at this scale.
constexpr float PICTURE_SCALE = 0.3f;
constexpr float BALL_SIZE = 100;
constexpr const char* ATLAS = "Qz_BallGame/Atlas";
constexpr int PICTURE_ID = 1000;
} // namespace

Vector2 BallBoardLayout::Position(AreaType ring, int index, float scale) {
    const float d = SPACING;
    const float r = ARC_RADIUS;
    const float top = 2 * d;
    const float pi = std::numbers::pi_v<float>;
    // The first arc position leaves the shared column at a wider angle than the rest, so the two
    // rings' first arc positions stand clear of each other above and below the column.
    auto angle = [&](int j) { return j == 0 ? 0 : FIRST_ARC_ANGLE + (j - 1) * (pi - FIRST_ARC_ANGLE) / 4; };
    Vector2 p;
    int k = ((index - 1) % BallRing::RING_SIZE + BallRing::RING_SIZE) % BallRing::RING_SIZE + 1;
    if (k <= 5) {
        p = {0, (k - 3) * d}; // the shared column, upwards
    } else if (k <= 9) {
        float a = angle(k - 5); // over the top, right to left
        p = {-r + r * std::cos(a), top + r * std::sin(a)};
    } else if (k <= 14) {
        p = {-2 * r, top - (k - 10) * d}; // down the outer column
    } else {
        float a = angle(19 - k); // under, left to right
        p = {-r + r * std::cos(a), -top - r * std::sin(a)};
    }
    if (ring == AreaType::Right) p.x = -p.x;
    return p * scale;
}

// ---- opening and closing ----

BallGameManager* BallGameManager::ShowGame() {
    if (Instance) Instance->DestroyGame();
    GameObject* screen = BallSortScreens::OpenScreen(PATH);
    if (!screen) return nullptr;
    BallGameManager* manager = screen->GetComponent<BallGameManager>();
    if (!manager) {
        Debug::LogError(fmt::format("[BallGame] {} has no BallGameManager", PATH));
        BallSortScreens::CloseScreen(screen);
        return nullptr;
    }
    Instance = Ref<BallGameManager>(manager);
    manager->Init();
    return manager;
}

void BallGameManager::DestroyGame() {
    StopCoroutine(ringLoading);
    StopCoroutine(pictureLoading);
    StopCoroutine(confusing);
    if (Instance.Get() == this) Instance = nullptr;
    BallSortScreens::CloseScreen(gameObject());
}

void BallGameManager::Bind(TemplateBinder& b) {
    b.Bind("Board/Rings", rings)
        .Bind("Board/BallsTransferStation", transferStation)
        .Bind("Target/Picture", picture)
        .Bind("Top", gameView)
        .Bind("Accomplish", accomplish)
        .Bind("Guidance", guidance);
}

void BallGameManager::Awake() {
    BindComponents();
    BuildPositions();
}

void BallGameManager::BindComponents() {
    for (BallsController* c : gameObject()->GetComponentsInChildren<BallsController>(true)) {
        bool reversed = c->Reversed();
        Ref<BallsController> ref(c);
        if (c->m_AreaType == AreaType::Left)
            (reversed ? m_LeftReversedBallsController : m_LeftBallsController) = ref;
        if (c->m_AreaType == AreaType::Right)
            (reversed ? m_RightReversedBallsController : m_RightBallsController) = ref;
    }
    m_SliderController = Ref<SliderController>(gameObject()->GetComponentInChildren<SliderController>(true));
}

void BallGameManager::BuildPositions() {
    auto make = [&](GameObject* parent, AreaType ring, AreaType area, int index, FunctionType func,
                    float scale) {
        std::string name = fmt::format("{}{}",
                                       area == AreaType::Middle ? "M"
                                       : ring == AreaType::Left ? "L"
                                                                : "R",
                                       index);
        GameObject* go = RectTransform::CreateObject(name, parent);
        RectTransform* rect = RectTransform::Of(go);
        rect->SetSizeDelta({BALL_SIZE * scale, BALL_SIZE * scale});
        rect->SetAnchoredPosition(BallBoardLayout::Position(ring, index, scale));
        if (func == FunctionType::Operation) {
            Image* socket = go->AddComponent<Image>();
            socket->SetSprite(Resources::LoadSprite(ATLAS, "Socket"));
            socket->SetRaycastTarget(false);
        }
        BallPos* pos = go->AddComponent<BallPos>();
        pos->m_type = area;
        pos->m_FuncType = func;
        pos->m_Index = index;
        return Ref<BallPos>(pos);
    };
    auto build = [&](GameObject* parent, FunctionType func, float scale, std::vector<Ref<BallPos>>& left,
                     std::vector<Ref<BallPos>>& right) {
        left.assign(BallRing::RING_SIZE, {});
        right.assign(BallRing::RING_SIZE, {});
        if (!parent) return;
        for (int k = 1; k <= BallRing::RING_SIZE; ++k) {
            AreaType area = BallRing::AreaOf(AreaType::Left, k);
            left[k - 1] = make(parent, AreaType::Left, area, k, func, scale);
            right[k - 1] = area == AreaType::Middle
                               ? left[k - 1]
                               : make(parent, AreaType::Right, AreaType::Right, k, func, scale);
        }
    };
    build(rings.Get(), FunctionType::Operation, 1, m_LeftBallPosArray, m_RightBallPosArray);
    build(picture.Get(), FunctionType::Disply, PICTURE_SCALE, m_LeftDisplayBallPosArray,
          m_RightDisplayBallPosArray);
}

void BallGameManager::Init() {
    InitGameData();
    board.SetConnectArea(AreaType::Left);
    BallModel::Ins().Init();
    m_BallPool = std::make_unique<BallPool>(rings ? rings->transform() : transform());
    if (accomplish) accomplish->Init();
    if (guidance) guidance->Init();
    if (gameView) gameView->Init({});
    for (auto* c : {m_LeftBallsController.Get(), m_LeftReversedBallsController.Get(),
                    m_RightReversedBallsController.Get(), m_RightBallsController.Get()})
        if (c) c->Init(this, m_UnitDistance);
    if (m_SliderController) m_SliderController->Init(this, m_UnitDistance);
    LoadLevel(m_Level);
}

void BallGameManager::InitGameData() {
    m_Level = BallProgress::StoredLevel();
    m_IsSliderGuidanceFinish = BallProgress::SliderGuided();
}

void BallGameManager::OnDisable() {
    OnLoadBallsCompleteHandler.RemoveAllListeners();
    OnWinHandler.RemoveAllListeners();
    OnFailHandler.RemoveAllListeners();
}

void BallGameManager::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

// ---- levels ----

int BallGameManager::GetLevelIdByLevel() const {
    return BallModel::LevelIdFor(m_Level, static_cast<int>(BallModel::Ins().LevelEntityLib().size()));
}

const BallLevelEntity* BallGameManager::CurrentLevel() const {
    return loadedId ? BallModel::Ins().GetLevelEntityById(loadedId) : nullptr;
}

void BallGameManager::LoadLevel(int level) {
    if (gameView) gameView->SetLevel(level);
    m_Level = level;
    won = false;
    if (guidance) guidance->InitGuidanceView();
    RecycleBalls();
    LoadBalls();
}

void BallGameManager::LoadNextLevel() {
    AddLevel();
    LoadLevel(m_Level);
}

void BallGameManager::AddLevel() {
    if (m_Level < INT_MAX) ++m_Level;
}

void BallGameManager::RecycleBalls() {
    StopCoroutine(confusing);
    scrambling = false;
    for (auto* list :
         {&m_LeftDisplayBallPosArray, &m_RightDisplayBallPosArray, &m_LeftBallPosArray, &m_RightBallPosArray})
        for (Ref<BallPos>& pos : *list)
            if (pos && pos->GetBall()) {
                if (m_BallPool) m_BallPool->Return(pos->GetBall());
                pos->SetBall(nullptr);
            }
    // Balls lifted onto the transfer station by a drag cut short go back too.
    for (Ref<Ball>& ball : ringBalls)
        if (ball && ball->gameObject()->activeSelf() && m_BallPool) m_BallPool->Return(ball.Get());
    ringBalls.clear();
    pictureBalls.clear();
    loadedId = 0;
}

void BallGameManager::LoadBalls() {
    StopCoroutine(ringLoading);
    StopCoroutine(pictureLoading);
    int id = GetLevelIdByLevel();
    const BallLevelEntity* entity = BallModel::Ins().GetLevelEntityById(id);
    std::string refused = BallModel::Ins().RefusedReason(id);
    if (!entity || !refused.empty()) {
        // A level the library lacks or refused cannot be played: the game closes rather than show a
        // board that can never be solved.
        Debug::LogError(fmt::format("[BallGame] level {} (id {}) cannot be played: {}; closing the game",
                                    m_Level, id, entity ? refused : "no such level"));
        DestroyGame();
        return;
    }
    loadedId = id;
    board.Load(*entity);
    loadingRing = loadingPicture = true;
    ringLoading = StartCoroutine(LoadRingBalls(id));
    pictureLoading = StartCoroutine(LoadPictureBalls(id));
}

Routine BallGameManager::LoadRingBalls(int id) {
    const BallLevelEntity* entity = BallModel::Ins().GetLevelEntityById(id);
    ringBalls.assign(board.Balls().size(), {});
    // The model numbers the balls Left entries, Middle entries, Right entries: one group a frame.
    size_t next = 0;
    for (AreaType area : {AreaType::Left, AreaType::Middle, AreaType::Right}) {
        if (area != AreaType::Left) co_await NextFrame{};
        AreaType ring = area == AreaType::Right ? AreaType::Right : AreaType::Left;
        auto& positions = ring == AreaType::Left ? m_LeftBallPosArray : m_RightBallPosArray;
        for (const auto& [index, type] : entity->Arrange(area)) {
            const BallBoard::Ball& model = board.Balls()[next];
            Ball* ball = m_BallPool->Get(model.type);
            if (ball) {
                ball->Init(model.id, model.type, m_UnitDistance);
                ball->SetPosition(positions[index - 1].Get());
                ball->transform()->SetLocalScale({1, 1, 1});
                ringBalls[next] = Ref<Ball>(ball);
            }
            ++next;
        }
    }
    loadingRing = false;
    OnBallsLoaded();
}

Routine BallGameManager::LoadPictureBalls(int id) {
    const BallLevelEntity* entity = BallModel::Ins().GetLevelEntityById(id);
    int count = 0;
    bool first = true;
    for (AreaType area : {AreaType::Left, AreaType::Middle, AreaType::Right}) {
        if (area != AreaType::Left) co_await NextFrame{}; // a frame without a ball between the passes
        AreaType ring = area == AreaType::Right ? AreaType::Right : AreaType::Left;
        auto& positions = ring == AreaType::Left ? m_LeftDisplayBallPosArray : m_RightDisplayBallPosArray;
        for (const auto& [index, type] : entity->Arrange(area)) {
            if (!first) co_await NextFrame{};
            first = false;
            Ball* ball = m_BallPool->Get(type);
            if (!ball) continue;
            ball->Init(PICTURE_ID + ++count, type, m_UnitDistance);
            ball->SetPosition(positions[index - 1].Get());
            ball->transform()->SetLocalScale({PICTURE_SCALE, PICTURE_SCALE, 1});
            pictureBalls.push_back(Ref<Ball>(ball));
        }
    }
    loadingPicture = false;
}

void BallGameManager::OnBallsLoaded() {
    OnLoadBallsCompleteHandler.Invoke();
    const BallLevelEntity* entity = CurrentLevel();
    if (m_IsConfuseBalls && entity) Confuse(entity->ConfusionNum);
    if (m_SliderController)
        m_SliderController->InitSliderPos();
    else
        SetConnectArea(AreaType::Left);
}

// ---- rings ----

std::vector<Ball*> BallGameManager::BallsOf(AreaType ring) const {
    std::vector<Ball*> out(BallRing::RING_SIZE, nullptr);
    for (int i = 0; i < BallRing::RING_SIZE; ++i)
        if (const BallBoard::Ball* b = board.At(ring, i); b && b->id - 1 < static_cast<int>(ringBalls.size()))
            out[i] = ringBalls[b->id - 1].Get();
    return out;
}

void BallGameManager::PlaceRing(AreaType ring) {
    auto& positions = ring == AreaType::Left ? m_LeftBallPosArray : m_RightBallPosArray;
    std::vector<Ball*> balls = BallsOf(ring);
    for (int i = 0; i < BallRing::RING_SIZE; ++i)
        if (balls[i] && positions[i]) balls[i]->SetPosition(positions[i].Get());
}

void BallGameManager::SetConnectArea(AreaType area) {
    board.SetConnectArea(area);
    if (area == AreaType::Middle) return;
    auto& positions = area == AreaType::Left ? m_LeftBallPosArray : m_RightBallPosArray;
    for (Ball* ball : BallsOf(area))
        if (ball) ball->SetBallPosArray(positions);
}

void BallGameManager::Confuse(int num) {
    StopCoroutine(confusing);
    scrambling = true;
    confusing = StartCoroutine(RunConfuse(num));
}

Routine BallGameManager::RunConfuse(int num) {
    int step = 0;
    auto segment = [] { return Random::Range(1, BallRing::RING_SIZE); };
    while (step < num) {
        step = board.ConfuseBatch(step, num, segment);
        PlaceRing(AreaType::Left);
        PlaceRing(AreaType::Right);
        if (step % 10 == 0 && step > 0) co_await NextFrame{};
    }
    SetConnectArea(board.ConnectedArea());
    scrambling = false;
}

bool BallGameManager::IsBusy() const {
    return loadingRing || scrambling || won || !CurrentLevel();
}

bool BallGameManager::Claim(const DragReceiver* owner) {
    if (dragOwner && dragOwner != owner) return false;
    if (IsBusy()) {
        Debug::Log("[BallGame] the board is busy (loading, scrambling or won); the drag is ignored");
        return false;
    }
    dragOwner = owner;
    return true;
}

void BallGameManager::Release(const DragReceiver* owner) {
    if (dragOwner == owner) dragOwner = nullptr;
}

bool BallGameManager::BeginRingDrag(const DragReceiver* owner, AreaType ring) {
    if (!Claim(owner)) return false;
    SetConnectArea(ring == board.ConnectedArea() ? ring : board.ConnectedArea());
    Transform* station = BallsTransferStation();
    for (Ball* ball : BallsOf(ring))
        if (ball && station) ball->SetParent(station);
    return true;
}

void BallGameManager::ShowRingDrag(AreaType ring, float dy, bool reversed) {
    if (dy == 0) return;
    RingMath::DragArgs a = RingMath::ForDrag(dy, m_UnitDistance, reversed);
    for (Ball* ball : BallsOf(ring))
        if (ball) ball->MoveTo(a.segment, a.posPercentage, a.direction);
}

void BallGameManager::EndRingDrag(AreaType ring, float dy, bool reversed) {
    RingMath::DragArgs a = RingMath::ForDrag(dy, m_UnitDistance, reversed);
    int steps = RingMath::SnapSteps(a.segment, a.posPercentage, a.direction);
    if (board.ConnectedArea() == ring) board.Turn(steps);
    PlaceRing(ring);
    SetConnectArea(board.ConnectedArea());
    if (steps % BallRing::RING_SIZE != 0) AudioManager::PlaySfx("Audio/Ball_Snap");
}

Transform* BallGameManager::BallsTransferStation() const {
    return transferStation ? transferStation->transform() : nullptr;
}

bool BallGameManager::CheckWin() {
    const BallLevelEntity* entity = CurrentLevel();
    if (!entity || won || loadingRing || scrambling || dragOwner) return false;
    if (!board.IsSolved(*entity)) return false;
    won = true;
    OnWinHandler.Invoke(m_Level);
    BallProgress::StoreWin(m_Level);
    if (guidance) guidance->OnCloseBallsGuidance({});
    AudioManager::PlaySfx("Audio/Game_Win");
    if (accomplish) accomplish->OnOpenView();
    return true;
}

void BallGameManager::SetSliderGuidanceFinished() {
    m_IsSliderGuidanceFinish = true;
    BallProgress::SetSliderGuided();
}

UIAccomplishPresenter* BallGameManager::AccomplishPresenter() const {
    return accomplish.Get();
}
UIGuidancePresenter* BallGameManager::GuidancePresenter() const {
    return guidance.Get();
}
UIGameView* BallGameManager::GameView() const {
    return gameView.Get();
}
SliderController* BallGameManager::Slider() const {
    return m_SliderController.Get();
}
