#pragma once
// Turns its object steadily on the real-time clock while it is active: the busy marks of the
// loading indicator and the waiting dialog.
#include "engine/MonoBehaviour.h"

class UISpinner : public MonoBehaviour {
  public:
    // Degrees per second, clockwise.
    float speed = 300;

  protected:
    void Update() override;
};
