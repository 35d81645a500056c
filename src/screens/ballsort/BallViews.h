#pragma once
// The mini-game's views: the in-game bar (level number, back button), the level-complete view
// with its presenter, and the tutorial hands with theirs. Presenters live on the game screen and
// listen on the mini-game's bus (BallEvents.h); views are made from their templates when needed.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/template/TemplateBinder.h"

#include <any>
#include <vector>

class BallGameManager;
class Button;
class GameObject;
class Text;
class Transform;

class UIViewBase : public MonoBehaviour {
  public:
    virtual void Init(const std::any& params) {}
    virtual void Open();
    virtual void OnClose(const std::any& arg) {}
    // Hides every object of `controlled` and shows every object of `shown`.
    static void SetGosVisible(const std::vector<GameObject*>& controlled,
                              const std::vector<GameObject*>& shown);
};

class UIGameView : public UIViewBase, public Bindable {
  public:
    Ref<Text> m_TxtLevel;
    Ref<Button> m_BtnBack;

    void Init(const std::any& params) override;
    void SetLevel(int level);
    void OnClickBackButton();

  protected:
    void Bind(TemplateBinder& b) override;
    void Update() override;

  private:
    Ref<BallGameManager> m_Manager;
    int clickId = 0;
};

class UIAccomplishView : public UIViewBase, public Bindable {
  public:
    static constexpr const char* PATH = "Qz_BallGame/UIAccomplishView";
    Ref<Button> m_BtnNextLevel, m_BtnBack;

    void Init(const std::any& params) override;
    void OnBtnNextLevelClicked();
    void OnBtnBackClicked();
    void OnClose(const std::any& arg) override;

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    // The first choice counts; a second tap before the view is gone does nothing.
    bool chosen = false;
};

class UIAccomplishPresenter : public MonoBehaviour {
  public:
    void Init();
    void OnOpenView();
    void OnLoadNextLevel(const std::any& arg);
    void OnBack(const std::any& arg);
    void CloseView();
    UIAccomplishView* View() const { return m_UIAccomplishView.Get(); }

  protected:
    void OnDisable() override;

  private:
    Ref<UIAccomplishView> m_UIAccomplishView;
    bool subscribed = false;
};

class UIGuidanceView : public UIViewBase {
  public:
    static constexpr const char* PATH = "Qz_BallGame/UIGuidanceView";
    float m_Duration = 1;

    void Init(const std::any& params) override;
    // Glides the hand from `start` to `end` in one duration and back in the next, until hidden.
    void ShowView(Transform* start, Transform* end);
    void HideView();
    void DestroyView();
    bool Moving() const { return moving.IsRunning(); }

  protected:
    void OnDisable() override;

  private:
    Routine Move(Vector3 start, Vector3 end);
    Vector3 m_StartPos, m_EndPos, m_PointDiff;
    float m_DoubleDuration = 2;
    Coroutine moving;
};

class UIGuidancePresenter : public MonoBehaviour, public Bindable {
  public:
    float m_BallsGuidanceWaitTime = 5;
    Ref<Transform> m_LeftUIBallsGuidanceStartPoint, m_LeftUIBallsGuidanceEndPoint,
        m_RightUIBallsGuidanceStartPoint, m_RightUIBallsGuidanceEndPoint, m_UISliderGuidanceStartPoint,
        m_UISliderGuidanceEndPoint;

    void Init();
    void InitGuidanceView();
    void CheckLoadUIBallsGuidance();
    void CheckLoadSliderBallsGuidacne();
    void ShowSlideGuidance();
    void OnShowBallsGuidance(const std::any& arg);
    void OnWaitShowBallsGuidance(const std::any& arg);
    void OnCloseBallsGuidance(const std::any& arg);
    void OnCloseSliderGuidance(const std::any& arg);

    UIGuidanceView* BallsHand() const { return m_UIBallsGuidance.Get(); }
    UIGuidanceView* SliderHand() const { return m_UISliderGuidance.Get(); }
    bool Waiting() const { return waiting.IsRunning(); }

  protected:
    void Bind(TemplateBinder& b) override;
    void OnDisable() override;

  private:
    UIGuidanceView* MakeHand();
    Routine WaitThenShow();
    Ref<UIGuidanceView> m_UIBallsGuidance, m_UISliderGuidance;
    Ref<BallGameManager> m_Manager;
    Coroutine waiting;
    bool subscribed = false;
};
