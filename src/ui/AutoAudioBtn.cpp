#include "ui/AutoAudioBtn.h"

#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "ui/AudioManager.h"

void AutoAudioBtn::Awake() {
    button = GetComponent<Button>();
    if (!button) return;
    Ref<AutoAudioBtn> self(this);
    listener = button->onClick.AddListener([self] {
        // The button's own listeners may have closed the screen: the sound does not need the object
        // to be active, only the behaviour to exist and be switched on.
        if (self && self->enabled()) self->PlayClick();
    });
}

void AutoAudioBtn::OnDestroy() {
    if (button) button->onClick.RemoveListener(listener);
    listener = 0;
}

void AutoAudioBtn::OnPointerClick(PointerEventData&) {
    if (button) return; // the button's click listener plays it
    if (auto* selectable = GetComponent<Selectable>(); selectable && !selectable->IsInteractable()) return;
    PlayClick();
}

void AutoAudioBtn::PlayClick() {
    if (!AudioClipPath.empty()) AudioManager::PlaySfx(AudioClipPath);
}

void AutoAudioBtn::Register() {
    ComponentRegistry::Register<AutoAudioBtn>("AutoAudioBtn")
        .Property<std::string>("AudioClipPath",
                               [](AutoAudioBtn& b, const std::string& path) { b.AudioClipPath = path; });
}
