#pragma once
// Pointer events for the UI. Positions are canvas units (origin bottom-left, y up).
//
// Each pointer (the mouse, id Input::MOUSE_POINTER_ID, or a finger, id >= 0) is raycast against
// the graphics of every active canvas in drawing order; the topmost raycast target under it is its
// current object. A hit on a graphic inside a CanvasGroup that does not block raycasts falls
// through to what is below; masks cut hits to their rect.
//
// Handlers are components implementing the interfaces below; an event goes to the first object,
// from the hit object up through its parents, that has a handler for it. Per pointer:
//   enter / exit   when the current object changes: exit to every object of the old chain that is
//                  not an ancestor of the new one, then enter to every object of the new chain not
//                  in the old one, each from the deepest up; a finger enters at its press and
//                  exits after its release, the mouse follows its position (re-checked each frame,
//                  so a dialog opening under a still mouse takes the hover).
//   down           to the pressed object's down handler; the click handler found from the hit
//                  object is remembered as the press target (with or without a down handler).
//   begin drag     once the pointer moved pixelDragThreshold from the press position (the drag
//                  handler found from the hit object, after InitializePotentialDrag); then drag on
//                  every move and end drag at release. A drag that starts on a handler other than
//                  the press target sends that target its up and cancels the click.
//   up             to the press target at release; click when the click handler under the release
//                  point is the press target and no drag cancelled it.
// Handlers may destroy objects or change the tree; every target is held by Ref and re-checked.
#include "engine/Math.h"
#include "engine/Object.h"

#include <vector>

class GameObject;
class Graphic;
class Canvas;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Vector2 screenPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class PointerEventData {
  public:
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;         // since the previous event of this pointer
    Vector2 pressPosition; // where the press began
    Vector2 scrollDelta;   // wheel events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;         // the deepest object the pointer is over
    Ref<GameObject> pointerPress;         // the press target (click handler or down handler)
    Ref<GameObject> rawPointerPress;      // the hit object at the press
    Ref<GameObject> pointerDrag;          // the drag handler of this press
    Ref<GameObject> lastPress;            // the press target of the previous press (multi-clicks)
    std::vector<Ref<GameObject>> hovered; // objects that got enter and not yet exit
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true; // an InitializePotentialDrag handler may clear it
    bool pressed = false;
    int clickCount = 0;   // presses in a row on the same target, each within 0.3 s
    double clickTime = 0; // unscaled time of the last press
    bool used = false;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// The selected object (an input field with focus) changes on presses: the previous one is
// deselected when a press lands anywhere else.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
struct KeyboardEvent;
// The selected object gets every key and text event first; returning true consumes it, so a field
// with focus swallows Escape instead of it reaching the screens as the back key.
struct IKeyboardHandler {
    virtual ~IKeyboardHandler() = default;
    virtual bool OnKeyboardEvent(const KeyboardEvent& e) = 0;
};

namespace EventSystem {

// Reference pixels the pointer must travel from its press before a drag begins. Default 10.
float pixelDragThreshold();
void SetPixelDragThreshold(float pixels);
// Off: pointer events are not dispatched (Input state is still kept).
bool enabled();
void SetEnabled(bool on);

// Every raycast target under the point, topmost first.
std::vector<RaycastResult> RaycastAll(Vector2 canvasPoint);
// The topmost one, or nullptr.
GameObject* RaycastTop(Vector2 canvasPoint);
// Whether the pointer (mouse: MOUSE_POINTER_ID) is over a raycast target.
bool IsPointerOverGameObject(int pointerId = -1);

GameObject* currentSelectedGameObject();
// Deselects the previous object (IDeselectHandler) and selects this one (ISelectHandler).
void SetSelectedGameObject(GameObject* object);

// The state of a pointer known to the system (nullptr when it has never been seen).
const PointerEventData* GetPointer(int pointerId);

// Called by Input when it processes pointer events.
void ProcessPointerDown(int pointerId, Vector2 position);
void ProcessPointerMove(int pointerId, Vector2 position);
void ProcessPointerUp(int pointerId, Vector2 position);
// Ends a press without a click (a lost touch, a window that lost focus).
void ProcessPointerCancel(int pointerId);
void ProcessScroll(int pointerId, Vector2 position, Vector2 scrollDelta);
// Re-raycasts a pointer where it is (enter / exit only): the mouse's hover once per frame.
void RefreshHover(int pointerId);

// Forgets every pointer and the selection (Engine shutdown does this).
void Reset();

} // namespace EventSystem

// Sending an event by hand (e.g. a ScrollRect handing a drag on to its parent).
namespace ExecuteEvents {

// The first object from `start` up through its parents with a component implementing H.
template <class H> GameObject* GetEventHandler(GameObject* start);
// Calls `fn` on every enabled component of `target` implementing H; returns whether one existed.
template <class H> bool Execute(GameObject* target, PointerEventData& data, void (H::*fn)(PointerEventData&));
// Execute on GetEventHandler<H>(start); returns the object that handled it.
template <class H>
GameObject* ExecuteHierarchy(GameObject* start, PointerEventData& data, void (H::*fn)(PointerEventData&));

} // namespace ExecuteEvents

#include "engine/ui/ExecuteEvents.inl"
