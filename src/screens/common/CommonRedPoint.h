#pragma once
// The red dot of a button, bound to a NotifyMark: the dot (`goRedPoint`, the child "Dot") shows
// exactly while the mark is on. The listener is attached while the dot's object is active;
// becoming inactive detaches it and forgets the mark, so the screen binds it again when it shows.
// A dot bound to no mark is hidden.
//
// The mark must outlive the binding: marks belong to modules, which outlive every screen.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "progress/NotifyMark.h"

class GameObject;

class CommonRedPoint : public MonoBehaviour, public Bindable {
  public:
    Ref<GameObject> goRedPoint;
    NotifyMark* mark = nullptr;
    // The listener is attached to `mark`.
    bool hasAdd = false;

    // Binds the dot to `notifyMark` (null hides it) and shows its state at once.
    void SetData(NotifyMark* notifyMark);

  protected:
    void Bind(TemplateBinder& b) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Attach();
    void Detach();
    void Show(bool on);

    NotifyMark::Listener listener;
};
