#include "engine/audio/AudioClip.h"

#include "engine/Debug.h"
#include "engine/audio/AudioInternal.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

std::shared_ptr<AudioClip> AudioAccess::Make(std::string name, std::unique_ptr<AudioClip::Data> data) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = std::move(name);
    clip->channelCount = AudioDetail::CHANNELS;
    clip->rate = AudioDetail::RATE;
    clip->seconds =
        static_cast<float>(data->chunk->alen) / (AudioDetail::RATE * AudioDetail::BYTES_PER_FRAME);
    clip->data = std::move(data);
    return clip;
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, std::string name) {
    if (!AudioDetail::EnsureMixer(true)) {
        Debug::LogError("AudioClip: cannot load '" + file + "': no mixer");
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
        Debug::LogError("AudioClip: cannot load '" + file + "': " + Mix_GetError());
        return nullptr;
    }
    auto data = std::make_unique<Data>();
    data->chunk = chunk;
    return AudioAccess::Make(name.empty() ? file : std::move(name), std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const short* samples, int frames,
                                                  int channels, int frequency) {
    if (!samples || frames <= 0 || (channels != 1 && channels != 2) || frequency <= 0) {
        Debug::LogError("AudioClip '" + name + "': bad samples (frames, channels 1 or 2, frequency > 0)");
        return nullptr;
    }
    if (!AudioDetail::EnsureMixer(true)) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels), frequency, AUDIO_S16SYS,
                          AudioDetail::CHANNELS, AudioDetail::RATE) < 0) {
        Debug::LogError("AudioClip '" + name + "': cannot convert: " + SDL_GetError());
        return nullptr;
    }
    auto data = std::make_unique<Data>();
    cvt.len = frames * channels * 2;
    data->samples.resize(static_cast<size_t>(cvt.len) * cvt.len_mult);
    std::memcpy(data->samples.data(), samples, static_cast<size_t>(cvt.len));
    cvt.buf = data->samples.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Debug::LogError("AudioClip '" + name + "': cannot convert: " + SDL_GetError());
        return nullptr;
    }
    data->samples.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    data->chunk = Mix_QuickLoad_RAW(data->samples.data(), static_cast<Uint32>(data->samples.size()));
    if (!data->chunk) {
        Debug::LogError("AudioClip '" + name + "': " + Mix_GetError());
        return nullptr;
    }
    return AudioAccess::Make(std::move(name), std::move(data));
}
