/*
 * Turns pointer positions into enter, exit, down, up, click, drag and scroll calls on UI objects.
 * The state of each pointer id lives in one static record that the entry points share. A press
 * stores its targets; later moves raycast again, update the hover and may turn the press into a
 * drag; a release or cancel goes through EndPress, which clears what the press stored. Pointer
 * entries outlive their presses, which lets a later press count as a multi-click. The selection is
 * kept beside them and is dropped by a press elsewhere.
 */
#include "engine/ui/EventSystem.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiWalk.h"

#include <algorithm>
#include <map>

namespace {

// Presses closer together than this (unscaled seconds) on the same target count as a multi-click.
constexpr double MULTI_CLICK_SECONDS = 0.3;

struct SystemState {
    float dragThreshold = 10;
    bool enabled = true;
    std::map<int, PointerEventData> pointers;
    Ref<GameObject> selected;
    bool selecting = false;
};

SystemState& EventData() {
    static SystemState s;
    return s;
}

// A new pointer starts at the given position, so its first event has a zero delta. References into
// the map stay valid when other pointers are added.
PointerEventData& Pointer(int id, Vector2 position) {
    auto [it, fresh] = EventData().pointers.try_emplace(id);
    if (fresh) {
        it->second.pointerId = id;
        it->second.position = position;
    }
    return it->second;
}

RaycastResult TopHit(Vector2 p) {
    std::vector<RaycastResult> hits = UiDetail::RaycastAll(p);
    return hits.empty() ? RaycastResult{} : hits.front();
}

bool IsAncestorOrSelf(GameObject* a, GameObject* of) {
    for (GameObject* g = of; g; g = g->parent())
        if (g == a) return true;
    return false;
}

// An object counts as its own ancestor: when b lies below a, the result is a itself. Objects in
// separate trees give nullptr.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* g = a; g; g = g->parent())
        if (IsAncestorOrSelf(g, b)) return g;
    return nullptr;
}

void ExitAll(PointerEventData& d) {
    // Deepest first: the current chain from the entered object up, then anything left over.
    std::vector<Ref<GameObject>> order;
    for (GameObject* g = d.pointerEnter.Get(); g; g = g->parent())
        if (std::find(d.hovered.begin(), d.hovered.end(), Ref<GameObject>(g)) != d.hovered.end())
            order.emplace_back(g);
    for (auto& h : d.hovered)
        if (h && std::find(order.begin(), order.end(), h) == order.end()) order.push_back(h);
    // The hover state is emptied before the calls, so an exit handler already sees the pointer
    // over nothing.
    d.hovered.clear();
    d.pointerEnter = nullptr;
    for (auto& h : order)
        if (GameObject* g = h.Get())
            ExecuteEvents::Execute<IPointerExitHandler>(g, d, &IPointerExitHandler::OnPointerExit);
}

// Exit to the old chain below the common ancestor, enter to the new chain below it, deepest first.
void HandleEnterExit(PointerEventData& d, GameObject* newEnter) {
    GameObject* old = d.pointerEnter.Get();
    if (!newEnter || !old) {
        ExitAll(d);
        if (!newEnter) return;
    }
    old = d.pointerEnter.Get();
    if (old == newEnter) return;
    // Moving from C in A > B > C to D in A > D gives A: C and B exit, D enters, and A hears
    // nothing. Without a common ancestor both chains run to their tops.
    GameObject* common = old ? CommonRoot(old, newEnter) : nullptr;
    Ref<GameObject> target(newEnter);
    if (old) {
        // The chain is collected before the first call, since a handler may reparent or destroy
        // its objects.
        std::vector<Ref<GameObject>> chain;
        for (GameObject* g = old; g && g != common; g = g->parent())
            chain.emplace_back(g);
        for (auto& r : chain) {
            // The entry goes before its exit call; entries of destroyed objects are dropped along
            // the way.
            std::erase_if(d.hovered, [&](const Ref<GameObject>& h) { return h == r || !h; });
            if (GameObject* g = r.Get())
                ExecuteEvents::Execute<IPointerExitHandler>(g, d, &IPointerExitHandler::OnPointerExit);
        }
    }
    // An exit handler may have destroyed the new object; then nothing is entered.
    newEnter = target.Get();
    d.pointerEnter = newEnter;
    if (!newEnter) return;
    std::vector<Ref<GameObject>> chain;
    for (GameObject* g = newEnter; g && g != common; g = g->parent())
        chain.emplace_back(g);
    for (auto& r : chain) {
        GameObject* g = r.Get();
        if (!g) continue;
        d.hovered.push_back(r);
        ExecuteEvents::Execute<IPointerEnterHandler>(g, d, &IPointerEnterHandler::OnPointerEnter);
    }
}

// Leaves pointerPress set; the callers clear it afterwards.
void SendUp(PointerEventData& d) {
    if (GameObject* press = d.pointerPress.Get())
        ExecuteEvents::Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
}

// The order is up, click, end drag. With allowClick false the press target still gets its up, and
// a running drag its end.
void EndPress(PointerEventData& d, bool allowClick) {
    GameObject* current = d.pointerCurrentRaycast.gameObject.Get();
    Ref<GameObject> press = d.pointerPress;
    SendUp(d);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    if (allowClick && press && press.Get() == clickHandler && d.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(press.Get(), d, &IPointerClickHandler::OnPointerClick);
    }
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
    // Cleared after OnEndDrag, so that handler still sees dragging as true, while pointerPress is
    // already null.
    d.dragging = false;
    d.pointerDrag = nullptr;
    d.pressed = false;
}

void Move(PointerEventData& d, Vector2 position, bool hoverOnly) {
    d.delta = position - d.position;
    d.position = position;
    d.pointerCurrentRaycast = TopHit(position);
    bool isTouch = d.pointerId != Input::MOUSE_POINTER_ID;
    // A finger that is not pressed gets no enter or exit here.
    if (!isTouch || d.pressed) HandleEnterExit(d, d.pointerCurrentRaycast.gameObject.Get());
    if (hoverOnly || !d.pressed || !d.pointerDrag) return;
    if (!d.dragging) {
        // Measured from the press position, not the last event, so slow moves add up: with a
        // threshold of 10, moves to 6 and then 12 units away begin the drag at the second one.
        bool farEnough = Vector2::Distance(d.pressPosition, position) >= EventData().dragThreshold;
        if (!d.useDragThreshold || farEnough) {
            d.dragging = true;
            ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag.Get(), d,
                                                      &IBeginDragHandler::OnBeginDrag);
        }
    }
    // OnBeginDrag may have destroyed the drag target. Otherwise the move that begins a drag also
    // sends its first OnDrag.
    if (!d.dragging || !d.pointerDrag) return;
    // A drag taken over by another handler (a list under a button) ends the button's press.
    if (d.pointerPress && d.pointerPress.Get() != d.pointerDrag.Get()) {
        SendUp(d);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(drag, d, &IDragHandler::OnDrag);
}

// Handlers are gathered as Refs first, because a call may add or destroy components. A
// std::exception from one handler is logged and the rest still run.
void CallSelect(GameObject* g, bool select) {
    if (!g) return;
    std::vector<Ref<Component>> handlers;
    for (int i = 0; i < g->componentCount(); ++i) {
        Component* c = g->GetComponentAt(i);
        bool is = select ? dynamic_cast<ISelectHandler*>(c) != nullptr
                         : dynamic_cast<IDeselectHandler*>(c) != nullptr;
        if (is) handlers.emplace_back(c);
    }
    for (auto& r : handlers) {
        Component* c = r.Get();
        if (!c || c->IsPendingDestroy()) continue;
        try {
            if (select)
                dynamic_cast<ISelectHandler*>(c)->OnSelect();
            else
                dynamic_cast<IDeselectHandler*>(c)->OnDeselect();
        } catch (const std::exception& e) {
            ExecuteEventsDetail::LogHandlerError(g, e.what());
        }
    }
}

} // namespace

namespace EventSystem {

float pixelDragThreshold() {
    return EventData().dragThreshold;
}
void SetPixelDragThreshold(float pixels) {
    // At zero, the first move event after a press begins the drag.
    EventData().dragThreshold = pixels < 0 ? 0 : pixels;
}
bool enabled() {
    return EventData().enabled;
}
void SetEnabled(bool on) {
    EventData().enabled = on;
}

std::vector<RaycastResult> RaycastAll(Vector2 canvasPoint) {
    return UiDetail::RaycastAll(canvasPoint);
}

GameObject* RaycastTop(Vector2 canvasPoint) {
    return TopHit(canvasPoint).gameObject.Get();
}

bool IsPointerOverGameObject(int pointerId) {
    auto it = EventData().pointers.find(pointerId);
    if (it == EventData().pointers.end()) return false;
    // Raycasts again at the stored position, so changes to the UI since the last event count.
    return RaycastTop(it->second.position) != nullptr;
}

GameObject* currentSelectedGameObject() {
    return EventData().selected.Get();
}

// Passing nullptr only deselects. The selecting flag refuses nested changes, which would otherwise
// run handlers in the middle of this switch.
void SetSelectedGameObject(GameObject* object) {
    auto& s = EventData();
    if (s.selected.Get() == object) return;
    if (s.selecting) {
        Debug::LogWarning("EventSystem: selection changed from inside a select or deselect handler; ignored");
        return;
    }
    s.selecting = true;
    GameObject* old = s.selected.Get();
    // Stored before the deselect calls, so those handlers already see the new selection; it is
    // read again below in case one of them destroyed it.
    s.selected = object;
    CallSelect(old, false);
    CallSelect(s.selected.Get(), true);
    s.selecting = false;
}

// The returned pointer stays valid while other pointers are added, until Reset clears the map.
const PointerEventData* GetPointer(int pointerId) {
    auto it = EventData().pointers.find(pointerId);
    return it == EventData().pointers.end() ? nullptr : &it->second;
}

void ProcessPointerDown(int pointerId, Vector2 position) {
    PointerEventData& d = Pointer(pointerId, position);
    if (d.pressed) EndPress(d, false); // a second down without an up: the first press is lost
    d.delta = position - d.position;
    d.position = position;
    d.pointerCurrentRaycast = TopHit(position);
    HandleEnterExit(d, d.pointerCurrentRaycast.gameObject.Get());
    GameObject* current = d.pointerCurrentRaycast.gameObject.Get();

    d.pressed = true;
    d.eligibleForClick = true;
    // Enter and exit handlers above saw the travel to this point; the down handler sees no
    // movement.
    d.delta = {0, 0};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.used = false;

    // A press whose nearest select handler is the selected object keeps the selection. This runs
    // before OnPointerDown, so a down handler can select its own object.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(current) != currentSelectedGameObject())
        SetSelectedGameObject(nullptr);

    Ref<GameObject> hit(current);
    GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit.Get(), d, &IPointerDownHandler::OnPointerDown);
    // Used only when no down handler took the press. An object that did take it becomes the press
    // target, and gets a click only if it is also the click handler at release.
    if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.Get());
    double now = Time::unscaledTime();
    // Timed from the previous press, not the first: presses on one target at 1.0, 1.2 and 1.4 s
    // count 1, 2, 3, and one at 1.8 s starts again at 1.
    if (newPressed && d.lastPress.Get() == newPressed && now - d.clickTime < MULTI_CLICK_SECONDS)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    d.lastPress = newPressed;
    d.pointerPress = newPressed;
    d.rawPointerPress = hit.Get();
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit.Get());
    // useDragThreshold was set to true above, so a handler that clears it here affects this press
    // only.
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void ProcessPointerMove(int pointerId, Vector2 position) {
    Move(Pointer(pointerId, position), position, false);
}

// Moving to the same position sets delta to zero. An unknown pointer is ignored rather than
// created.
void RefreshHover(int pointerId) {
    auto it = EventData().pointers.find(pointerId);
    if (it != EventData().pointers.end()) Move(it->second, it->second.position, true);
}

void ProcessPointerUp(int pointerId, Vector2 position) {
    PointerEventData& d = Pointer(pointerId, position);
    // A release at a new place is first handled as a move, so it can send a last drag, or begin
    // one that cancels the click.
    if (position != d.position) Move(d, position, false);
    if (!d.pressed) return;
    // Raycast again, since handlers called by the move may have changed what lies under the point.
    d.pointerCurrentRaycast = TopHit(position);
    EndPress(d, true);
    // The finger leaves all it hovered, but its entry stays with lastPress and clickTime for the
    // next tap.
    if (pointerId != Input::MOUSE_POINTER_ID) ExitAll(d);
}

void ProcessPointerCancel(int pointerId) {
    auto it = EventData().pointers.find(pointerId);
    if (it == EventData().pointers.end()) return;
    PointerEventData& d = it->second;
    if (d.pressed) EndPress(d, false);
    if (pointerId != Input::MOUSE_POINTER_ID) ExitAll(d);
}

// Hover and delta are left alone; the next move measures its delta from this position.
void ProcessScroll(int pointerId, Vector2 position, Vector2 scrollDelta) {
    PointerEventData& d = Pointer(pointerId, position);
    d.position = position;
    d.scrollDelta = scrollDelta;
    d.pointerCurrentRaycast = TopHit(position);
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(d.pointerCurrentRaycast.gameObject.Get(), d,
                                                    &IScrollHandler::OnScroll);
    // Cleared so that later events of this pointer do not carry the wheel movement.
    d.scrollDelta = {0, 0};
}

// Sends no up, exit or deselect calls; the state is simply dropped and the settings return to
// their defaults.
void Reset() {
    auto& s = EventData();
    s.pointers.clear();
    s.selected = nullptr;
    s.selecting = false;
    s.enabled = true;
    s.dragThreshold = 10;
}

} // namespace EventSystem
