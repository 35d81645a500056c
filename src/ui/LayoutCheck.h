#pragma once
// A check over a laid-out screen: no two texts, buttons or counters overlap and no picture of a
// button reaches past it, unless an allow-list entry says the overlap is meant. Elements come from
// the live UI (Collect) or from a test's table; rects are canvas units, y up.
#include "engine/Math.h"

#include <functional>
#include <string>
#include <vector>

class GameObject;

namespace LayoutCheck {

// Bubble: a lesson's tip; Tile: a board tile a player may tap (neither is checked against texts
// or buttons, only against each other: a bubble never lies over a tappable tile).
enum class Kind { Text, Button, Counter, Picture, Bubble, Tile };

struct Element {
    Kind kind = Kind::Text;
    // The object's path from its root ("GameWinDialog/Panel/Title"), what allow-lists match.
    std::string path;
    Rect bounds;
    // The button or counter the element belongs to (its own path for a button or counter), empty
    // when none: the parts of one button or counter never collide with each other.
    std::string unit;
    // Hidden under something drawn later and opaque (a dialog's panel over the screen below).
    bool covered = false;
    // A text laid out centred across its rect (its template does not align it left or right).
    bool centred = true;
    // A text's own box (canvas units) and how its lines fail to fit it: empty when they fit, else
    // "runs past its box", "is cut" (lines dropped below the box) or "breaks a word" (a word longer
    // than a line split between its letters).
    Rect box;
    std::string misfit;
    // Covered, but only by see-through backdrops (a dialog's dim): still seen, dimmed. Only
    // counters are checked so (one currency's counter twice on screen), not texts or buttons.
    bool dimmed = false;
};

struct Collision {
    const Element* a = nullptr;
    const Element* b = nullptr;
    // "overlap" (two elements), "outside" (a picture past its button: a is the picture), "over" (a
    // picture drawn over a text of its own button: a is the picture), "off centre" (the one label of a
    // button, centred by its template and with no picture beside it, whose middle is more than
    // OFF_CENTRE from the button's: a is the label), "over tiles" (a lesson's bubble over a tile a
    // player may tap: a is the bubble).
    // picture drawn over a text of its own button: a is the picture), "misfit" (a text that does not
    // fit its own box: a is the text, b is null).
    std::string what;
    std::string Describe() const;
};

// An intended overlap: both paths contain these strings (in either order); `b` empty: any element
// overlapping one whose path contains `a`. `why` is for the reader. A text that does not fit its box
// is never meant.
struct Allowed {
    std::string a, b;
    std::string why;
};

// Whether an entry of `allowed` names the pair.
bool Allows(const std::vector<Allowed>& allowed, const Element& a, const Element& b);

// Overlaps under this many canvas units in either direction are touching, not colliding; a text
// may reach this far past its box.
constexpr float TOLERANCE = 4;
// How far across (canvas units) a button's label may stand from the button's middle.
constexpr float OFF_CENTRE = 6;

std::vector<Collision> Find(const std::vector<Element>& elements, const std::vector<Allowed>& allowed);

// A counter drawn exactly on an earlier one (a dialog's coin bar laid on the screen's, each edge
// within TOLERANCE) hides it: the earlier counter and its parts are marked covered and not dimmed,
// so one counter is seen. A counter beside another, even partly over it or dimmed under it, stays
// seen and collides.
void HideStackedCounters(std::vector<Element>& elements);

// What the screens' own types say of an object.
struct Roles {
    std::function<bool(const GameObject*)> isCounter; // a counter (its parts are one element)
    std::function<bool(const GameObject*)> isBubble;  // a lesson's tip bubble
    std::function<bool(const GameObject*)> isTile;    // a board tile a player may tap now
};

// The texts (non-empty, visible), buttons, counters and the pictures inside buttons of every active
// canvas as last laid out, in drawing order, `covered` marked; lesson bubbles and tappable tiles
// too (a tile's bounds the union of what it draws).
std::vector<Element> Collect(const Roles& roles);

} // namespace LayoutCheck
