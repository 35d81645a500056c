/*
 * Keeps one number inside a range and mirrors it in the anchors of the fill and handle rects.
 * Value and range changes pass through Set, which clamps, updates the anchors and then notifies;
 * pointer input becomes a normalised position first and ends in the same place. Direction affects
 * the drawing and the pointer mapping, not the stored value.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>
#include <cmath>

namespace {
bool IsReversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
int AxisOf(Slider::Direction d) {
    return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft ? 0 : 1;
}
} // namespace

float Slider::Clamp(float v) const {
    // NaN would pass through std::clamp unchanged, so non-finite input falls back to minV.
    if (!std::isfinite(v)) v = minV;
    // The limits may be given in reverse, while std::clamp needs lo <= hi.
    float lo = std::min(minV, maxV), hi = std::max(minV, maxV);
    v = std::clamp(v, lo, hi);
    if (whole) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == current) {
        // The value can stay the same while the range moves around it, so the anchors are still
        // refreshed.
        UpdateVisuals();
        return;
    }
    current = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(current);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxV == minV) return 0;
    return std::clamp((current - minV) / (maxV - minV), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minV + (maxV - minV) * std::clamp(v, 0.f, 1.f));
}

void Slider::SetMinValue(float v) {
    minV = v;
    Set(current, true);
}
void Slider::SetMaxValue(float v) {
    maxV = v;
    Set(current, true);
}
void Slider::SetWholeNumbers(bool v) {
    whole = v;
    Set(current, true);
}
void Slider::SetDirection(Direction d) {
    dir = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
    fill = r;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
    handle = r;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = AxisOf(dir);
    bool rev = IsReversed(dir);
    if (RectTransform* f = fill.Get()) {
        // At 0.3 a LeftToRight fill spans 0 to 0.3 and a RightToLeft one 0.7 to 1; the other axis
        // stays fully stretched.
        Vector2 mn{0, 0}, mx{1, 1};
        if (axis == 0) {
            (rev ? mn.x : mx.x) = rev ? 1 - n : n;
        } else {
            (rev ? mn.y : mx.y) = rev ? 1 - n : n;
        }
        f->SetAnchors(mn, mx);
    }
    if (RectTransform* h = handle.Get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        float at = rev ? 1 - n : n;
        if (axis == 0)
            mn.x = mx.x = at;
        else
            mn.y = mx.y = at;
        h->SetAnchors(mn, mx);
    }
}

void Slider::UpdateFromPointer(Vector2 canvasPoint) {
    RectTransform* area = nullptr;
    if (RectTransform* f = fill.Get()) area = dynamic_cast<RectTransform*>(f->parent());
    if (!area)
        if (RectTransform* h = handle.Get()) area = dynamic_cast<RectTransform*>(h->parent());
    if (!area) return;
    Vector2 local;
    if (!UiDetail::Invert(UiDetail::WorldAffine(area), canvasPoint, local)) return;
    Rect r = area->rect();
    int axis = AxisOf(dir);
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // The rect's own origin is taken off first: local x -20 in a rect from -50, 100 wide, gives
    // 0.3.
    float n = axis == 0 ? (local.x - r.x) / size : (local.y - r.y) / size;
    n = std::clamp(n, 0.f, 1.f);
    SetNormalizedValue(IsReversed(dir) ? 1 - n : n);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Fits the initial value to the range without telling listeners.
    Set(current, false);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    // Without the threshold the value can follow a drag from its first movement.
    e.useDragThreshold = false;
}
