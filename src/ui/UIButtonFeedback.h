#pragma once
// Tactile feedback of buttons. UIButtonScale, UIButtonOffset and UIButtonRotation move a target
// (their own object unless `tweenTarget` is set) while the pointer presses or hovers it:
//   press                 -> the pressed value
//   release, pointer exit -> the rest value
//   pointer enter         -> the hover value
// Each change runs for `duration` seconds of unscaled time (buttons answer while the game is paused)
// with a linear curve and replaces the running one, so rapid presses never drift: every release
// ends exactly on the rest value. The rest value is the target's value when the behaviour starts
// (or at its first pointer event, if that comes earlier). Disabling the behaviour stops its
// animation and puts the target back at rest at once.
//
// UIButtonActivate sets an object's active state when tapped.
//
// UIButtonFeedback::AddDefaults gives buttons the standard feedback: the press scale and the click
// sound (AutoAudioBtn).
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"

class Button;
class GameObject;
class Transform;

class UIButtonTween : public MonoBehaviour,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IPointerDownHandler,
                      public IPointerUpHandler {
  public:
    // The object that moves; nullptr: this behaviour's own.
    Ref<GameObject> tweenTarget;
    // Seconds per change.
    float duration = 0.2f;

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

    // The transform that moves.
    Transform* Target() const;
    bool isAnimating() const { return static_cast<bool>(running); }

  protected:
    enum class Pose { Rest, Pressed, Hover };

    void Start() override;
    void OnDisable() override;

    // Reads the rest value from `target`.
    virtual void CaptureRest(Transform* target) = 0;
    // Puts `target` at `pose` at once.
    virtual void Set(Transform* target, Pose pose) = 0;
    // A tween of `target` to `pose` over `seconds`.
    virtual PropertyTween* TweenTo(Transform* target, Pose pose, float seconds) = 0;

  private:
    void EnsureRest();
    void Go(Pose pose);

    bool restKnown = false;
    TweenRef running;
};

// Pressed and hover are factors of the rest scale, per axis: a button at rest scale 2 pressed goes to
// 1.9, and comes back to exactly 2.
class UIButtonScale : public UIButtonTween {
  public:
    UIButtonScale() { duration = 0.1f; }
    Vector3 pressed{0.95f, 0.95f, 0.95f};
    Vector3 hover{1, 1, 1};
    Vector3 rest() const { return restScale; }

  protected:
    void CaptureRest(Transform* target) override;
    void Set(Transform* target, Pose pose) override;
    PropertyTween* TweenTo(Transform* target, Pose pose, float seconds) override;

  private:
    Vector3 Value(Pose pose) const;
    Vector3 restScale = Vector3::one();
};

// Pressed and hover are offsets from the rest local position, in the parent's units.
class UIButtonOffset : public UIButtonTween {
  public:
    Vector3 pressed{2, -2, 0};
    Vector3 hover{0, 0, 0};
    Vector3 rest() const { return restPosition; }

  protected:
    void CaptureRest(Transform* target) override;
    void Set(Transform* target, Pose pose) override;
    PropertyTween* TweenTo(Transform* target, Pose pose, float seconds) override;

  private:
    Vector3 Value(Pose pose) const;
    Vector3 restPosition;
};

// Pressed and hover are turns (Euler degrees) added to the rest local rotation.
class UIButtonRotation : public UIButtonTween {
  public:
    Vector3 pressed{0, 0, 0};
    Vector3 hover{0, 0, 0};
    Vector3 rest() const { return restEuler; }

  protected:
    void CaptureRest(Transform* target) override;
    void Set(Transform* target, Pose pose) override;
    PropertyTween* TweenTo(Transform* target, Pose pose, float seconds) override;

  private:
    Vector3 Value(Pose pose) const;
    Vector3 restEuler;
};

// On a tap, `target` becomes active (`state` true) or inactive. On an object with a Button it
// follows the button's clicks, elsewhere every click that reaches the object.
class UIButtonActivate : public MonoBehaviour, public IPointerClickHandler {
  public:
    Ref<GameObject> target;
    bool state = true;

    void OnPointerClick(PointerEventData& e) override;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Apply();
    Ref<Button> button;
    int listener = 0;
};

namespace UIButtonFeedback {

// Gives `button` the standard feedback: a UIButtonScale unless its object already has a press
// motion (UIButtonScale, UIButtonOffset or UIButtonRotation), and the click sound unless it already
// has an AutoAudioBtn (a template opts out with an AutoAudioBtn of empty AudioClipPath, or a
// UIButtonScale with "enabled": false).
void AddDefaults(Button* button);
// The same for every Button in the tree under `root`, inactive ones included. Screens call it once
// per instance, after the template is built.
void AddDefaultsToAll(GameObject* root);

} // namespace UIButtonFeedback

// Registers the behaviours of src/ui's audio, button feedback and labels for templates:
// AudioManager, AudioPlayer, AutoAudioBtn, UIButtonScale, UIButtonOffset, UIButtonRotation,
// UIButtonActivate, TweenOnUIShow, TextHelper, TextResize, ShowByLang. Call once at start-up,
// before templates are loaded; calling it again does nothing.
void RegisterPresentationComponents();
