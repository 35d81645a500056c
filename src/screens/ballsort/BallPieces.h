#pragma once
// The board's pieces: a position of a ring or of the target picture (BallPos), a ball (Ball) and
// the pool of idle balls by type (BallPool). Which ball stands where is the model's (BallBoard);
// these objects show it.
#include "ballsort/BallTypes.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

#include <map>
#include <vector>

class Ball;
class Transform;

class BallPos : public MonoBehaviour {
  public:
    AreaType m_type = AreaType::Middle;
    FunctionType m_FuncType = FunctionType::Operation;
    int m_Index = 0; // 1-based number in its ring
    Ref<Ball> m_ball;

    AreaType Type() const { return m_type; }
    FunctionType FuncType() const { return m_FuncType; }
    int Index() const { return m_Index; }
    Ball* GetBall() const { return m_ball.Get(); }
    void SetBall(Ball* ball);
};

class Ball : public MonoBehaviour {
  public:
    static constexpr const char* PATH_PREFIX = "Qz_BallGame/Ball_";

    void Init(int id, int ballType, float unitDistance);
    void SetBallPosArray(std::vector<Ref<BallPos>> list) { m_BallPosArray = std::move(list); }
    // Stands on `pos`: both record each other and the ball is attached to it at its centre. The
    // position it left is not emptied.
    void SetPosition(BallPos* pos);
    void SetParent(Transform* container);
    void SetActive(bool active);
    // Shows the ball between two slots of its ring (RingMath::Between from its own slot), blended by
    // `posPercentage`; its recorded position does not change.
    void MoveTo(int segment, float posPercentage, float direction);

    int ID() const { return m_Id; }
    int BallType() const { return m_BallType; }
    BallPos* GetBallPos() const { return m_BallPos.Get(); }

  private:
    int m_Id = -1;
    int m_BallType = -1;
    Ref<BallPos> m_BallPos;
    float m_UnitDistance = 0;
    std::vector<Ref<BallPos>> m_BallPosArray;
};

class BallPool {
  public:
    explicit BallPool(Transform* parent) : parent(parent) {}
    // An idle ball of `type`, made visible, or a new one from its template; null (logged) when the
    // template is missing or has no Ball.
    Ball* Get(int type);
    // Hides the ball and keeps it for the next Get of its type (it stays attached where it was).
    void Return(Ball* ball);
    Ball* InstantiateBall(int type);

  private:
    Transform* parent;
    std::map<int, std::vector<Ref<Ball>>> m_BallPoolDict;
};
