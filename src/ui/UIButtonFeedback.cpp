#include "ui/UIButtonFeedback.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "ui/AudioManager.h"
#include "ui/AutoAudioBtn.h"
#include "ui/LetterboxTint.h"
#include "ui/ShowByLang.h"
#include "ui/TextHelper.h"
#include "ui/TextResize.h"
#include "ui/TweenOnUIShow.h"
#include "json/JToken.h"

namespace {

// A scale factor: one number for all axes, [x, y] (z 1) or [x, y, z].
struct ScaleFactor {
    Vector3 v = Vector3::one();
};

Vector3 Times(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

} // namespace

// Tries a plain number first; that failure only means trying the vector form, so its message goes
// to `ignored`. 0.9 gives {0.9, 0.9, 0.9}, and [0.9, 0.8] gives {0.9, 0.8, 1}.
template <> struct TemplateValue<ScaleFactor> {
    static bool Parse(const JToken& json, ScaleFactor& out, std::string& error) {
        float s = 0;
        std::string ignored;
        if (TemplateValue<float>::Parse(json, s, ignored)) {
            out.v = {s, s, s};
            return true;
        }
        if (!TemplateValue<Vector3>::Parse(json, out.v, error)) {
            error = "expected a scale factor: a number, [x, y] or [x, y, z]";
            return false;
        }
        // As a factor, a z of 1 leaves the target's depth scale alone, whatever the vector parser
        // put there for two elements.
        if (JArrayPtr a = json.GetArray(); a && a->Count() == 2) out.v.z = 1;
        return true;
    }
};

// ---- the shared press logic

Transform* UIButtonTween::Target() const {
    if (GameObject* g = tweenTarget.Get()) return g->transform();
    return transform();
}

void UIButtonTween::Start() {
    EnsureRest();
}

// Captures once, from Start or the first Go, so a pose in mid-motion isn't taken for the rest
// value. Without a target `restKnown` stays false and the next call tries again.
void UIButtonTween::EnsureRest() {
    if (restKnown) return;
    if (Transform* t = Target()) {
        CaptureRest(t);
        restKnown = true;
    }
}

// The tween is killed before the snap so that it can't write over the rest value. If nothing was
// captured yet, the target is left alone, since the subclass's stored value is still its default.
void UIButtonTween::OnDisable() {
    if (running) running->Kill();
    running = nullptr;
    if (restKnown)
        if (Transform* t = Target()) Set(t, Pose::Rest);
}

void UIButtonTween::Go(Pose pose) {
    // OnDisable has already put the target at rest; an event handled after that would move it away
    // again.
    if (!isActiveAndEnabled()) return;
    EnsureRest();
    Transform* t = Target();
    if (!t || !restKnown) return;
    // Two live tweens would write the same property, so the old one ends first, also when the new
    // pose is set at once.
    if (running) running->Kill();
    running = nullptr;
    if (duration <= 0) {
        Set(t, pose);
        return;
    }
    running = TweenTo(t, pose, duration)->SetEase(Ease::Linear)->SetUpdate(true);
}

void UIButtonTween::OnPointerEnter(PointerEventData&) {
    Go(Pose::Hover);
}
void UIButtonTween::OnPointerExit(PointerEventData&) {
    Go(Pose::Rest);
}
void UIButtonTween::OnPointerDown(PointerEventData&) {
    Go(Pose::Pressed);
}
// Goes to rest even if the pointer is still over the button; the hover pose returns with the next
// enter event.
void UIButtonTween::OnPointerUp(PointerEventData&) {
    Go(Pose::Rest);
}

// ---- scale

Vector3 UIButtonScale::Value(Pose pose) const {
    switch (pose) {
    case Pose::Pressed:
        // Multiplying keeps a mirrored button mirrored: a rest x of -1 becomes -0.95 with the
        // default factor.
        return Times(restScale, pressed);
    case Pose::Hover:
        return Times(restScale, hover);
    case Pose::Rest:
        break;
    }
    return restScale;
}
void UIButtonScale::CaptureRest(Transform* target) {
    restScale = target->localScale();
}
void UIButtonScale::Set(Transform* target, Pose pose) {
    target->SetLocalScale(Value(pose));
}
PropertyTween* UIButtonScale::TweenTo(Transform* target, Pose pose, float seconds) {
    return Tween::Scale(target, Value(pose), seconds);
}

// ---- offset

Vector3 UIButtonOffset::Value(Pose pose) const {
    switch (pose) {
    case Pose::Pressed:
        // With the default offset, a rest position of (10, 5, 0) gives (12, 3, 0).
        return restPosition + pressed;
    case Pose::Hover:
        return restPosition + hover;
    case Pose::Rest:
        break;
    }
    return restPosition;
}
void UIButtonOffset::CaptureRest(Transform* target) {
    restPosition = target->localPosition();
}
void UIButtonOffset::Set(Transform* target, Pose pose) {
    target->SetLocalPosition(Value(pose));
}
PropertyTween* UIButtonOffset::TweenTo(Transform* target, Pose pose, float seconds) {
    return Tween::MoveLocal(target, Value(pose), seconds);
}

// ---- rotation

Vector3 UIButtonRotation::Value(Pose pose) const {
    switch (pose) {
    case Pose::Pressed:
        // Plain addition per axis: a rest z of 350 with a pressed z of 20 gives 370, not 10.
        return restEuler + pressed;
    case Pose::Hover:
        return restEuler + hover;
    case Pose::Rest:
        break;
    }
    return restEuler;
}
void UIButtonRotation::CaptureRest(Transform* target) {
    restEuler = target->localEulerAngles();
}
void UIButtonRotation::Set(Transform* target, Pose pose) {
    target->SetLocalEulerAngles(Value(pose));
}
PropertyTween* UIButtonRotation::TweenTo(Transform* target, Pose pose, float seconds) {
    // All three angles, straight from the current ones (no wrapping), bound to the target's life.
    Ref<Transform> ref(target);
    // The lambdas hold a Ref rather than the raw pointer, so a step that runs after the target is
    // gone reads zeros and writes nothing.
    return Tween::To([ref]() { return ref ? ref->localEulerAngles() : Vector3{}; },
                     [ref](Vector3 e) {
                         if (ref) ref->SetLocalEulerAngles(e);
                     },
                     Value(pose), seconds)
        ->SetTarget(target);
}

// ---- activate

void UIButtonActivate::Awake() {
    button = GetComponent<Button>();
    if (!button) return;
    Ref<UIButtonActivate> self(this);
    listener = button->onClick.AddListener([self] {
        // The button calls this listener directly, so the behaviour has to check for itself that
        // it still exists and is enabled.
        if (self && self->enabled()) self->Apply();
    });
}

void UIButtonActivate::OnDestroy() {
    if (button) button->onClick.RemoveListener(listener);
    listener = 0;
}

void UIButtonActivate::OnPointerClick(PointerEventData&) {
    // With a Button the listener does the work; applying here too would make a tap count without
    // the button's onClick.
    if (!button) Apply();
}

void UIButtonActivate::Apply() {
    if (target) target->SetActive(state);
}

// ---- defaults and registration

namespace UIButtonFeedback {

void AddDefaults(Button* button) {
    if (!button) return;
    GameObject* g = button->gameObject();
    // Looking up the base class covers the three motions in one check. Both checks make repeated
    // calls harmless, which matters because UIPool::Spawn runs this on reused instances too.
    if (!g->GetComponent<UIButtonTween>()) g->AddComponent<UIButtonScale>();
    if (!g->GetComponent<AutoAudioBtn>()) g->AddComponent<AutoAudioBtn>();
}

void AddDefaultsToAll(GameObject* root) {
    if (!root) return;
    for (Button* button : root->GetComponentsInChildren<Button>(true))
        AddDefaults(button);
}

} // namespace UIButtonFeedback

namespace {

// `V` is the type a template value is parsed as, while the fields are Vector3 in each case.
// ScaleFactor lets UIButtonScale accept a single number or a pair, and is unwrapped when stored.
template <class T, class V> void MotionProperties(ComponentRegistration<T> r) {
    r.template Reference<GameObject>("tweenTarget", [](T& b, GameObject* g) { b.tweenTarget = g; })
        .template Property<float>("duration", [](T& b, float d) { b.duration = d; })
        .template Property<V>("pressed",
                              [](T& b, const V& v) {
                                  if constexpr (std::is_same_v<V, ScaleFactor>)
                                      b.pressed = v.v;
                                  else
                                      b.pressed = v;
                              })
        .template Property<V>("hover", [](T& b, const V& v) {
            if constexpr (std::is_same_v<V, ScaleFactor>)
                b.hover = v.v;
            else
                b.hover = v;
        });
}

} // namespace

void RegisterPresentationComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    AudioManager::Register();
    AutoAudioBtn::Register();
    LetterboxTint::Register();
    MotionProperties<UIButtonScale, ScaleFactor>(ComponentRegistry::Register<UIButtonScale>("UIButtonScale"));
    MotionProperties<UIButtonOffset, Vector3>(ComponentRegistry::Register<UIButtonOffset>("UIButtonOffset"));
    MotionProperties<UIButtonRotation, Vector3>(
        ComponentRegistry::Register<UIButtonRotation>("UIButtonRotation"));
    ComponentRegistry::Register<UIButtonActivate>("UIButtonActivate")
        .Reference<GameObject>("target", [](UIButtonActivate& b, GameObject* g) { b.target = g; })
        .Property<bool>("state", [](UIButtonActivate& b, bool v) { b.state = v; });
    TweenOnUIShow::Register();
    TextHelper::Register();
    TextResize::Register();
    ShowByLang::Register();
}
