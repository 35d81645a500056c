#include "screens/ballsort/BallPieces.h"

#include "ballsort/BallBoard.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/template/Template.h"

#include <fmt/format.h>

void BallPos::SetBall(Ball* ball) {
    m_ball = Ref<Ball>(ball);
}

void Ball::Init(int id, int ballType, float unitDistance) {
    m_Id = id;
    m_BallType = ballType;
    m_UnitDistance = unitDistance;
}

void Ball::SetPosition(BallPos* pos) {
    m_BallPos = Ref<BallPos>(pos);
    if (!pos) return;
    pos->SetBall(this);
    transform()->SetParent(pos->transform(), false);
    transform()->SetLocalPosition({0, 0, 0});
}

void Ball::SetParent(Transform* container) {
    transform()->SetParent(container, true);
}

void Ball::SetActive(bool active) {
    gameObject()->SetActive(active);
}

void Ball::MoveTo(int segment, float posPercentage, float direction) {
    BallPos* own = m_BallPos.Get();
    if (!own || m_BallPosArray.size() != static_cast<size_t>(BallRing::RING_SIZE)) return;
    RingMath::Slots s = RingMath::Between(own->Index() - 1, segment, direction);
    BallPos* from = m_BallPosArray[s.from].Get();
    BallPos* to = m_BallPosArray[s.to].Get();
    if (!from || !to) return;
    Vector3 a = from->transform()->position(), b = to->transform()->position();
    transform()->SetPosition(a + (b - a) * posPercentage);
}

Ball* BallPool::Get(int type) {
    auto& idle = m_BallPoolDict[type];
    while (!idle.empty()) {
        Ref<Ball> ball = idle.front();
        idle.erase(idle.begin());
        if (!ball) continue;
        ball->SetActive(true);
        return ball.Get();
    }
    return InstantiateBall(type);
}

void BallPool::Return(Ball* ball) {
    if (!ball) return;
    m_BallPoolDict[ball->BallType()].push_back(Ref<Ball>(ball));
    ball->SetActive(false);
}

Ball* BallPool::InstantiateBall(int type) {
    std::string path = fmt::format("{}{}", Ball::PATH_PREFIX, type);
    auto tpl = Template::Load(path);
    if (!tpl) return nullptr;
    GameObject* go = tpl->Instantiate(parent);
    Ball* ball = go->GetComponent<Ball>();
    if (!ball) {
        Debug::LogError(fmt::format("[BallGame] {} has no Ball", path));
        Object::Destroy(go);
    }
    return ball;
}
