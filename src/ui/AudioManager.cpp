#include "ui/AudioManager.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/template/ComponentRegistry.h"
#include "json/JToken.h"

namespace {

// A type of its own, so that the parser below applies to this property alone and not to every
// vector of strings.
struct MusicListValue {
    std::vector<std::string> paths;
};

} // namespace

template <> struct TemplateValue<MusicListValue> {
    static bool Parse(const JToken& json, MusicListValue& out, std::string& error) {
        JArrayPtr array = json.GetArray();
        if (!array) {
            error = "expected an array of music resource paths";
            return false;
        }
        out.paths.clear();
        // Stops at the first entry that is not a text, with the earlier ones already in out. An
        // empty array is accepted and leaves PlayRandomMusic with nothing to draw.
        for (const auto& item : *array) {
            const std::string* path = item ? item->GetString() : nullptr;
            if (!path) {
                error = "expected music resource paths (texts) in the array";
                return false;
            }
            out.paths.push_back(*path);
        }
        return true;
    }
};

void AudioManager::Awake() {
    if (Ins && Ins.Get() != this) Debug::LogWarning("AudioManager: a second one was created; it takes over");
    Ins = this;
    if (!MusicPlayer) MusicPlayer = MakePlayer("MusicPlayer", MUSIC_VOL_KEY, true);
    if (!SfxPlayer) SfxPlayer = MakePlayer("SfxPlayer", SFX_VOL_KEY, false);
    if (!VoicePlayer) VoicePlayer = MakePlayer("VoicePlayer", VOICE_VOL_KEY, false);
    struct ClipSlot {
        AudioClip*& clip;
        const char* path;
    } clips[] = {{Block_Fly, "Audio/Block_Fly"}, {Block_Destroy, "Audio/Block_Destroy"},
                 {Game_Win, "Audio/Game_Win"},   {GetCoin, "Audio/GetCoin"},
                 {Game_Lose, "Audio/Game_Lose"}, {StarPop, "Audio/StarPop"},
                 {BtnClick, "Audio/BtnClick"}};
    for (auto& slot : clips)
        if (!slot.clip) slot.clip = Resources::Load<AudioClip>(slot.path);
}

void AudioManager::OnDestroy() {
    // When a newer manager has taken over, Ins points to that one and must survive the end of the
    // old one.
    if (Ins.Get() == this) Ins = nullptr;
}

// The source is added before the player, whose Awake then finds it instead of adding another.
// saveKey and isBG must be set before the final SetActive(true), because Awake reads both: set
// later, the volume would come from the default key "Vol".
Ref<AudioPlayer> AudioManager::MakePlayer(const char* name, const char* saveKey, bool music) {
    GameObject* child = GameObject::Create(name, gameObject());
    // Built inactive so the player reads its own key when it wakes.
    child->SetActive(false);
    child->AddComponent<AudioSource>()->loop = music;
    AudioPlayer* player = child->AddComponent<AudioPlayer>();
    player->saveKey = saveKey;
    player->isBG = music;
    child->SetActive(true);
    return player;
}

void AudioManager::PlayRandomMusic() {
    // The index is used without a range check, so an empty list has to return before the draw.
    if (!MusicPlayer || MusicList.empty()) return;
    const int index = Random::Range(0, static_cast<int>(MusicList.size()));
    MusicPlayer->Play(MusicList[static_cast<size_t>(index)]);
}

void AudioManager::PlayNextMusic() {
    if (!MusicPlayer || MusicList.empty()) return;
    AudioClip* playing = MusicPlayer->currentClip();
    std::vector<size_t> others;
    for (size_t i = 0; i < MusicList.size(); ++i)
        if (!playing || MusicList[i] != playing->name()) others.push_back(i);
    if (others.empty()) return; // the only piece loops on
    const size_t pick = others[static_cast<size_t>(Random::Range(0, static_cast<int>(others.size())))];
    MusicPlayer->Play(MusicList[pick]);
}

void AudioManager::Update() {
    AudioSource* source = MusicPlayer ? MusicPlayer->source() : nullptr;
    if (!source || !source->isPlaying()) {
        musicAt = 0;
        return;
    }
    const float at = source->time();
    // The looping source went round: that pass is over.
    const bool wrapped = at + 1.0f < musicAt;
    musicAt = at;
    if (wrapped) {
        PlayNextMusic();
        musicAt = 0;
    }
}

void AudioManager::VideoPlayStart() {
    // Vol is the player's setting, not the volume heard. At 0.5 the music plays on through the
    // video, and musicIsOn stays false so that the cancel does not switch the piece.
    if (MusicPlayer && MusicPlayer->Vol() >= 1) {
        musicIsOn = true;
        MusicPlayer->SetSilenced(true);
    } else {
        musicIsOn = false;
    }
}

void AudioManager::VideoPlayCancel() {
    if (!musicIsOn) return;
    // Once: a second cancel must not bring back music the player switched off meanwhile.
    musicIsOn = false;
    if (!MusicPlayer) return;
    MusicPlayer->SetSilenced(false);
    // If the music was switched off during the video, the volume is 0 here and the drawn piece is
    // only kept, to start when the music is switched on.
    PlayRandomMusic();
}

bool AudioManager::IsMusicOn() const {
    // Reads the setting rather than EffectiveVol, so the menu still shows music as on while a
    // video silences it.
    return MusicPlayer && MusicPlayer->Vol() > 0;
}

void AudioManager::SetMusicOn(bool on) {
    if (MusicPlayer) MusicPlayer->SetVol(on ? 1.f : 0.f);
}

bool AudioManager::IsSoundOn() const {
    return SfxPlayer && SfxPlayer->Vol() > 0;
}

void AudioManager::SetSoundOn(bool on) {
    if (SfxPlayer) SfxPlayer->SetVol(on ? 1.f : 0.f);
}

void AudioManager::PlaySfx(AudioClip* clip) {
    if (Ins && Ins->SfxPlayer) Ins->SfxPlayer->Play(clip);
}

void AudioManager::PlaySfx(const std::string& clipPath) {
    if (Ins && Ins->SfxPlayer) Ins->SfxPlayer->Play(clipPath);
}

void AudioManager::Register() {
    AudioPlayer::Register();
    auto clip = [](AudioClip* AudioManager::*member) {
        return [member](AudioManager& m, const std::string& path) {
            m.*member = path.empty() ? nullptr : Resources::Load<AudioClip>(path);
        };
    };
    ComponentRegistry::Register<AudioManager>("AudioManager")
        .Reference<AudioPlayer>("MusicPlayer", [](AudioManager& m, AudioPlayer* p) { m.MusicPlayer = p; })
        .Reference<AudioPlayer>("SfxPlayer", [](AudioManager& m, AudioPlayer* p) { m.SfxPlayer = p; })
        .Reference<AudioPlayer>("VoicePlayer", [](AudioManager& m, AudioPlayer* p) { m.VoicePlayer = p; })
        .Property<MusicListValue>("MusicList",
                                  [](AudioManager& m, const MusicListValue& v) { m.MusicList = v.paths; })
        .Property<std::string>("Block_Fly", clip(&AudioManager::Block_Fly))
        .Property<std::string>("Block_Destroy", clip(&AudioManager::Block_Destroy))
        .Property<std::string>("Game_Win", clip(&AudioManager::Game_Win))
        .Property<std::string>("GetCoin", clip(&AudioManager::GetCoin))
        .Property<std::string>("Game_Lose", clip(&AudioManager::Game_Lose))
        .Property<std::string>("StarPop", clip(&AudioManager::StarPop))
        .Property<std::string>("BtnClick", clip(&AudioManager::BtnClick));
}
