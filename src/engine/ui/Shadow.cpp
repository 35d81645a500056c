/*
 * Tells the graphic that an effect exists, and mirrors Outline's distance into four offsets.
 */
#include "engine/ui/Shadow.h"

#include "engine/ui/Graphic.h"

void Shadow::Awake() {
    if (Graphic* g = GetComponent<Graphic>()) g->NoteEffect();
}

std::vector<Vector2> Outline::Offsets() const {
    Vector2 d = effectDistance();
    return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
}
