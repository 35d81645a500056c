#pragma once
// A value between minValue and maxValue shown by a fill rect (stretched from the start to the
// value) and a handle rect (anchored at the value), both children of the slider's area. Pressing
// or dragging inside the fill's parent rect sets the value from the pointer (when interactable).
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UiEvent<float> onValueChanged;

    float value() const { return current; }
    // Clamped (and rounded with wholeNumbers); runs onValueChanged when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    float minValue() const { return minV; }
    float maxValue() const { return maxV; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole; }
    void SetWholeNumbers(bool v);
    Direction direction() const { return dir; }
    void SetDirection(Direction d);

    RectTransform* fillRect() const { return fill.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handle.Get(); }
    void SetHandleRect(RectTransform* r);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;

  protected:
    void OnEnable() override;

  private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateFromPointer(Vector2 canvasPoint);

    float current = 0;
    float minV = 0;
    float maxV = 1;
    bool whole = false;
    Direction dir = Direction::LeftToRight;
    Ref<RectTransform> fill;
    Ref<RectTransform> handle;
};
