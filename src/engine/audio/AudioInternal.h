#pragma once
// Glue between the audio source files. Not for game code.
#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioClip::Data {
    Mix_Chunk* chunk = nullptr;
    std::vector<uint8_t> samples; // backing store of chunks made from generated samples
    // A file clip not decoded yet; emptied by the first decode, whether it worked or not.
    std::string pendingFile;
    ~Data();
};

struct AudioAccess {
    static AudioClip::Data* DataOf(AudioClip* clip) { return clip ? clip->data.get() : nullptr; }
    // The length is the decoded chunk's.
    static std::shared_ptr<AudioClip> Make(std::string name, std::unique_ptr<AudioClip::Data> data);
    // A clip of `seconds` decoded from `file` when first played.
    static std::shared_ptr<AudioClip> MakeDeferred(std::string name, std::string file, float seconds);
    // The clip's chunk, decoding a deferred file clip on the open mixer now; nullptr when it has
    // none (decoding failed: logged once).
    static Mix_Chunk* ChunkOf(AudioClip* clip);
};

namespace AudioDetail {

// SDL2_mixer's functions the engine calls. The library (with its synthesizers and decoders) is
// opened when the mixer first opens, not at start-up: a headless run that never decodes a sound
// never loads it.
struct MixerApi {
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    bool Bind(class SharedLibrary& lib);
};
// The mixer library, opened on the first call; nullptr (logged once) when it cannot be. Every call
// below EnsureMixer's success finds it open.
const MixerApi* Mixer();

// The mixer's fixed output format: clips are converted to it once, at load.
inline constexpr int RATE = 44100;
inline constexpr int CHANNELS = 2;
inline constexpr int BYTES_PER_FRAME = 4; // 16-bit stereo

// Opens the mixer when it is not open: on the real device unless silent, otherwise (or when the
// device fails) on SDL's dummy driver, which decodes and mixes but plays nothing. False when even
// that fails (clips then cannot load).
bool EnsureMixer(bool silent);
// Installs the per-frame voice hook for the current engine run.
void EnsureInstalled();

// Voices: one playing clip each.
int StartVoice(AudioClip* clip, float volume, bool loop);
void StopVoice(int voice);
bool VoiceActive(int voice); // sounding or paused, not finished
bool VoicePaused(int voice);
void SetVoicePaused(int voice, bool paused);
void SetVoiceVolume(int voice, float volume);
float VoicePosition(int voice); // seconds

} // namespace AudioDetail
