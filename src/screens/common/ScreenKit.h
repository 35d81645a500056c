#pragma once
// Small helpers every screen uses: the icon atlas, one-shot sound cues, typed event arguments,
// showing or hiding a part that may be missing from its template, and wiring a button to an action.
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "events/ClientEvent.h"
#include "ui/AudioManager.h"
#include "ui/AudioPlayer.h"

#include <any>
#include <cstddef>

namespace ScreenKit {

// The atlas of item, prop and currency pictures.
inline constexpr const char* ICON_ATLAS = "UI/Atlas/Icon";

// Plays one of the audio manager's clips on its effects player; nothing while there is no audio.
inline void PlaySfx(AudioClip* AudioManager::*clip) {
    AudioManager* audio = AudioManager::Ins.Get();
    if (audio && audio->SfxPlayer) audio->SfxPlayer->Play(audio->*clip);
}

// The event's argument at `index` when it is a T; null when it is missing or of another type.
template <class T> const T* Arg(const EventArgs& args, std::size_t index) {
    return index < args.size() ? std::any_cast<T>(&args[index]) : nullptr;
}

// Shows or hides a part; a part the template lacks is left alone.
inline void SetActive(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// Runs `action` of `screen` on each click of `button`, while the screen lives.
template <class D> void Wire(const Ref<Button>& button, D* screen, void (D::*action)()) {
    if (!button) return;
    Ref<D> self(screen);
    button->onClick.AddListener([self, action] {
        if (D* d = self.Get()) (d->*action)();
    });
}

} // namespace ScreenKit
