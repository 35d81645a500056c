#pragma once
// The phone's back key leaves the game through the host (NativeModule::Quit) when it is released
// with nothing else taking it. Only where the host owns leaving (the phone build); the desktop build
// leaves it off, as its Escape key is the screens' back key and the exit dialog asks first.
#include "engine/MonoBehaviour.h"

class NativeBackPress : public MonoBehaviour {
  public:
    // Whether this platform's back key quits through the host.
    static inline bool QuitsOnBackKey = false;

  protected:
    void Update() override;
};
