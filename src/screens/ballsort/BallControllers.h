#pragma once
// Turning touches into ring turns and switch moves. A touch area (GestureInput) sends its drags by
// its event name; a controller with the same name receives them (DragReceiver), moves the balls
// with the finger and snaps them when the finger lets go.
//
// Ring controllers: a standard one turns its ring forward when the finger goes down (the outer
// column, where the track runs downwards), a reversed one when it goes up (the inner half, where
// it runs upwards). The switch's controller moves the switch sideways, or turns the ring of the
// screen half where a vertical drag started, reversed (the shared column runs upwards).
//
// Positions are canvas units (design pixels, y up); `m_UnitDistance` is design pixels per ring
// position.
#include "ballsort/BallTypes.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

#include <any>
#include <functional>
#include <map>
#include <string>

class BallGameManager;
class RectTransform;

class GestureInput : public MonoBehaviour,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
  public:
    std::string m_EventName;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

  protected:
    void OnDisable() override;

  private:
    void Send(DragStatus status, const PointerEventData& e);
    // The pointer whose drag this area carries; a second finger on the same area is ignored.
    int activePointer = 0;
    bool active = false;
    Vector2 lastPosition;
};

class DragReceiver : public MonoBehaviour {
  public:
    std::string m_EventName;

    void OnDragEvent(const std::any& payload);
    virtual void OnBeginDrag(Vector2 pos) = 0;
    virtual void OnDrag(Vector2 pos) = 0;
    virtual void OnEndDrag(Vector2 pos) = 0;
    void CloseUIBallsGuidance();
    void CloseUISliderGuidance();
    void ShowBallsGuidance();
    void WaitShowBallsGuidance();

  protected:
    // Logs why a ring drag of `area` is refused: the switch never moved, or the ring not connected.
    static void LogRefusal(const BallGameManager* manager, AreaType area);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    std::map<DragStatus, std::function<void(Vector2)>> m_DragDict;
    bool subscribed = false;
};

class BallsController : public DragReceiver {
  public:
    AreaType m_AreaType = AreaType::Middle;

    void Init(BallGameManager* manager, float unitDistance);
    void OnBeginDrag(Vector2 pos) override;
    void OnDrag(Vector2 pos) override;
    void OnEndDrag(Vector2 pos) override;
    // Logs why a drag of this ring is refused.
    void TipInfo();
    virtual bool Reversed() const = 0;

  protected:
    void OnDisable() override;
    // The switch was moved once and this ring is the connected one.
    bool Guard() const;

    Ref<BallGameManager> m_Manager;
    Vector2 m_InitPos, m_LastInputPos, m_InputPos;
    float m_UnitDistance = 10;
    bool dragging = false;
};

class StandardBallsController : public BallsController {
  public:
    bool Reversed() const override { return false; }
};

class ReversedBallsController : public BallsController {
  public:
    bool Reversed() const override { return true; }
};

enum class DragType : int32_t { None = 0, Ball = 1, Slider = 2 };

class SliderController : public DragReceiver {
  public:
    float m_SlideRange[2] = {-90, 90};
    float m_AdsorbDistance = 90;

    void Init(BallGameManager* manager, float unitDistance);
    // The switch at its leftmost x, the left ring connected.
    void InitSliderPos();
    void OnBeginDrag(Vector2 pos) override;
    void OnDrag(Vector2 pos) override;
    void OnEndDrag(Vector2 pos) override;
    void TipInfo(AreaType half);
    DragType CurrentDragType() const { return m_DragType; }
    float SwitchX() const;

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    void StartBallDrag();
    void MoveSwitch();
    void ReleaseSwitch();
    void Reset();

    Ref<BallGameManager> m_Manager;
    Ref<RectTransform> m_SliderTrans;
    AreaType m_ConnectedArea = AreaType::Middle;
    AreaType m_AreaType = AreaType::Middle;
    DragType m_DragType = DragType::None;
    Vector2 m_InitPos, m_LastInputPos, m_InputPos, m_Offset;
    float m_UnitDistance = 10;
    bool began = false;    // this drag's begin was taken (the board was free)
    bool ballDrag = false; // the ring's balls were lifted for a ball drag
};
