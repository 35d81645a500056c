#include "engine/ui/Graphic.h"

#include "engine/Debug.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiInternal.h"

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(gameObject());
}

Canvas* Graphic::canvas() const {
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (RectTransform* r = RectTransform::Of(g))
            if (Canvas* c = UiLinks::CanvasOf(r); c && c->enabled()) return c;
    return nullptr;
}

void Graphic::Awake() {
    RectTransform* r = rectTransform();
    if (!r) {
        Debug::LogError("'" + gameObject()->name +
                        "' has a graphic but a plain Transform (create it with RectTransform::CreateObject); "
                        "it draws nothing");
        return;
    }
    if (UiLinks::GraphicOf(r) && UiLinks::GraphicOf(r) != this)
        Debug::LogWarning("'" + gameObject()->name + "' has two graphics; only the last one added is drawn");
    UiLinks::GraphicOf(r) = this;
    // Effects added before the graphic; those added after note themselves.
    for (Shadow* s : gameObject()->GetComponents<Shadow>())
        NoteEffect(s);
}

void Graphic::NoteEffect(Shadow* effect) {
    std::erase_if(effects, [](const Ref<Shadow>& e) { return !e; });
    for (const Ref<Shadow>& e : effects)
        if (e.Get() == effect) return; // both awoke on one activation
    effects.emplace_back(effect);
}

void Graphic::OnDestroy() {
    // The slot may already hold a graphic added later, which must stay linked.
    if (RectTransform* r = rectTransform(); r && UiLinks::GraphicOf(r) == this)
        UiLinks::GraphicOf(r) = nullptr;
}

bool Graphic::HitTestLocal(Vector2 localPoint) const {
    RectTransform* r = rectTransform();
    return r && r->rect().Contains(localPoint);
}

void Graphic::Draw(DrawList& list, const Affine2D& toCanvas, float groupAlpha, bool grey) {
    if (!rectTransform()) return;
    Color c = colorValue * tint;
    if (grey) c = GreyOf(c);
    c.a *= groupAlpha;
    if (c.a <= 0 && effects.empty()) return;
    for (const Ref<Shadow>& effect : effects) {
        Shadow* s = effect.Get();
        if (!s || !s->isActiveAndEnabled()) continue;
        Color ec = s->effectColor();
        if (grey) ec = GreyOf(ec);
        ec.a *= s->useGraphicAlpha() ? c.a : groupAlpha;
        if (ec.a <= 0) continue;
        for (Vector2 o : s->Offsets()) {
            GraphicDrawContext ctx{list, toCanvas, ec, groupAlpha, grey, true};
            ctx.toCanvas.origin += toCanvas.axisX * o.x + toCanvas.axisY * o.y;
            Populate(ctx);
        }
    }
    if (c.a <= 0) return;
    Populate(GraphicDrawContext{list, toCanvas, c, groupAlpha, grey, false});
}

Color GreyOf(Color c) {
    float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {l, l, l, c.a};
}
