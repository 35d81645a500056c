// The audio backend.
//
// Supports: clips decoded once to 44.1 kHz 16-bit stereo (WAV files when first heard), any number
// of voices on mixer channels (grown on demand), per-voice volume, loop, pause, global pause and
// master volume. Voice time is tracked from the engine's unscaled frame time, the same with a
// device and without, so isPlaying and durations behave identically in headless tests. Silent mode
// uses SDL's dummy audio driver: nothing reaches a speaker, and WAV files are never decoded (their
// lengths come from the header). A silent run opens the mixer only when a clip needs it (one made
// of samples, a file that is not WAV); SDL2_mixer is opened with the mixer, not at start-up.
#include "engine/audio/Audio.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SharedLibrary.h"
#include "engine/Time.h"
#include "engine/audio/AudioInternal.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string_view>

using AudioDetail::Mixer;

namespace {

// SDL's naming of its satellite libraries for all of SDL 2.
constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";

struct Voice {
    AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool paused = false;
    double position = 0;
    double length = 0;
    int channel = -1;
};

struct AudioState {
    bool mixerOpen = false;
    // Nothing reaches a speaker: the mixer is on SDL's dummy driver, asked for or not (headless
    // runs point SDL_AUDIODRIVER at it).
    bool silent = true;
    // Opened for loading or a silent run: Init(false) may still promote it to the real device.
    bool openedSilently = true;
    bool mixerFailed = false;
    bool paused = false;
    float master = 1;
    int nextVoice = 1;
    std::map<int, Voice> voices;
    std::vector<int> channelOwner; // voice id per mixer channel, 0 = free
    std::vector<int> hooks;
    // InitAfterFirstFrame: the end-of-frame hook that opens the device, and whether it has run.
    int deviceHook = 0;
    bool deviceOpened = false;
};

AudioState& A() {
    static AudioState state;
    return state;
}

int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

void ApplyVolume(const Voice& v) {
    if (v.channel >= 0) Mixer()->Volume(v.channel, MixVolume(v.volume * A().master));
}

void Halt(Voice& v, int id) {
    auto& a = A();
    if (v.channel >= 0 && v.channel < static_cast<int>(a.channelOwner.size()) &&
        a.channelOwner[v.channel] == id) {
        Mixer()->HaltChannel(v.channel);
        a.channelOwner[v.channel] = 0;
    }
    v.channel = -1;
}

// Gives voice `id` a mixer channel playing its clip from the start, when the mixer has one to play.
void PlayOnMixer(Voice& v, int id) {
    auto& a = A();
    // The silent backend has nothing to mix: a file clip is decoded only when it can be heard.
    auto* data = AudioAccess::DataOf(v.clip);
    Mix_Chunk* chunk = !a.mixerOpen || !data ? nullptr
                       : a.silent            ? data->chunk
                                             : AudioAccess::ChunkOf(v.clip);
    if (!chunk) return;
    int ch = Mixer()->PlayChannelTimed(-1, chunk, v.loop ? -1 : 0, -1);
    if (ch < 0 && a.channelOwner.size() < 256) {
        int n = static_cast<int>(a.channelOwner.size()) * 2;
        Mixer()->AllocateChannels(n);
        a.channelOwner.resize(n, 0);
        ch = Mixer()->PlayChannelTimed(-1, chunk, v.loop ? -1 : 0, -1);
    }
    if (ch < 0) return;
    if (ch >= static_cast<int>(a.channelOwner.size())) a.channelOwner.resize(ch + 1, 0);
    a.channelOwner[ch] = id;
    v.channel = ch;
    ApplyVolume(v);
    if (a.paused || v.paused) Mixer()->Pause(ch);
}

bool OpenOn(const char* driver) {
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Fixed format, converted by SDL if the device differs, so loaded clips never need redoing.
    if (Mixer()->OpenAudioDevice(AudioDetail::RATE, AUDIO_S16SYS, AudioDetail::CHANNELS, 1024, nullptr, 0) !=
        0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mixer()->AllocateChannels(16);
    A().channelOwner.assign(16, 0);
    return true;
}

void CloseMixer() {
    auto& a = A();
    if (!a.mixerOpen) return;
    for (auto& [id, v] : a.voices)
        Halt(v, id);
    Mixer()->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a.mixerOpen = false;
}

void Advance() {
    auto& a = A();
    double dt = Time::unscaledDeltaTime();
    if (a.paused || dt <= 0) return;
    for (auto it = a.voices.begin(); it != a.voices.end();) {
        Voice& v = it->second;
        if (!v.paused) {
            v.position += dt;
            if (v.position >= v.length) {
                if (v.loop && v.length > 0) {
                    v.position = std::fmod(v.position, v.length);
                } else {
                    Halt(v, it->first);
                    it = a.voices.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }
}

} // namespace

AudioClip::Data::~Data() {
    if (chunk) Mixer()->FreeChunk(chunk);
}

namespace AudioDetail {

bool MixerApi::Bind(SharedLibrary& lib) {
    return lib.Bind(Init, "Mix_Init") && lib.Bind(OpenAudioDevice, "Mix_OpenAudioDevice") &&
           lib.Bind(CloseAudio, "Mix_CloseAudio") && lib.Bind(AllocateChannels, "Mix_AllocateChannels") &&
           lib.Bind(LoadWAV_RW, "Mix_LoadWAV_RW") && lib.Bind(QuickLoad_RAW, "Mix_QuickLoad_RAW") &&
           lib.Bind(FreeChunk, "Mix_FreeChunk") && lib.Bind(PlayChannelTimed, "Mix_PlayChannelTimed") &&
           lib.Bind(HaltChannel, "Mix_HaltChannel") && lib.Bind(Pause, "Mix_Pause") &&
           lib.Bind(Resume, "Mix_Resume") && lib.Bind(Volume, "Mix_Volume");
}

const MixerApi* Mixer() {
    return SharedLibrary::Load<MixerApi>(MIXER_LIBRARY);
}

bool EnsureMixer(bool silent) {
    auto& a = A();
    if (a.mixerOpen) return true;
    if (a.mixerFailed) return false;
    if (!Mixer()) {
        a.mixerFailed = true; // logged by the library's loader: every sound is silent
        return false;
    }
    Mixer()->Init(MIX_INIT_OGG);
    if (!silent && OpenOn(nullptr)) {
        const char* driver = SDL_GetCurrentAudioDriver();
        a.silent = driver && std::string_view(driver) == "dummy";
        a.openedSilently = false;
    } else {
        if (!silent)
            Debug::LogWarning(std::string("Audio: no sound device (") + Mix_GetError() +
                              "); playing silently");
        if (!OpenOn("dummy")) {
            a.mixerFailed = true;
            Debug::LogError(std::string("Audio: the mixer does not open even silently: ") + Mix_GetError() +
                            "; sounds will not load");
            return false;
        }
        a.silent = true;
        a.openedSilently = true;
    }
    a.mixerOpen = true;
    return true;
}

void EnsureInstalled() {
    auto& a = A();
    if (!a.hooks.empty() || !Engine::IsInitialized()) return;
    a.hooks.push_back(Engine::AddPhaseHook(EnginePhase::Input, Advance));
    a.hooks.push_back(Engine::AddPhaseHook(EnginePhase::Shutdown, [] {
        auto& s = A();
        for (auto& [id, v] : s.voices)
            Halt(v, id);
        s.voices.clear();
        s.hooks.clear();
        s.deviceHook = 0;
        s.deviceOpened = false;
        s.paused = false;
        if (s.mixerOpen) Mixer()->Resume(-1);
    }));
}

int StartVoice(AudioClip* clip, float volume, bool loop) {
    auto& a = A();
    if (!clip) return 0;
    EnsureInstalled();
    Voice v;
    v.clip = clip;
    v.volume = volume;
    v.loop = loop;
    v.length = clip->length();
    int id = a.nextVoice++;
    PlayOnMixer(v, id);
    a.voices.emplace(id, v);
    return id;
}

void StopVoice(int voice) {
    auto& a = A();
    auto it = a.voices.find(voice);
    if (it == a.voices.end()) return;
    Halt(it->second, voice);
    a.voices.erase(it);
}

bool VoiceActive(int voice) {
    return A().voices.count(voice) > 0;
}

bool VoicePaused(int voice) {
    auto it = A().voices.find(voice);
    return it != A().voices.end() && it->second.paused;
}

void SetVoicePaused(int voice, bool paused) {
    auto& a = A();
    auto it = a.voices.find(voice);
    if (it == a.voices.end() || it->second.paused == paused) return;
    it->second.paused = paused;
    if (it->second.channel >= 0 && !a.paused) {
        if (paused)
            Mixer()->Pause(it->second.channel);
        else
            Mixer()->Resume(it->second.channel);
    }
}

void SetVoiceVolume(int voice, float volume) {
    auto it = A().voices.find(voice);
    if (it == A().voices.end()) return;
    it->second.volume = volume;
    ApplyVolume(it->second);
}

float VoicePosition(int voice) {
    auto it = A().voices.find(voice);
    return it == A().voices.end() ? 0.f : static_cast<float>(it->second.position);
}

} // namespace AudioDetail

namespace Audio {

void Init(bool silent) {
    auto& a = A();
    // A device on SDL's dummy driver plays nothing: asking for it there is a silent run.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && std::string_view(driver) == "dummy")
        silent = true;
    // A mixer opened silently for loading may be promoted to the real device.
    const bool promote = a.mixerOpen && a.openedSilently && !silent;
    if (promote) {
        CloseMixer();
        a.mixerFailed = false;
    }
    // A silent mixer has nothing to play: it opens when a clip first needs it.
    const bool wasOpen = a.mixerOpen;
    if (!silent) AudioDetail::EnsureMixer(false);
    AudioDetail::EnsureInstalled();
    // Voices started before the device opened play on it from their start.
    if (!wasOpen && a.mixerOpen)
        for (auto& [id, v] : a.voices)
            PlayOnMixer(v, id);
}

void InitAfterFirstFrame(std::function<void(const std::function<void()>& open)> around) {
    auto& a = A();
    Init(true);
    if (a.deviceHook != 0) return;
    a.deviceHook = Engine::AddPhaseHook(EnginePhase::EndOfFrame, [around = std::move(around)] {
        auto& s = A();
        if (s.deviceOpened) return;
        s.deviceOpened = true;
        const std::function<void()> open = [] { Init(false); };
        if (around)
            around(open);
        else
            open();
    });
}

void Shutdown() {
    auto& a = A();
    for (auto& [id, v] : a.voices)
        Halt(v, id);
    a.voices.clear();
    for (int id : a.hooks)
        Engine::RemovePhaseHook(id);
    a.hooks.clear();
    if (a.deviceHook != 0) Engine::RemovePhaseHook(a.deviceHook);
    a.deviceHook = 0;
    a.deviceOpened = false;
    a.paused = false;
    CloseMixer();
    a.mixerFailed = false;
}

bool isSilent() {
    return !A().mixerOpen || A().silent;
}

void SetPaused(bool paused) {
    auto& a = A();
    if (a.paused == paused) return;
    a.paused = paused;
    if (!a.mixerOpen) return;
    if (paused) {
        Mixer()->Pause(-1);
    } else {
        // Voices paused on their own stay paused.
        for (auto& [id, v] : a.voices)
            if (v.channel >= 0 && !v.paused) Mixer()->Resume(v.channel);
    }
}

bool paused() {
    return A().paused;
}

void SetMasterVolume(float volume) {
    auto& a = A();
    a.master = std::clamp(volume, 0.f, 1.f);
    for (auto& [id, v] : a.voices)
        ApplyVolume(v);
}

float masterVolume() {
    return A().master;
}

int activeVoices() {
    int n = 0;
    for (auto& [id, v] : A().voices)
        n += !v.paused;
    return n;
}

} // namespace Audio
