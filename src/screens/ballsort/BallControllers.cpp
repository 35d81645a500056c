#include "screens/ballsort/BallControllers.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/ballsort/BallEvents.h"
#include "screens/ballsort/BallGameManager.h"
#include "ui/AudioManager.h"

#include <cmath>

// ---- GestureInput ----

void GestureInput::OnInitializePotentialDrag(PointerEventData& e) {
    // The press is taken here so the drag's first moves reach this area, not a scroll behind it.
    e.Use();
}

void GestureInput::OnBeginDrag(PointerEventData& e) {
    if (active) return; // a second finger on an area already being dragged
    active = true;
    activePointer = e.pointerId;
    Send(DragStatus::OnBeginDrag, e);
}

void GestureInput::OnDrag(PointerEventData& e) {
    if (!active || e.pointerId != activePointer) return;
    Send(DragStatus::OnDrag, e);
}

void GestureInput::OnEndDrag(PointerEventData& e) {
    if (!active || e.pointerId != activePointer) return;
    active = false;
    Send(DragStatus::OnEndDrag, e);
}

void GestureInput::OnDisable() {
    // A drag cut off by the area going away still ends, where the finger was last seen.
    if (!active) return;
    active = false;
    EventManager::SendEvent(m_EventName, DragPayload{DragStatus::OnEndDrag, lastPosition, activePointer});
}

void GestureInput::Send(DragStatus status, const PointerEventData& e) {
    lastPosition = e.position;
    EventManager::SendEvent(m_EventName, DragPayload{status, e.position, e.pointerId});
}

// ---- DragReceiver ----

void DragReceiver::Awake() {
    m_DragDict[DragStatus::OnBeginDrag] = [this](Vector2 p) { OnBeginDrag(p); };
    m_DragDict[DragStatus::OnDrag] = [this](Vector2 p) { OnDrag(p); };
    m_DragDict[DragStatus::OnEndDrag] = [this](Vector2 p) { OnEndDrag(p); };
}

void DragReceiver::OnEnable() {
    if (subscribed || m_EventName.empty()) return;
    subscribed = true;
    Ref<DragReceiver> self(this);
    EventManager::AddEvent(m_EventName, {this, "OnDragEvent", [self](const std::any& payload) {
                                             if (self) self->OnDragEvent(payload);
                                         }});
}

void DragReceiver::OnDisable() {
    if (!subscribed) return;
    subscribed = false;
    EventManager::DeleteEvent(m_EventName, this, "OnDragEvent");
}

void DragReceiver::OnDragEvent(const std::any& payload) {
    const DragPayload* drag = std::any_cast<DragPayload>(&payload);
    if (!drag) return;
    auto it = m_DragDict.find(drag->status);
    if (it != m_DragDict.end() && it->second) it->second(drag->position);
}

void DragReceiver::CloseUIBallsGuidance() {
    EventManager::SendEvent(BallEventName::OnCloseBallsGuidance);
}
void DragReceiver::CloseUISliderGuidance() {
    EventManager::SendEvent(BallEventName::OnCloseSliderGuidance);
}
void DragReceiver::ShowBallsGuidance() {
    EventManager::SendEvent(BallEventName::OnShowBallsGuidance);
}
void DragReceiver::WaitShowBallsGuidance() {
    EventManager::SendEvent(BallEventName::OnWaitShowBallsGuidance);
}

// ---- ring controllers ----

void BallsController::Init(BallGameManager* manager, float unitDistance) {
    m_Manager = Ref<BallGameManager>(manager);
    m_UnitDistance = unitDistance;
}

bool BallsController::Guard() const {
    return m_Manager && m_Manager->IsSliderGuidanceFinish() && m_Manager->ConnectedArea() == m_AreaType;
}

void DragReceiver::LogRefusal(const BallGameManager* manager, AreaType area) {
    if (!manager) return;
    if (!manager->IsSliderGuidanceFinish())
        Debug::Log("[BallGame] Slider guidance is not finished!");
    else if (area == AreaType::Right)
        Debug::Log("[BallGame] Right area is not connected");
    else
        Debug::Log("[BallGame] Left area is not connected");
}

void BallsController::TipInfo() {
    LogRefusal(m_Manager.Get(), m_AreaType);
}

void BallsController::OnBeginDrag(Vector2 pos) {
    if (!Guard()) {
        TipInfo();
        return;
    }
    if (!m_Manager->BeginRingDrag(this, m_AreaType)) return;
    dragging = true;
    m_InitPos = m_InputPos = m_LastInputPos = pos;
    CloseUIBallsGuidance();
}

void BallsController::OnDrag(Vector2 pos) {
    if (!dragging || !Guard()) return;
    m_LastInputPos = m_InputPos;
    m_InputPos = pos;
    float dy = m_InputPos.y - m_InitPos.y;
    if (dy != 0) m_Manager->ShowRingDrag(m_AreaType, dy, Reversed());
}

void BallsController::OnEndDrag(Vector2) {
    if (!dragging) return;
    dragging = false;
    if (!m_Manager) return;
    // The end event's own position is not used: the balls land where they were last shown.
    if (Guard()) m_Manager->EndRingDrag(m_AreaType, m_InputPos.y - m_InitPos.y, Reversed());
    m_Manager->Release(this);
    WaitShowBallsGuidance();
    m_Manager->CheckWin();
}

void BallsController::OnDisable() {
    // A drag cut off here lands its balls where they were last shown.
    if (dragging) OnEndDrag(m_InputPos);
    DragReceiver::OnDisable();
}

// ---- the switch ----

void SliderController::Awake() {
    DragReceiver::Awake();
    m_SliderTrans = Ref<RectTransform>(RectTransform::Of(gameObject()));
}

void SliderController::Init(BallGameManager* manager, float unitDistance) {
    m_Manager = Ref<BallGameManager>(manager);
    m_UnitDistance = unitDistance;
}

float SliderController::SwitchX() const {
    return m_SliderTrans ? m_SliderTrans->localPosition().x : 0;
}

void SliderController::InitSliderPos() {
    if (m_SliderTrans) {
        Vector3 p = m_SliderTrans->localPosition();
        m_SliderTrans->SetLocalPosition({m_SlideRange[0], p.y, p.z});
    }
    if (m_Manager) m_Manager->SetConnectArea(AreaType::Left);
}

void SliderController::TipInfo(AreaType half) {
    LogRefusal(m_Manager.Get(), half);
}

void SliderController::OnBeginDrag(Vector2 pos) {
    if (!m_Manager || !m_Manager->Claim(this)) return;
    began = true;
    m_InitPos = m_InputPos = m_LastInputPos = pos;
    Vector3 local = m_SliderTrans ? m_SliderTrans->localPosition() : Vector3{};
    m_Offset = {pos.x - local.x, pos.y - local.y};
    m_ConnectedArea = m_Manager->ConnectedArea();
}

void SliderController::OnDrag(Vector2 pos) {
    if (!began || !m_Manager) return;
    m_LastInputPos = m_InputPos;
    m_InputPos = pos;
    if (m_DragType == DragType::None) {
        float dx = std::fabs(m_InputPos.x - m_InitPos.x), dy = std::fabs(m_InputPos.y - m_InitPos.y);
        if (dx * dx + dy * dy >= 1e-10f) {
            if (dx >= dy) {
                m_DragType = DragType::Slider;
                CloseUISliderGuidance();
            } else {
                m_DragType = DragType::Ball;
                StartBallDrag();
            }
        }
    }
    if (m_DragType == DragType::Ball) {
        if (ballDrag && m_Manager->IsSliderGuidanceFinish() && m_ConnectedArea == m_AreaType)
            m_Manager->ShowRingDrag(m_AreaType, m_InputPos.y - m_InitPos.y, true);
    } else if (m_DragType == DragType::Slider) {
        MoveSwitch();
    }
}

void SliderController::StartBallDrag() {
    m_AreaType = m_InitPos.x < static_cast<float>(static_cast<int>(Canvas::REFERENCE_WIDTH) / 2)
                     ? AreaType::Left
                     : AreaType::Right;
    if (!m_Manager->IsSliderGuidanceFinish() || m_AreaType != m_ConnectedArea) {
        TipInfo(m_AreaType);
        return;
    }
    if (m_Manager->BeginRingDrag(this, m_AreaType)) {
        ballDrag = true;
        CloseUIBallsGuidance();
    }
}

void SliderController::MoveSwitch() {
    if (!m_SliderTrans) return;
    Vector3 p = m_SliderTrans->localPosition();
    if (p.x >= m_SlideRange[0] && p.x <= m_SlideRange[1]) p.x = m_InputPos.x - m_Offset.x;
    p.x = std::clamp(p.x, m_SlideRange[0], m_SlideRange[1]);
    m_SliderTrans->SetLocalPosition(p);
}

void SliderController::ReleaseSwitch() {
    if (!m_SliderTrans || !m_Manager) return;
    Vector3 p = m_SliderTrans->localPosition();
    if (std::fabs(p.x - m_SlideRange[0]) <= m_AdsorbDistance) {
        p.x = m_SlideRange[0];
        m_SliderTrans->SetLocalPosition(p);
        m_Manager->SetConnectArea(AreaType::Left);
    } else if (std::fabs(p.x - m_SlideRange[1]) <= m_AdsorbDistance) {
        p.x = m_SlideRange[1];
        m_SliderTrans->SetLocalPosition(p);
        m_Manager->SetConnectArea(AreaType::Right);
    }
    AudioManager::PlaySfx("Audio/Ball_Switch");
    if (m_Manager->IsSliderGuidanceFinish()) {
        CloseUIBallsGuidance();
        WaitShowBallsGuidance();
    } else {
        m_Manager->SetSliderGuidanceFinished();
        ShowBallsGuidance();
    }
}

void SliderController::OnEndDrag(Vector2) {
    if (!began) return;
    began = false;
    if (!m_Manager) {
        Reset();
        return;
    }
    if (m_DragType == DragType::Ball) {
        if (ballDrag && m_Manager->IsSliderGuidanceFinish() && m_ConnectedArea == m_AreaType)
            m_Manager->EndRingDrag(m_AreaType, m_InputPos.y - m_InitPos.y, true);
        WaitShowBallsGuidance();
    } else if (m_DragType == DragType::Slider) {
        ReleaseSwitch();
    }
    m_Manager->Release(this);
    Reset();
    m_Manager->CheckWin();
}

void SliderController::Reset() {
    m_DragType = DragType::None;
    m_AreaType = AreaType::Middle;
    ballDrag = false;
    m_LastInputPos = m_InputPos;
    m_InputPos = {0, 0};
    m_Offset = {0, 0};
}

void SliderController::OnDisable() {
    if (began) OnEndDrag(m_InputPos);
    DragReceiver::OnDisable();
}
