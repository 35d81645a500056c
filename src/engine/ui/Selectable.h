#pragma once
// The base of widgets the player presses: an interactable flag, the pointer state, and the colour
// transition of a target graphic (normal, highlighted while hovered, pressed, disabled).
// A Selectable is interactable when its own flag is on and every CanvasGroup above allows it.
// With greyWhenDisabled the whole subtree is drawn in greyscale while its own interactable flag is
// off (the buttons' "grey look"); a CanvasGroup that blocks interaction only tints, so a screen that
// locks its input for a moment does not turn grey.
#include "engine/MonoBehaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;
    // Seconds of unscaled time for a tint change; 0 is instant.
    float fadeDuration = 0.1f;
};

class Selectable : public MonoBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
  public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return interactableFlag; }
    void SetInteractable(bool value);
    // Own flag, every CanvasGroup above, active and enabled.
    bool IsInteractable() const;

    // Default: the Graphic on the same object (looked up at Awake when unset).
    Graphic* targetGraphic() const { return target.Get(); }
    void SetTargetGraphic(Graphic* graphic) { target = graphic; }
    Transition transition() const { return transitionKind; }
    void SetTransition(Transition t) { transitionKind = t; }
    const ColorBlock& colors() const { return colorBlock; }
    void SetColors(const ColorBlock& c) { colorBlock = c; }
    bool greyWhenDisabled() const { return greyFlag; }
    void SetGreyWhenDisabled(bool v) { greyFlag = v; }

    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside; }
    bool isPointerDown() const { return pointerDown; }

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Puts the tint at the current state's colour without fading.
    void ApplyStateInstant();

  private:
    Color StateColor(SelectionState s) const;

    bool interactableFlag = true;
    bool greyFlag = false;
    Ref<Graphic> target;
    Transition transitionKind = Transition::ColorTint;
    ColorBlock colorBlock;
    bool pointerInside = false;
    bool pointerDown = false;
    // Tint fade.
    Color fadeFrom = Color::white();
    Color fadeTo = Color::white();
    float fadeElapsed = 0;
    bool fading = false;
    SelectionState lastState = SelectionState::Normal;
    bool stateKnown = false;

  protected:
    friend class Button;
    void SetGreyDefault(bool v) { greyFlag = v; }
};
