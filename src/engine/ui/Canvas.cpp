#include "engine/ui/Canvas.h"

#include "engine/Debug.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>

static_assert(Canvas::REFERENCE_WIDTH == 1080 && Canvas::REFERENCE_HEIGHT == 1920);

RectTransform* Canvas::rectTransform() const {
    return RectTransform::Of(gameObject());
}

void Canvas::SetSortingOrder(int value) {
    if (value == order) return;
    order = value;
    UiDetail::MarkCanvasOrderDirty();
}

void Canvas::SetOverrideSorting(bool value) {
    if (value == overrideFlag) return;
    overrideFlag = value;
    UiDetail::MarkCanvasOrderDirty();
}

void Canvas::SetSortingLayer(int value) {
    if (value == layer) return;
    layer = value;
    UiDetail::MarkCanvasOrderDirty();
}

void Canvas::Awake() {
    Input::EnsureInstalled();
    if (RectTransform* r = rectTransform())
        UiLinks::CanvasOf(r) = this;
    else
        Debug::LogError(
            "Canvas on '" + gameObject()->name +
            "' needs a RectTransform (create it with RectTransform::CreateObject); it draws nothing");
}

void Canvas::OnEnable() {
    auto& list = UiDetail::Canvases();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    UiDetail::MarkCanvasOrderDirty();
    // Rects built under a new root canvas are laid out against the screen from the start.
    if (isRootCanvas()) UiDetail::DriveRootCanvas(this);
}

void Canvas::OnDisable() {
    std::erase(UiDetail::Canvases(), this);
    UiDetail::MarkCanvasOrderDirty();
}

void Canvas::OnDestroy() {
    std::erase(UiDetail::Canvases(), this);
    UiDetail::MarkCanvasOrderDirty();
    if (RectTransform* r = rectTransform(); r && UiLinks::CanvasOf(r) == this) UiLinks::CanvasOf(r) = nullptr;
}

namespace {
Canvas* EnabledCanvasAbove(const GameObject* g) {
    for (GameObject* p = g->parent(); p; p = p->parent())
        if (RectTransform* r = RectTransform::Of(p))
            if (Canvas* c = UiLinks::CanvasOf(r); c && c->enabled()) return c;
    return nullptr;
}
} // namespace

bool Canvas::isRootCanvas() const {
    return EnabledCanvasAbove(gameObject()) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* up = EnabledCanvasAbove(c->gameObject()))
        c = up;
    return const_cast<Canvas*>(c);
}

// Climbs until a canvas has overrideSorting or has no enabled canvas above it.
Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideFlag) {
        Canvas* up = EnabledCanvasAbove(c->gameObject());
        if (!up) break;
        c = up;
    }
    return const_cast<Canvas*>(c);
}

int Canvas::renderOrder() const {
    return sortingCanvas()->order;
}

void CanvasGroup::SetAlpha(float value) {
    alphaValue = std::clamp(value, 0.f, 1.f);
}

void CanvasGroup::Awake() {
    if (RectTransform* r = RectTransform::Of(gameObject())) UiLinks::GroupOf(r) = this;
}

void CanvasGroup::OnDestroy() {
    if (RectTransform* r = RectTransform::Of(gameObject()); r && UiLinks::GroupOf(r) == this)
        UiLinks::GroupOf(r) = nullptr;
}

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject* object) {
    Effect e;
    for (const GameObject* g = object; g; g = g->parent()) {
        RectTransform* r = RectTransform::Of(g);
        CanvasGroup* group = r ? UiLinks::GroupOf(r) : nullptr;
        if (!group || !group->enabled()) continue;
        e.alpha *= group->alphaValue;
        e.interactable = e.interactable && group->interactableFlag;
        e.blocksRaycasts = e.blocksRaycasts && group->blocksFlag;
        if (group->ignoreParents) break;
    }
    return e;
}
