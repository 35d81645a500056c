#pragma once
// One channel of the game's sound (music, effects or voice) on an object with an AudioSource (added
// when missing). Its volume (0..1) is the player's setting, kept in the preference store under
// `saveKey` as it is (not hashed); each player of a scene has its own key.
//
// A looping source plays one clip at a time and Play switches it; a non-looping source layers
// one-shots. Nothing plays at volume 0: music going silent holds its place and goes on when it can
// be heard again, effects still sounding stop. A looping player asked to play at volume 0 (or while
// silenced) keeps the clip and starts it once it can be heard, so music switched on after a start
// with music off plays.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/audio/AudioSource.h"

#include <string>

class AudioClip;

class AudioPlayer : public MonoBehaviour {
  public:
    static constexpr const char* BACKGROUND_MUSIC = "Audio/backgroundmusic";

    // Set before the player is created (template properties are): read when it is created.
    std::string saveKey = "Vol";
    float defalutVol = 1;
    // The background-music player: loops and starts BACKGROUND_MUSIC when created.
    bool isBG = false;

    // Loads the sound resource at `clipPath` ("Audio/button"); a missing one is logged and nothing
    // plays.
    void Play(const std::string& clipPath);
    void Play(AudioClip* clip);
    void Stop();

    float Vol() const { return vol; }
    // Clamped to 0..1; applied to the source and written to the preference store.
    void SetVol(float volume);

    // A silence that is not the player's setting (an advert video): the volume and its preference
    // stay as they are.
    void SetSilenced(bool silenced);
    bool silenced() const { return silencedFlag; }
    // The volume heard now: 0 while silenced.
    float EffectiveVol() const { return silencedFlag ? 0.f : vol; }

    // The clip a looping player plays (or keeps for later); nullptr when none.
    AudioClip* currentClip() const { return wanted; }
    AudioSource* source() const { return audioSource.Get(); }
    bool isLooping() const;

    // Registers the class for templates: saveKey, defalutVol, isBG.
    static void Register();

  protected:
    void Awake() override;
    void Start() override;

  private:
    void Apply();
    // Starts the kept clip of a looping player when it can be heard and is not playing.
    void ResumeWanted();

    float vol = 1;
    bool silencedFlag = false;
    bool heldBySilence = false; // a looping clip paused because the player went silent
    AudioClip* wanted = nullptr;
    Ref<AudioSource> audioSource;
};
