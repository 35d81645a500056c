#pragma once
// A button that must not be pressed at once: one frame after its object starts, `button` scales to
// nothing over ClientConfig.fail_button_wait seconds and grows back to full size over 1 s, on the
// real-time clock (the failure dialog holds the game's time scale at 0). A button that starts at
// scale 0 in its template stays hidden for the wait and then pops in. StartScale runs it again.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/tween/Tween.h"

class Transform;

class ScaleItem : public MonoBehaviour {
  public:
    static constexpr float GROW_SECONDS = 1;

    Ref<Transform> button;

    void StartScale();

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    Routine WaitAFrame();

    Coroutine waiting;
    TweenRef running;
};
