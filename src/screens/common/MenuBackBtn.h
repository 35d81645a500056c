#pragma once
// The back button of a dialog: a tap (on the Button of the same object) closes the topmost group
// of the screen stack, unless the waiting dialog is open. The back key (released) does the same on platforms
// that have one, unless dontRespondToEscapeKey is set.
//
// One press of the back key closes one dialog: only a button on the topmost group of the stack
// answers it, and only the first answer of a frame counts, so a dialog opened over another one does
// not close both, and screens that also watch the key can ask BackKeyUsedThisFrame. While the
// substitute video (VideoPanel) is up, the key is its own and no dialog answers it.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

#include <cstdint>

class MenuBackBtn : public MonoBehaviour {
  public:
    bool dontRespondToEscapeKey = false;
    // A tap within this many real seconds of the object becoming active is ignored: a backdrop that
    // closes its dialog on a tap would otherwise take the second tap of a double tap on the button
    // that opened the dialog, which lands on the backdrop a frame later, and close it at once.
    float tapGuardSeconds = 0;

    void OnBackClick();
    // A back button (or a screen through ClaimBackKey) answered the back key in the current frame.
    static bool BackKeyUsedThisFrame();
    // For screens that answer the back key with an action of their own: true when the key was
    // released in this frame on a platform that has one, nothing answered it yet, no waiting dialog
    // is open and `screen` lies in the topmost group of the stack; the answer is then taken.
    static bool ClaimBackKey(GameObject* screen);

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    double shownAt = 0; // unscaled time of the last OnEnable
    // What answered the back key and the frame it did (a Ref, so an answer of an earlier engine run
    // never counts).
    static inline Ref<GameObject> answeredBy;
    static inline int64_t answeredFrame = -1;
};
