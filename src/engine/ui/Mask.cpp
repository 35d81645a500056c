/*
 * Links the mask to its object's RectTransform on Awake; on destroy, clears the link only if it
 * still points here.
 */
#include "engine/ui/Mask.h"

#include "engine/ui/UiInternal.h"

void RectMask2D::Awake() {
    if (RectTransform* r = RectTransform::Of(gameObject())) UiLinks::MaskOf(r) = this;
}

void RectMask2D::OnDestroy() {
    if (RectTransform* r = RectTransform::Of(gameObject()); r && UiLinks::MaskOf(r) == this)
        UiLinks::MaskOf(r) = nullptr;
}
