#include "screens/ballsort/BallViews.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/ballsort/BallEvents.h"
#include "screens/ballsort/BallGameManager.h"
#include "screens/ballsort/BallSortScreens.h"

#include <algorithm>
#include <string>

namespace {

// A view made from `path` under `parent`: at its origin, unscaled, its rectangle stretched over it.
GameObject* AttachView(const char* path, Transform* parent) {
    auto tpl = Template::Load(path);
    if (!tpl) return nullptr;
    GameObject* go = tpl->Instantiate(parent);
    go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalEulerAngles({0, 0, 0});
    go->transform()->SetLocalScale({1, 1, 1});
    if (RectTransform* rect = RectTransform::Of(go)) {
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
    return go;
}

template <class T> void Subscribe(T* self, const char* name, void (T::*method)(const std::any&)) {
    Ref<T> ref(self);
    EventManager::AddEvent(name, {self, name, [ref, method](const std::any& a) {
                                      if (ref) (ref.Get()->*method)(a);
                                  }});
}

} // namespace

// ---- UIViewBase ----

void UIViewBase::Open() {
    gameObject()->SetActive(true);
}

void UIViewBase::SetGosVisible(const std::vector<GameObject*>& controlled,
                               const std::vector<GameObject*>& shown) {
    for (GameObject* g : controlled)
        if (g) g->SetActive(false);
    for (GameObject* g : shown)
        if (g) g->SetActive(true);
}

// ---- UIGameView ----

void UIGameView::Bind(TemplateBinder& b) {
    b.Bind("Ribbon/TxtLevel", m_TxtLevel).Bind("BtnBack", m_BtnBack);
}

void UIGameView::Init(const std::any&) {
    m_Manager = BallGameManager::Instance;
    if (!m_BtnBack) return;
    if (clickId) m_BtnBack->onClick.RemoveListener(clickId);
    Ref<UIGameView> self(this);
    clickId = m_BtnBack->onClick.AddListener([self] {
        if (self) self->OnClickBackButton();
    });
}

void UIGameView::SetLevel(int level) {
    if (m_TxtLevel) m_TxtLevel->SetText(std::to_string(level));
}

void UIGameView::OnClickBackButton() {
    BallGameManager* manager = BallGameManager::Instance.Get();
    if (!manager) return;
    manager->OnFailHandler.Invoke(manager->Level());
    manager->DestroyGame();
}

void UIGameView::Update() {
    // The back key leaves like the back button, while the game is the screen on top.
    if (Input::GetKeyUp(KeyCode::Escape) && m_Manager && m_Manager == BallGameManager::Instance &&
        BallSortScreens::IsTopScreen(m_Manager->gameObject()))
        OnClickBackButton();
}

// ---- level complete ----

void UIAccomplishView::Bind(TemplateBinder& b) {
    b.Bind("Panel/BtnNextLevel", m_BtnNextLevel).Bind("Panel/BtnBack", m_BtnBack);
}

void UIAccomplishView::Init(const std::any&) {
    Ref<UIAccomplishView> self(this);
    if (m_BtnNextLevel)
        m_BtnNextLevel->onClick.AddListener([self] {
            if (self) self->OnBtnNextLevelClicked();
        });
    if (m_BtnBack)
        m_BtnBack->onClick.AddListener([self] {
            if (self) self->OnBtnBackClicked();
        });
}

void UIAccomplishView::OnBtnNextLevelClicked() {
    if (std::exchange(chosen, true)) return;
    EventManager::SendEvent(BallEventName::OnNextLevel);
}

void UIAccomplishView::OnBtnBackClicked() {
    if (std::exchange(chosen, true)) return;
    EventManager::SendEvent(BallEventName::OnBack);
}

void UIAccomplishView::OnClose(const std::any&) {
    chosen = true;
    Object::Destroy(gameObject());
}

void UIAccomplishPresenter::Init() {
    if (subscribed) return;
    subscribed = true;
    Subscribe(this, BallEventName::OnNextLevel, &UIAccomplishPresenter::OnLoadNextLevel);
    Subscribe(this, BallEventName::OnBack, &UIAccomplishPresenter::OnBack);
}

void UIAccomplishPresenter::OnDisable() {
    if (!subscribed) return;
    subscribed = false;
    EventManager::DeleteEvent(BallEventName::OnNextLevel, this, BallEventName::OnNextLevel);
    EventManager::DeleteEvent(BallEventName::OnBack, this, BallEventName::OnBack);
}

void UIAccomplishPresenter::OnOpenView() {
    if (m_UIAccomplishView) return;
    GameObject* go = AttachView(UIAccomplishView::PATH, transform());
    if (!go) return;
    m_UIAccomplishView = Ref<UIAccomplishView>(go->GetComponent<UIAccomplishView>());
    if (m_UIAccomplishView) m_UIAccomplishView->Init({});
}

void UIAccomplishPresenter::OnLoadNextLevel(const std::any&) {
    if (!m_UIAccomplishView) return; // only the open view's choice leads on
    if (BallGameManager* manager = BallGameManager::Instance.Get()) manager->LoadNextLevel();
    CloseView();
}

void UIAccomplishPresenter::OnBack(const std::any&) {
    if (!m_UIAccomplishView) return;
    CloseView();
    if (BallGameManager* manager = BallGameManager::Instance.Get()) manager->DestroyGame();
}

void UIAccomplishPresenter::CloseView() {
    if (!m_UIAccomplishView) return;
    m_UIAccomplishView->OnClose({});
    m_UIAccomplishView = nullptr;
}

// ---- tutorial hands ----

void UIGuidanceView::Init(const std::any&) {
    m_DoubleDuration = 2 * m_Duration;
    HideView();
}

void UIGuidanceView::ShowView(Transform* start, Transform* end) {
    if (!start || !end) return;
    gameObject()->SetActive(true);
    StopCoroutine(moving);
    m_StartPos = start->position();
    m_EndPos = end->position();
    m_PointDiff = m_EndPos - m_StartPos;
    moving = StartCoroutine(Move(m_StartPos, m_EndPos));
}

Routine UIGuidanceView::Move(Vector3 start, Vector3 end) {
    transform()->SetPosition(start);
    float t = 0;
    while (true) {
        co_await NextFrame{};
        t = std::min(t + Time::deltaTime(), m_DoubleDuration);
        if (t <= m_Duration)
            transform()->SetPosition(start + m_PointDiff * (t / m_Duration));
        else
            transform()->SetPosition(end - m_PointDiff * ((t - m_Duration) / m_Duration));
        if (t >= m_DoubleDuration) t = 0;
    }
}

void UIGuidanceView::HideView() {
    StopCoroutine(moving);
    gameObject()->SetActive(false);
}

void UIGuidanceView::DestroyView() {
    StopCoroutine(moving);
    Object::Destroy(gameObject());
}

void UIGuidanceView::OnDisable() {
    StopCoroutine(moving);
}

void UIGuidancePresenter::Bind(TemplateBinder& b) {
    b.Bind("LeftStart", m_LeftUIBallsGuidanceStartPoint)
        .Bind("LeftEnd", m_LeftUIBallsGuidanceEndPoint)
        .Bind("RightStart", m_RightUIBallsGuidanceStartPoint)
        .Bind("RightEnd", m_RightUIBallsGuidanceEndPoint)
        .Bind("SliderStart", m_UISliderGuidanceStartPoint)
        .Bind("SliderEnd", m_UISliderGuidanceEndPoint);
}

void UIGuidancePresenter::Init() {
    if (subscribed) return;
    subscribed = true;
    Subscribe(this, BallEventName::OnShowBallsGuidance, &UIGuidancePresenter::OnShowBallsGuidance);
    Subscribe(this, BallEventName::OnWaitShowBallsGuidance, &UIGuidancePresenter::OnWaitShowBallsGuidance);
    Subscribe(this, BallEventName::OnCloseBallsGuidance, &UIGuidancePresenter::OnCloseBallsGuidance);
    Subscribe(this, BallEventName::OnCloseSliderGuidance, &UIGuidancePresenter::OnCloseSliderGuidance);
}

void UIGuidancePresenter::OnDisable() {
    StopCoroutine(waiting);
    if (!subscribed) return;
    subscribed = false;
    for (const char* name : {BallEventName::OnShowBallsGuidance, BallEventName::OnWaitShowBallsGuidance,
                             BallEventName::OnCloseBallsGuidance, BallEventName::OnCloseSliderGuidance})
        EventManager::DeleteEvent(name, this, name);
}

UIGuidanceView* UIGuidancePresenter::MakeHand() {
    GameObject* go = AttachView(UIGuidanceView::PATH, transform());
    UIGuidanceView* view = go ? go->GetComponent<UIGuidanceView>() : nullptr;
    if (view) view->Init(transform());
    return view;
}

void UIGuidancePresenter::InitGuidanceView() {
    m_Manager = BallGameManager::Instance;
    if (!m_Manager) return;
    CheckLoadUIBallsGuidance();
    if (m_Manager->Level() == 1 && !m_Manager->IsSliderGuidanceFinish()) ShowSlideGuidance();
    if (m_Manager->IsSliderGuidanceFinish()) OnWaitShowBallsGuidance({});
}

void UIGuidancePresenter::CheckLoadUIBallsGuidance() {
    if (!m_UIBallsGuidance) m_UIBallsGuidance = Ref<UIGuidanceView>(MakeHand());
}

void UIGuidancePresenter::CheckLoadSliderBallsGuidacne() {
    if (!m_UISliderGuidance) m_UISliderGuidance = Ref<UIGuidanceView>(MakeHand());
}

void UIGuidancePresenter::ShowSlideGuidance() {
    CheckLoadSliderBallsGuidacne();
    if (!m_UISliderGuidance) return;
    m_UISliderGuidance->Init(transform());
    m_UISliderGuidance->ShowView(m_UISliderGuidanceStartPoint.Get(), m_UISliderGuidanceEndPoint.Get());
}

void UIGuidancePresenter::OnWaitShowBallsGuidance(const std::any&) {
    StopCoroutine(waiting);
    waiting = StartCoroutine(WaitThenShow());
}

Routine UIGuidancePresenter::WaitThenShow() {
    co_await WaitForSeconds{m_BallsGuidanceWaitTime};
    OnShowBallsGuidance({});
}

void UIGuidancePresenter::OnShowBallsGuidance(const std::any&) {
    BallGameManager* manager = BallGameManager::Instance.Get();
    if (!manager || !m_UIBallsGuidance || manager->IsWon()) return;
    if (manager->ConnectedArea() == AreaType::Right)
        m_UIBallsGuidance->ShowView(m_RightUIBallsGuidanceStartPoint.Get(),
                                    m_RightUIBallsGuidanceEndPoint.Get());
    else if (manager->ConnectedArea() == AreaType::Left)
        m_UIBallsGuidance->ShowView(m_LeftUIBallsGuidanceStartPoint.Get(),
                                    m_LeftUIBallsGuidanceEndPoint.Get());
}

void UIGuidancePresenter::OnCloseBallsGuidance(const std::any&) {
    if (!m_UIBallsGuidance) return;
    StopCoroutine(waiting);
    m_UIBallsGuidance->HideView();
}

void UIGuidancePresenter::OnCloseSliderGuidance(const std::any&) {
    BallGameManager* manager = BallGameManager::Instance.Get();
    if (!manager || manager->IsSliderGuidanceFinish() || !m_UISliderGuidance) return;
    m_UISliderGuidance->DestroyView();
    m_UISliderGuidance = nullptr;
}
