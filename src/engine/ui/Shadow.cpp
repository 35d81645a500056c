#include "engine/ui/Shadow.h"

#include "engine/ui/Graphic.h"

void Shadow::Awake() {
    if (Graphic* g = GetComponent<Graphic>()) g->NoteEffect(this);
}

EffectOffsets Outline::Offsets() const {
    Vector2 d = effectDistance();
    return {{{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}}, 4};
}
