/*
 * Drives one AudioSource from two inputs, the saved volume and the temporary silence, which
 * EffectiveVol combines. After either changes, Apply pushes the result to the source and pauses or
 * stops it at 0, then ResumeWanted restarts looping music that can be heard again. The field
 * wanted remembers the looping clip, and heldBySilence tells a pause made here from a clip that
 * never started.
 */
#include "ui/AudioPlayer.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/template/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

void AudioPlayer::Awake() {
    audioSource = GetComponent<AudioSource>();
    if (!audioSource) audioSource = gameObject()->AddComponent<AudioSource>();
    if (isBG) audioSource->loop = true;
    // A stored value that is not a number falls back to the default; others are clamped.
    const float stored = PlayerPrefs::GetFloat(saveKey, defalutVol);
    const float fallback = std::isfinite(defalutVol) ? std::clamp(defalutVol, 0.f, 1.f) : 1.f;
    // The finite check comes before the clamp because clamping NaN gives NaN. A stored 1.7 becomes
    // 1; a stored NaN with a default of 0.5 gives 0.5.
    vol = std::isfinite(stored) ? std::clamp(stored, 0.f, 1.f) : fallback;
    Apply();
}

void AudioPlayer::Start() {
    if (isBG) Play(std::string(BACKGROUND_MUSIC));
}

bool AudioPlayer::isLooping() const {
    // Follows the source's loop flag, not isBG, so any player on a looping source behaves as
    // music.
    return audioSource && audioSource->loop;
}

void AudioPlayer::Play(const std::string& clipPath) {
    if (clipPath.empty()) return;
    Play(Resources::Load<AudioClip>(clipPath));
}

void AudioPlayer::Play(AudioClip* clip) {
    if (!clip || !audioSource) return;
    if (isLooping()) {
        audioSource->Stop();
        // The old clip's pause must not carry over, or ResumeWanted would try to unpause a clip
        // that has not started.
        heldBySilence = false;
        audioSource->clip = clip;
        wanted = clip;
        if (EffectiveVol() > 0) audioSource->Play();
        return;
    }
    // An effect asked for while silent is dropped, not kept for later.
    if (EffectiveVol() <= 0) return;
    audioSource->PlayOneShot(clip);
}

void AudioPlayer::Stop() {
    // Without this, the next volume change would start the stopped clip again.
    wanted = nullptr;
    heldBySilence = false;
    if (audioSource) audioSource->Stop();
}

void AudioPlayer::SetVol(float volume) {
    if (!std::isfinite(volume)) {
        Debug::LogError("AudioPlayer '" + saveKey + "': volume is not a number; kept " + std::to_string(vol));
        return;
    }
    vol = std::clamp(volume, 0.f, 1.f);
    Apply();
    PlayerPrefs::SetFloat(saveKey, vol);
    ResumeWanted();
}

void AudioPlayer::SetSilenced(bool silenced) {
    silencedFlag = silenced;
    Apply();
    ResumeWanted();
}

void AudioPlayer::Apply() {
    if (!audioSource) return;
    audioSource->SetVolume(EffectiveVol());
    if (EffectiveVol() > 0) return;
    // Silent: music holds its place, effects that still sound stop.
    if (!isLooping()) {
        audioSource->Stop();
    } else if (audioSource->isPlaying()) {
        audioSource->Pause();
        heldBySilence = true;
    }
}

void AudioPlayer::ResumeWanted() {
    if (!audioSource || !isLooping() || EffectiveVol() <= 0) return;
    if (heldBySilence) {
        heldBySilence = false;
        audioSource->UnPause();
    }
    // Covers a clip that was chosen while silent and so has never played; one resumed above keeps
    // its position.
    if (wanted && !audioSource->isPlaying()) {
        audioSource->clip = wanted;
        audioSource->Play();
    }
}

void AudioPlayer::Register() {
    ComponentRegistry::Register<AudioPlayer>("AudioPlayer")
        .Property<std::string>("saveKey", [](AudioPlayer& p, const std::string& key) { p.saveKey = key; })
        .Property<float>("defalutVol", [](AudioPlayer& p, float v) { p.defalutVol = v; })
        .Property<bool>("isBG", [](AudioPlayer& p, bool v) { p.isBG = v; });
}
