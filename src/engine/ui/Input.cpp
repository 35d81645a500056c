/*
 * Turns raw pointer, key, wheel and text events into per-frame input state and forwards them to
 * the UI. The On* calls build an Event and Push it onto one queue, which Drain empties through
 * Handle in arrival order. Between the Input and EndOfFrame hooks a pushed event is drained at
 * once; otherwise it waits for the next Update. Update has to clear the previous frame's state
 * before it drains, and the getters read the one InputState that all of this shares.
 */
#include "engine/ui/Input.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiInternal.h"

#include <deque>
#include <map>
#include <set>

namespace {

enum class Kind { Down, Move, Up, Cancel, Wheel, Key, Text, FocusLost };

struct Event {
    explicit Event(Kind k, int pointer = 0, Vector2 p = {}) : kind(k), id(pointer), position(p) {}
    Kind kind;
    int id = 0;
    // For a Wheel event this carries the scroll delta, not a place.
    Vector2 position;
    int32_t key = 0;
    bool down = false;
    bool repeat = false;
    std::string text;
};

struct InputState {
    bool installed = false;
    // Between this run's Input hook and its EndOfFrame hook: events are handled on arrival.
    bool frameOpen = false;
    bool processing = false;
    std::deque<Event> queue;
    // held lasts across frames until the release; downNow and upNow are emptied by each Update.
    std::set<int32_t> held, downNow, upNow;
    // Keys whose press a focused text field consumed; their release is swallowed too.
    std::set<int32_t> swallowed;
    std::map<int, Touch> touches;
    bool mouseHeld = false, mouseSeen = false, mouseMovedThisFrame = false;
    bool pointerDownNow = false, pointerUpNow = false;
    Vector2 mousePos;
    Vector2 scroll;
    std::string text;
    std::vector<KeyboardEvent> keyboard;
};

InputState& InputData() {
    static InputState s;
    return s;
}

int32_t Normalize(int32_t key) {
    return key == static_cast<int32_t>(KeyCode::AcBack) ? static_cast<int32_t>(KeyCode::Escape) : key;
}

// The focused object's keyboard handlers see the event first; true when one consumed it.
bool OfferToSelected(const KeyboardEvent& e) {
    GameObject* g = EventSystem::currentSelectedGameObject();
    if (!g || !g->activeInHierarchy()) return false;
    // The handlers are collected before the first call because a handler may change the component
    // list; each one is looked up again just before its turn.
    std::vector<Ref<Component>> handlers;
    for (int i = 0; i < g->componentCount(); ++i)
        if (dynamic_cast<IKeyboardHandler*>(g->GetComponentAt(i)))
            handlers.emplace_back(g->GetComponentAt(i));
    bool consumed = false;
    for (auto& r : handlers) {
        Component* c = r.Get();
        if (!c || !ExecuteEventsDetail::Usable(c)) continue;
        try {
            // The call stands left of the || so that later handlers still get the event after one
            // has consumed it. A handler that throws leaves the result as it was.
            consumed = dynamic_cast<IKeyboardHandler*>(c)->OnKeyboardEvent(e) || consumed;
        } catch (const std::exception& ex) {
            ExecuteEventsDetail::LogHandlerError(g, ex.what());
        }
    }
    return consumed;
}

void Handle(Event& e) {
    auto& s = InputData();
    bool ui = EventSystem::enabled();
    switch (e.kind) {
    case Kind::Down:
        if (e.id == Input::MOUSE_POINTER_ID) {
            s.mouseHeld = true;
            s.mouseSeen = true;
            s.mouseMovedThisFrame = true;
        } else {
            // A repeated id overwrites the old entry, so a finger that lifts and lands again
            // within one frame starts over as Began.
            s.touches[e.id] = Touch{e.id, e.position, {0, 0}, TouchPhase::Began};
        }
        s.pointerDownNow = true;
        s.mousePos = e.position;
        if (ui) EventSystem::ProcessPointerDown(e.id, e.position);
        break;
    case Kind::Move:
        if (e.id == Input::MOUSE_POINTER_ID) {
            s.mouseSeen = true;
            s.mouseMovedThisFrame = true;
        } else if (auto it = s.touches.find(e.id); it != s.touches.end()) {
            Touch& t = it->second;
            // Moves add up within a frame: from x = 10, moves to 14 and then 20 leave a delta of
            // 10, not 6.
            t.deltaPosition += e.position - t.position;
            t.position = e.position;
            // Began is kept for the whole frame of the press, even if the finger also moves in it,
            // so that code polling once per frame can see the start.
            if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
        } else {
            return; // a finger that is not down has no position
        }
        s.mousePos = e.position;
        if (ui) EventSystem::ProcessPointerMove(e.id, e.position);
        break;
    case Kind::Up:
    case Kind::Cancel: {
        bool cancel = e.kind == Kind::Cancel;
        if (e.id == Input::MOUSE_POINTER_ID) {
            // A release without a press changes nothing and does not reach the UI. This also
            // covers the real release that follows a focus loss.
            if (!s.mouseHeld) return;
            s.mouseHeld = false;
            s.mouseMovedThisFrame = true;
        } else {
            auto it = s.touches.find(e.id);
            // Finished touches stay in the map until the next Update, so a second release in the
            // same frame has to be caught by phase.
            if (it == s.touches.end() || it->second.phase == TouchPhase::Ended ||
                it->second.phase == TouchPhase::Canceled)
                return;
            // A cancel event carries no position, so the last known one is kept here and in
            // mousePos.
            if (!cancel) {
                it->second.deltaPosition += e.position - it->second.position;
                it->second.position = e.position;
            }
            it->second.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
        }
        s.pointerUpNow = true;
        if (!cancel) s.mousePos = e.position;
        if (ui) {
            if (cancel)
                EventSystem::ProcessPointerCancel(e.id);
            else
                EventSystem::ProcessPointerUp(e.id, e.position);
        }
        break;
    }
    case Kind::Wheel:
        s.scroll += e.position;
        if (ui) EventSystem::ProcessScroll(Input::MOUSE_POINTER_ID, s.mousePos, e.position);
        break;
    case Kind::Key: {
        int32_t key = Normalize(e.key);
        KeyboardEvent ke{static_cast<KeyCode>(key), e.down, e.repeat, {}};
        // Recorded before any swallowing, so keyboardEvents() also lists keys that a focused
        // object consumed.
        s.keyboard.push_back(ke);
        // Tested before the focused object is asked, because the press may have moved or cleared
        // the focus. If Return closes a text field, its release must not show up in GetKeyUp.
        if (!e.down && s.swallowed.erase(key)) break;
        if (ui && OfferToSelected(ke)) {
            if (e.down) s.swallowed.insert(key);
            break;
        }
        if (e.down) {
            // Has to run before the insert into held, which is what tells a first press from a
            // further down event for the same key.
            if (!e.repeat && !s.held.count(key)) s.downNow.insert(key);
            s.held.insert(key);
        } else if (s.held.erase(key)) {
            s.upNow.insert(key);
        }
        break;
    }
    case Kind::Text: {
        KeyboardEvent ke{KeyCode::None, false, false, e.text};
        s.keyboard.push_back(ke);
        s.text += e.text;
        if (ui) OfferToSelected(ke);
        break;
    }
    case Kind::FocusLost:
        // Held keys get a normal release in upNow, so code waiting for GetKeyUp is not left
        // hanging.
        for (int32_t k : s.held)
            s.upNow.insert(k);
        s.held.clear();
        s.swallowed.clear();
        if (s.mouseHeld) {
            s.mouseHeld = false;
            s.pointerUpNow = true;
            if (ui) EventSystem::ProcessPointerCancel(Input::MOUSE_POINTER_ID);
        }
        for (auto& [id, t] : s.touches) {
            // A finger lifted earlier in this frame has already had its release sent to the UI; it
            // must not be cancelled as well.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
            t.phase = TouchPhase::Canceled;
            s.pointerUpNow = true;
            if (ui) EventSystem::ProcessPointerCancel(id);
        }
        break;
    }
}

void Drain() {
    auto& s = InputData();
    if (s.processing) return; // an event raised by a handler joins the running drain
    s.processing = true;
    while (!s.queue.empty()) {
        // The event is taken off the queue before it is handled. Handlers may push more events
        // meanwhile, and one that throws is not run again.
        Event e = std::move(s.queue.front());
        s.queue.pop_front();
        try {
            Handle(e);
        } catch (const std::exception& ex) {
            Debug::LogError(std::string("Input: an event handler threw: ") + ex.what());
        }
    }
    s.processing = false;
}

void Push(Event e) {
    // The hooks must exist before anything is queued, since the Input hook is what opens the frame
    // and drains the queue.
    Input::EnsureInstalled();
    auto& s = InputData();
    s.queue.push_back(std::move(e));
    if (s.frameOpen) Drain();
}

} // namespace

namespace Input {

void OnPointerDown(int pointerId, Vector2 position) {
    Push(Event(Kind::Down, pointerId, position));
}
void OnPointerMove(int pointerId, Vector2 position) {
    Push(Event(Kind::Move, pointerId, position));
}
void OnPointerUp(int pointerId, Vector2 position) {
    Push(Event(Kind::Up, pointerId, position));
}
void OnPointerCancel(int pointerId) {
    Push(Event(Kind::Cancel, pointerId));
}
void OnMouseWheel(Vector2 delta) {
    Push(Event(Kind::Wheel, MOUSE_POINTER_ID, delta));
}
void OnKey(int32_t keycode, bool down, bool repeat) {
    Event e(Kind::Key);
    e.key = keycode;
    e.down = down;
    // A release is never a repeat, whatever the caller passes.
    e.repeat = repeat && down;
    Push(std::move(e));
}
void OnKeyDown(KeyCode key) {
    OnKey(static_cast<int32_t>(key), true);
}
void OnKeyUp(KeyCode key) {
    OnKey(static_cast<int32_t>(key), false);
}
void OnTextInput(std::string_view utf8) {
    if (utf8.empty()) return;
    Event e(Kind::Text);
    e.text = std::string(utf8);
    Push(std::move(e));
}
void OnFocusLost() {
    Push(Event(Kind::FocusLost));
}

// When both events are handled in one frame, the button's down and up flags are both set while
// GetMouseButton(0) is already false, unless another pointer is held.
void InjectTap(Vector2 position, int pointerId) {
    OnPointerDown(pointerId, position);
    OnPointerUp(pointerId, position);
}

void InjectSwipe(Vector2 from, Vector2 to, int steps, int pointerId) {
    if (steps < 1) steps = 1;
    OnPointerDown(pointerId, from);
    // The last move lands exactly on `to`: from x = 0 to 100 in 5 steps the moves go to 20, 40,
    // 60, 80 and 100, and the release follows at 100.
    for (int i = 1; i <= steps; ++i)
        OnPointerMove(pointerId, Vector2::LerpUnclamped(from, to, static_cast<float>(i) / steps));
    OnPointerUp(pointerId, to);
}

void InjectKeyPress(KeyCode key) {
    OnKeyDown(key);
    OnKeyUp(key);
}

bool GetKey(KeyCode key) {
    return InputData().held.count(Normalize(static_cast<int32_t>(key))) > 0;
}
bool GetKeyDown(KeyCode key) {
    return InputData().downNow.count(Normalize(static_cast<int32_t>(key))) > 0;
}
bool GetKeyUp(KeyCode key) {
    return InputData().upNow.count(Normalize(static_cast<int32_t>(key))) > 0;
}
bool anyKeyDown() {
    return !InputData().downNow.empty() || InputData().pointerDownNow;
}

bool GetMouseButton(int button) {
    if (button != 0) return false;
    auto& s = InputData();
    if (s.mouseHeld) return true;
    for (auto& [id, t] : s.touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}
bool GetMouseButtonDown(int button) {
    return button == 0 && InputData().pointerDownNow;
}
bool GetMouseButtonUp(int button) {
    return button == 0 && InputData().pointerUpNow;
}
Vector2 mousePosition() {
    return InputData().mousePos;
}
Vector2 mouseScrollDelta() {
    return InputData().scroll;
}

int touchCount() {
    return static_cast<int>(InputData().touches.size());
}

Touch GetTouch(int index) {
    auto& touches = InputData().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Debug::LogError("Input::GetTouch: index " + std::to_string(index) + " out of range for " +
                        std::to_string(touches.size()) + " touches");
        return {};
    }
    // The map is ordered by finger id, not by arrival: with fingers 3 and 7 down, index 0 is
    // finger 3. An index can therefore shift between frames; fingerId is what identifies a touch.
    auto it = touches.begin();
    std::advance(it, index);
    return it->second;
}

// The reference points at live state that the next Update clears, so copy the text to keep it
// longer.
const std::string& inputString() {
    return InputData().text;
}
const std::vector<KeyboardEvent>& keyboardEvents() {
    return InputData().keyboard;
}

void Update() {
    auto& s = InputData();
    s.frameOpen = true;
    s.downNow.clear();
    s.upNow.clear();
    s.text.clear();
    s.keyboard.clear();
    s.scroll = {0, 0};
    s.pointerDownNow = s.pointerUpNow = false;
    s.mouseMovedThisFrame = false;
    // Touches that ended last frame were kept readable until now; they go before the survivors are
    // reset and new events come in.
    std::erase_if(s.touches, [](auto& kv) {
        return kv.second.phase == TouchPhase::Ended || kv.second.phase == TouchPhase::Canceled;
    });
    // Each remaining finger starts the frame as Stationary with no delta, and the moves drained
    // below build both up again.
    for (auto& [id, t] : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    Drain();
    // The UI under a still mouse may have changed (a dialog opened): hover follows it.
    if (s.mouseSeen && !s.mouseMovedThisFrame && EventSystem::enabled())
        EventSystem::RefreshHover(MOUSE_POINTER_ID);
}

void EnsureInstalled() {
    auto& s = InputData();
    if (s.installed) return;
    s.installed = true;
    Engine::AddPhaseHook(EnginePhase::Input, [] { Update(); });
    Engine::AddPhaseHook(EnginePhase::EndOfFrame, [] { InputData().frameOpen = false; });
    // Clearing installed comes last, since Reset keeps the flag; the next engine run then
    // registers its hooks anew.
    Engine::AddPhaseHook(EnginePhase::Shutdown, [] {
        Reset();
        EventSystem::Reset();
        UiDetail::ResetUi();
        InputData().installed = false;
    });
}

void Reset() {
    // The flag survives because the hooks stay registered with the engine; losing it would make
    // the next EnsureInstalled add them a second time.
    bool installed = InputData().installed;
    InputData() = InputState{};
    InputData().installed = installed;
}

} // namespace Input
