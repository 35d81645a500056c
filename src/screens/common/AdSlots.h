#pragma once
// The main menu's ad slots: the host draws a box ad (icon slot) or a float ad (card slot) into the
// screen area of the object these sit on while it is active. The menu decides whether a slot is
// active (the internal_push_* settings).
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

class BoxAdsItem : public MonoBehaviour {
  protected:
    // One second after the slot becomes active (the menu's entrance has settled), the box is shown.
    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine ShowLater();
    Coroutine pending;
    bool waiting = false;
};

class FloatAdsItem : public MonoBehaviour {
  protected:
    void OnEnable() override;
    void OnDisable() override;
};

namespace AdSlots {
void Register();
}
