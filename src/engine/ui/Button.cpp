/*
 * Sends pointer clicks and direct calls through one interactable check before onClick runs.
 */
#include "engine/ui/Button.h"

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}
