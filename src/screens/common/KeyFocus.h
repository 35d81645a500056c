#pragma once
// Keyboard play: a focus that the arrow keys move over what a player can tap now, Enter or Space
// taps it, and shortcut keys that press a screen's buttons.
//
// What is focusable: every active, interactable button whose centre a pointer tap would reach (so
// the buttons of the topmost screen or dialog, never those under a dialog's backdrop), and the
// objects the screens register while they are shown (the play screen's tappable tiles). A tap on
// the focus goes through the object's click handlers as a pointer's click does (a button's onClick,
// BlockItem::Tap). The focused object also gets pointer enter and exit, so a tile lifts under the
// focus as under a resting finger.
//
// The ring is drawn only while the keyboard leads: the first arrow key (or Enter) shows it on the
// object nearest the screen's centre, a pointer press or move hides it. When the focused object
// stops being focusable (a tapped tile, a dialog that closed), the focus moves to the focusable
// object nearest to where it was.
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/Input.h"

#include <functional>
#include <memory>
#include <vector>

class GameObject;
class Image;

class KeyFocus : public MonoBehaviour {
  public:
    // Drawn over every screen of the stacks and below the toasts.
    static constexpr int CANVAS_ORDER = 900;
    // Design pixels the ring stands out of its object's rect on each side.
    static constexpr float RING_PAD = 10;

    // The objects a screen adds to the focusable ones, asked every frame the keyboard leads. Only
    // those that are tappable now (a covered tile never is).
    using Provider = std::function<std::vector<GameObject*>()>;
    struct Hotkey {
        KeyCode key;
        Ref<GameObject> target; // pressed when focusable (on the top screen, interactable)
    };
    // A screen's entry, in force while it lives.
    class Registration {
      public:
        Registration(Provider provider, std::vector<Hotkey> hotkeys);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

      private:
        friend class KeyFocus;
        Provider provider;
        std::vector<Hotkey> hotkeys;
    };
    static std::unique_ptr<Registration> Register(Provider provider, std::vector<Hotkey> hotkeys = {});

    // Creates the focus object in the loaded scene when there is none.
    static void Attach();
    static Ref<KeyFocus> Ins;

    // What the arrows move over now, in no particular order.
    static std::vector<GameObject*> Focusable();
    // The candidate that an arrow in `direction` (canvas units, y up) reaches from the rect at
    // `from`: the nearest ahead, sideways distance counting twice; -1 when none lies ahead.
    static int Next(const std::vector<Rect>& candidates, Rect from, Vector2 direction);

    GameObject* Focused() const { return shown ? focused.Get() : nullptr; }
    bool RingShown() const;
    // Shows the ring on `target` (the gallery, tests); null hides it.
    void FocusOn(GameObject* target);
    // Handles the keys of this frame (Update calls it).
    void HandleKeys();

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Move(Vector2 direction);
    void Tap();
    void SetFocus(GameObject* target);
    void Hide();
    void PlaceRing();

    Ref<GameObject> focused;
    Ref<Image> ring;
    Rect lastRect;
    bool shown = false;
    Vector2 pointerAt;
};
