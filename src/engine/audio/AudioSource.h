#pragma once
// A sound source on a GameObject: one main clip (Play/Stop, optionally looping) and any number of
// one-shots layered over it. Destroying or deactivating the object stops its sounds.
#include "engine/MonoBehaviour.h"

#include <vector>

class AudioClip;

class AudioSource : public MonoBehaviour {
  public:
    AudioSource() = default;
    ~AudioSource() override;

    // The main clip. Changing it does not stop what plays.
    AudioClip* clip = nullptr;
    bool loop = false;
    // Takes effect at the next Play / PlayOneShot.
    bool mute = false;

    // 0..1 (clamped); the main clip follows at once, one-shots keep the volume they started with.
    void SetVolume(float volume);
    float volume() const { return vol; }

    // Starts the main clip from the beginning (restarts it when playing). No clip, or the source
    // not active and enabled: nothing.
    void Play();
    // Plays `clip` once over whatever plays, at volume * volumeScale. Null: nothing.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // A one-shot of `shot` is sounding now (what a scene's effects just played).
    bool IsSounding(const AudioClip* shot) const;
    // The main clip or a one-shot is sounding (paused counts as not playing).
    bool isPlaying() const;
    // Position in the main clip, seconds.
    float time() const;

  protected:
    void OnDisable() override;

  private:
    friend struct AudioAccess;
    float vol = 1;
    bool sourcePaused = false;
    struct Shot {
        int id;
        const AudioClip* clip;
    };
    std::vector<Shot> voiceIds; // one-shots
    int mainVoice = 0;          // 0: none
};
