#pragma once
// The scene's sound: a music, an effects and a voice player, the game's effect clips, and the
// music muting around advert videos. One per scene; the latest created is `Ins`.
//
// Players and clips not given (by a template or by code before the object is activated) are made
// when it is created: child objects "MusicPlayer" (looping, the background music, preference
// MUSIC_VOL_KEY), "SfxPlayer" (SFX_VOL_KEY) and "VoicePlayer" (VOICE_VOL_KEY), and the clips from
// "Audio/<name>". Registered for templates as "AudioManager".
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "ui/AudioPlayer.h"

#include <string>
#include <vector>

class AudioClip;

class AudioManager : public MonoBehaviour {
  public:
    static inline Ref<AudioManager> Ins;

    static constexpr const char* MUSIC_VOL_KEY = "MusicVol";
    static constexpr const char* SFX_VOL_KEY = "SoundVol";
    static constexpr const char* VOICE_VOL_KEY = "VoiceVol";

    Ref<AudioPlayer> MusicPlayer;
    Ref<AudioPlayer> SfxPlayer;
    Ref<AudioPlayer> VoicePlayer;
    // Music resource paths PlayRandomMusic draws from.
    std::vector<std::string> MusicList = {"Audio/backgroundmusic", "Audio/music_1", "Audio/music_2"};

    AudioClip* Block_Fly = nullptr;
    AudioClip* Block_Destroy = nullptr;
    AudioClip* Game_Win = nullptr;
    AudioClip* GetCoin = nullptr;
    AudioClip* Game_Lose = nullptr; // the tray filled
    AudioClip* StarPop = nullptr;   // a star of the win screen sits down
    AudioClip* BtnClick = nullptr;

    // Whether music was on when the running advert video started.
    bool musicIsOn = false;

    // A uniformly drawn entry of MusicList on the music player (nothing with an empty list).
    void PlayRandomMusic();
    // At the end of each pass of a piece the music goes on with another entry of MusicList (drawn
    // uniformly among the others), so an hour of play hears the pieces in a changing order rather
    // than one loop over and over. A list of one loops it.
    void PlayNextMusic();
    // An advert video starts: music at full volume goes silent for the video (the player's setting
    // is kept, so a video cut short by the app's end leaves music on). Otherwise nothing changes.
    void VideoPlayStart();
    // The video ended or was cancelled: music silenced by VideoPlayStart comes back with a random
    // piece of the list.
    void VideoPlayCancel();

    // The music and sound switches of the menus: on while the player's volume is above 0; switching
    // sets the volume to 1 or 0.
    bool IsMusicOn() const;
    void SetMusicOn(bool on);
    bool IsSoundOn() const;
    void SetSoundOn(bool on);

    // Effects through the effects player (nothing without one), by clip or by resource path.
    static void PlaySfx(AudioClip* clip);
    static void PlaySfx(const std::string& clipPath);

    // Registers AudioManager and AudioPlayer for templates. AudioManager's properties:
    // MusicPlayer, SfxPlayer, VoicePlayer (references to nodes with an AudioPlayer), MusicList (an
    // array of resource paths), Block_Fly, Block_Destroy, Game_Win, GetCoin, Game_Lose, StarPop, BtnClick
    // (resource paths of clips).
    static void Register();

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    float musicAt = 0; // the music's position last frame, to see a pass end
    Ref<AudioPlayer> MakePlayer(const char* name, const char* saveKey, bool music);
};
