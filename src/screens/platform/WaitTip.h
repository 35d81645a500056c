#pragma once
// The account screen's waiting overlay: shown at once but fully transparent, it fades in over
// 0.1 s only after 1 s of real time, so a request that ends within a second shows nothing. Its
// opacity is 0 whenever it is inactive.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class CanvasGroup;

class WaitTip : public MonoBehaviour {
  public:
    static constexpr float DELAY = 1.0f; // real seconds before the fade
    static constexpr float FADE = 0.1f;  // real seconds of the fade

    static inline Ref<WaitTip> Ins;
    static void Show();
    static void Hide();

    float Alpha() const;

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    Ref<CanvasGroup> group;
    // Real seconds since Show; negative while hidden.
    double shownFor = -1;
};
