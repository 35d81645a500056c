#pragma once
// A pressable button: onClick runs when a press and its release land on the button and it is
// interactable. It greys its subtree while not interactable (greyWhenDisabled, on by default).
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

class Button : public Selectable, public IPointerClickHandler {
  public:
    Button() { SetGreyDefault(true); }

    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Runs onClick as a click would (when active and interactable); for automation and keyboards.
    void Press();
};
