#pragma once
// Clipping of children to a rect: drawing and pointer hits of everything below the masking object
// are cut to its rect (the axis-aligned bounds of its world corners, in canvas units). Nested masks
// intersect. A ScrollRect's viewport carries one so the content outside it is neither drawn nor hit.
#include "engine/MonoBehaviour.h"

class RectMask2D : public MonoBehaviour {
  protected:
    void Awake() override;
    void OnDestroy() override;
};

// The same clipping; the Graphic on the masking object itself (the viewport's background) is drawn
// only when showMaskGraphic.
class Mask : public RectMask2D {
  public:
    bool showMaskGraphic() const { return showGraphic; }
    void SetShowMaskGraphic(bool value) { showGraphic = value; }

  private:
    bool showGraphic = true;
};
