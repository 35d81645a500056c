/*
 * Works out which of four looks applies from the interactable flag, the CanvasGroups above and the
 * pointer flags, then tints the target graphic to match. The pointer handlers just record flags;
 * Update compares the derived state with lastState and starts or advances a fade. SetInteractable
 * and OnEnable go through ApplyStateInstant instead, which sets the colour at once and cancels a
 * running fade.
 */
#include "engine/ui/Selectable.h"

#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>

void Selectable::SetInteractable(bool value) {
    if (interactableFlag == value) return;
    interactableFlag = value;
    // Screens grey and ungrey buttons as state changes; the look follows in the same frame.
    ApplyStateInstant();
}

bool Selectable::IsInteractable() const {
    return interactableFlag && isActiveAndEnabled() && CanvasGroup::EffectOn(gameObject()).interactable;
}

// The order of the tests is the priority: disabled beats pressed, pressed beats highlighted. A
// press dragged off the widget shows Normal and turns Pressed again when the pointer comes back
// still held.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown && pointerInside) return SelectionState::Pressed;
    if (pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::StateColor(SelectionState s) const {
    Color c = colorBlock.normalColor;
    switch (s) {
    case SelectionState::Normal:
        c = colorBlock.normalColor;
        break;
    case SelectionState::Highlighted:
        c = colorBlock.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = colorBlock.pressedColor;
        break;
    case SelectionState::Disabled:
        c = colorBlock.disabledColor;
        break;
    }
    float m = colorBlock.colorMultiplier;
    // Capped at the top only: a channel of 0.784 with multiplier 2 gives 1.568 and becomes 1.
    // Alpha is scaled as well.
    return {std::min(1.f, c.r * m), std::min(1.f, c.g * m), std::min(1.f, c.b * m), std::min(1.f, c.a * m)};
}

void Selectable::ApplyStateInstant() {
    lastState = currentSelectionState();
    stateKnown = true;
    fading = false;
    Graphic* g = target.Get();
    if (!g || transitionKind != Transition::ColorTint) return;
    g->SetTintColor(StateColor(lastState));
}

void Selectable::Awake() {
    if (!target) target = GetComponent<Graphic>();
    if (RectTransform* r = RectTransform::Of(gameObject())) UiLinks::SelectableOf(r) = this;
}

void Selectable::OnEnable() {
    ApplyStateInstant();
}

void Selectable::OnDisable() {
    // No hover or press survives a disable, so the widget comes back in its resting look.
    pointerInside = pointerDown = false;
    fading = false;
    stateKnown = false;
    if (Graphic* g = target.Get(); g && transitionKind == Transition::ColorTint)
        g->SetTintColor(Color::white());
}

void Selectable::OnDestroy() {
    // Another Selectable on the same object may have taken the link since; its entry must stay.
    if (RectTransform* r = RectTransform::Of(gameObject()); r && UiLinks::SelectableOf(r) == this)
        UiLinks::SelectableOf(r) = nullptr;
}

void Selectable::Update() {
    // The state can change without an event (a CanvasGroup switched off), so it is checked here.
    SelectionState s = currentSelectionState();
    Graphic* g = target.Get();
    if (!stateKnown || s != lastState) {
        lastState = s;
        stateKnown = true;
        if (g && transitionKind == Transition::ColorTint) {
            // Starting from the tint on show lets a state change in mid-fade carry on without a
            // jump.
            fadeFrom = g->tintColor();
            fadeTo = StateColor(s);
            fadeElapsed = 0;
            fading = colorBlock.fadeDuration > 0;
            if (!fading) g->SetTintColor(fadeTo);
        }
    }
    if (fading && g) {
        fadeElapsed += Time::unscaledDeltaTime();
        float t = std::min(1.f, fadeElapsed / colorBlock.fadeDuration);
        g->SetTintColor(Color::LerpUnclamped(fadeFrom, fadeTo, t));
        if (t >= 1) fading = false;
    }
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside = false;
}
void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pointerDown = true;
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown = false;
}
