#pragma once
// The back button of a dialog: a tap (on the Button of the same object) closes the topmost group
// of ModMenu, unless the waiting dialog is open. The back key (released) does the same on platforms
// that have one, unless dontRespondToEscapeKey is set.
//
// One press of the back key closes one dialog: only a button on the topmost group of ModMenu
// answers it, and only the first answer of a frame counts, so a dialog opened over another one does
// not close both, and screens that also watch the key can ask BackKeyUsedThisFrame.
#include "engine/MonoBehaviour.h"

#include <cstdint>

class MenuBackBtn : public MonoBehaviour {
  public:
    bool dontRespondToEscapeKey = false;

    void OnBackClick();
    // A back button answered the back key in the current frame.
    static bool BackKeyUsedThisFrame();

  protected:
    void Awake() override;
    void Update() override;

  private:
    // The button that answered the back key and the frame it did (a Ref, so an answer of an earlier
    // engine run never counts).
    static inline Ref<MenuBackBtn> answeredBy;
    static inline int64_t answeredFrame = -1;
};
