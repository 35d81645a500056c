#pragma once
// Keyboard, mouse and touch state, and the one entry for input events.
//
// Everything arrives through the On* calls: the renderer's SDL event pump (window pixels already
// mapped to canvas units: origin bottom-left, y up), tests and automation. Events that arrive
// between frames are queued and handled in the next frame's Input phase (before any Update), so
// "this frame" state (GetKeyDown/GetKeyUp, GetMouseButtonDown/Up, touch phases) belongs to that
// frame; events that arrive during a frame (a pump that runs in the Input phase) are handled at once
// and count for the current frame. Pointer events are dispatched to the UI (EventSystem) as they
// are handled. The back key is Escape: screens test `Input::GetKeyUp(KeyCode::Escape)`.
#include "engine/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Values are SDL keycodes, so a pump passes the event's key symbol through unchanged.
enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    F1 = 0x4000003A,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home = 0x4000004A,
    PageUp = 0x4000004B,
    End = 0x4000004D,
    PageDown = 0x4000004E,
    RightArrow = 0x4000004F,
    LeftArrow = 0x40000050,
    DownArrow = 0x40000051,
    UpArrow = 0x40000052,
    KeypadEnter = 0x40000058,
    AcBack = 0x4000010E, // a phone's back button, handled as Escape
    LeftControl = 0x400000E0,
    LeftShift = 0x400000E1,
    LeftAlt = 0x400000E2,
    RightControl = 0x400000E4,
    RightShift = 0x400000E5,
    RightAlt = 0x400000E6,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition; // this frame
    TouchPhase phase = TouchPhase::Began;
};

// One key or text event of this frame, in arrival order (what a focused input field edits with).
struct KeyboardEvent {
    KeyCode key = KeyCode::None; // None for text
    bool down = false;
    bool repeat = false; // auto-repeat of a held key (a down event)
    std::string text;    // UTF-8, for text events
};

namespace Input {

inline constexpr int MOUSE_POINTER_ID = -1;

// --- feeding (canvas units) ---
// The mouse's left button uses MOUSE_POINTER_ID; fingers use their ids (>= 0).
void OnPointerDown(int pointerId, Vector2 position);
void OnPointerMove(int pointerId, Vector2 position);
void OnPointerUp(int pointerId, Vector2 position);
void OnPointerCancel(int pointerId);
// Wheel steps: y > 0 shows what is above (a list goes back towards its start), x > 0 what is
// to the right.
void OnMouseWheel(Vector2 delta);
// Keys as SDL keycodes (or KeyCode values); repeats are key-down events with `repeat`.
void OnKey(int32_t keycode, bool down, bool repeat = false);
void OnKeyDown(KeyCode key);
void OnKeyUp(KeyCode key);
// Committed text (SDL text input; UTF-8).
void OnTextInput(std::string_view utf8);
// The window lost focus: every held key and pointer is released (pointers cancelled, no clicks).
void OnFocusLost();

// --- injection helpers for tests and automation (queued like any event) ---
void InjectTap(Vector2 position, int pointerId = 0);
// Press, `steps` moves along the line, release: all queued for the next frame.
void InjectSwipe(Vector2 from, Vector2 to, int steps = 5, int pointerId = 0);
void InjectKeyPress(KeyCode key);

// --- state ---
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key); // pressed this frame
bool GetKeyUp(KeyCode key);   // released this frame
bool anyKeyDown();
// Button 0: the mouse's left button or any finger.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// The last pointer position seen.
Vector2 mousePosition();
Vector2 mouseScrollDelta(); // this frame
int touchCount();
// Fingers down this frame (and those lifted this frame, with phase Ended); out of range gives a
// default Touch (logged).
Touch GetTouch(int index);
// Text typed this frame.
const std::string& inputString();
const std::vector<KeyboardEvent>& keyboardEvents();

// --- frame ---
// Runs the Input phase work: resets "this frame" state and handles the queued events. The Input
// hook does this every frame; installed with the first UI object or input call after Engine::Init.
void Update();
// Makes sure the UI's frame hooks are installed for the current engine run.
void EnsureInstalled();
// Forgets all state and queued events.
void Reset();

} // namespace Input
