#pragma once
// The ball-sort game screen ("Qz_BallGame/UIBallGame"): it builds the two rings and the target
// picture from the board's layout, loads a level from the level library, stands its balls on the
// rings over three frames (the picture one ball a frame), scrambles it ten turns a frame, turns the
// connected ring when a drag ends, checks for the win and stores the next level number. The rules
// are BallBoard's (src/ballsort); this screen shows them.
//
// Busy states: while the balls are loading or the scramble runs, and from a win until the next
// level loads, every drag is refused (logged), so no drag can start on balls that are about to move.
// One drag at a time: the controller whose drag began first holds the board until its drag ends.
#include "ballsort/BallBoard.h"
#include "ballsort/BallModel.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/template/TemplateBinder.h"
#include "engine/ui/UiEvent.h"

#include <functional>
#include <memory>
#include <vector>

class Ball;
class BallPool;
class BallPos;
class BallsController;
class DragReceiver;
class GameObject;
class SliderController;
class Transform;
class UIAccomplishPresenter;
class UIGameView;
class UIGuidancePresenter;

// The board's geometry, in design pixels about the centre of the rings' container: each ring is a
// stadium of two columns of MIDDLE_COUNT positions joined by arcs of four, the shared
// column on x = 0, the left ring to its left, the right ring its mirror image.
namespace BallBoardLayout {
inline constexpr float SPACING = 112; // between neighbouring positions of a column
inline constexpr float ARC_RADIUS = 200;
inline constexpr float FIRST_ARC_ANGLE = 0.84f; // radians, about 48 degrees
Vector2 Position(AreaType ring, int index, float scale = 1);
} // namespace BallBoardLayout

class BallGameManager : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "Qz_BallGame/UIBallGame";
    static inline Ref<BallGameManager> Instance;

    // Opens the game (closing an open one first); null when the screen has no manager.
    static BallGameManager* ShowGame();

    float m_UnitDistance = BallBoardLayout::SPACING;
    bool m_IsConfuseBalls = true;

    // Callbacks to the host; cleared when the manager is disabled.
    UiEvent<> OnLoadBallsCompleteHandler;
    UiEvent<int> OnWinHandler; // the level number
    UiEvent<int> OnFailHandler;

    void Init();
    void InitGameData();
    void LoadLevel(int level);
    void LoadNextLevel();
    void AddLevel();
    int GetLevelIdByLevel() const;
    void LoadBalls();
    void RecycleBalls();
    void SetConnectArea(AreaType area);
    void Confuse(int num);
    bool CheckWin();
    void SetSliderGuidanceFinished();
    void DestroyGame();

    bool IsConfuseBalls() const { return m_IsConfuseBalls; }
    int Level() const { return m_Level; }
    Transform* BallsTransferStation() const;
    const std::vector<Ref<BallPos>>& LeftBallPosArray() const { return m_LeftBallPosArray; }
    const std::vector<Ref<BallPos>>& RightBallPosArray() const { return m_RightBallPosArray; }
    // Entry i: the ball on position i + 1 of the ring.
    std::vector<Ball*> LeftBalls() const { return BallsOf(AreaType::Left); }
    std::vector<Ball*> RightBalls() const { return BallsOf(AreaType::Right); }
    std::vector<Ball*> BallsOf(AreaType ring) const;
    AreaType ConnectedArea() const { return board.ConnectedArea(); }
    bool IsSliderGuidanceFinish() const { return m_IsSliderGuidanceFinish; }
    const BallBoard& Board() const { return board; }
    const BallLevelEntity* CurrentLevel() const;
    // Loading, scrambling or won: drags are refused.
    bool IsBusy() const;
    bool IsWon() const { return won; }

    // The drag operations the controllers share. Begin takes the board for `owner` (refused while
    // busy or while another owner holds it) and lifts the ring's balls onto the transfer station;
    // Show draws them `dy` pixels along; End snaps them to the nearer whole turn, turns the ring
    // in the model and stands them on their new positions. Release gives the board back.
    bool BeginRingDrag(const DragReceiver* owner, AreaType ring);
    void ShowRingDrag(AreaType ring, float dy, bool reversed);
    void EndRingDrag(AreaType ring, float dy, bool reversed);
    bool Claim(const DragReceiver* owner);
    void Release(const DragReceiver* owner);
    bool HeldBy(const DragReceiver* owner) const { return dragOwner == owner; }

    UIAccomplishPresenter* AccomplishPresenter() const;
    UIGuidancePresenter* GuidancePresenter() const;
    UIGameView* GameView() const;
    SliderController* Slider() const;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void BindComponents();
    void BuildPositions();
    void PlaceRing(AreaType ring);
    void OnBallsLoaded();
    Routine LoadRingBalls(int entity);
    Routine LoadPictureBalls(int entity);
    Routine RunConfuse(int num);

    Ref<GameObject> rings, transferStation, picture;
    Ref<UIAccomplishPresenter> accomplish;
    Ref<UIGuidancePresenter> guidance;
    Ref<UIGameView> gameView;
    Ref<BallsController> m_LeftBallsController, m_LeftReversedBallsController, m_RightReversedBallsController,
        m_RightBallsController;
    Ref<SliderController> m_SliderController;

    std::vector<Ref<BallPos>> m_LeftBallPosArray, m_RightBallPosArray;
    std::vector<Ref<BallPos>> m_LeftDisplayBallPosArray, m_RightDisplayBallPosArray;
    std::vector<Ref<Ball>> ringBalls;    // by model ball id - 1
    std::vector<Ref<Ball>> pictureBalls; // ids 1001 ...
    Coroutine ringLoading, pictureLoading, confusing;
    bool loadingRing = false, loadingPicture = false, scrambling = false, won = false;

    BallBoard board;
    int m_Level = 1;
    int loadedId = 0;
    std::unique_ptr<BallPool> m_BallPool;
    bool m_IsSliderGuidanceFinish = false;
    const DragReceiver* dragOwner = nullptr;
};
