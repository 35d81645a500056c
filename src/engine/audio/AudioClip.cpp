#include "engine/audio/AudioClip.h"

#include "engine/Debug.h"
#include "engine/audio/AudioInternal.h"

#include <SDL.h>

#include <cstring>
#include <fstream>

using AudioDetail::Mixer;

namespace {

// The last byte is the most significant: 44 AC 00 00 gives 0xAC44, which is 44100.
uint32_t LittleEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = v << 8 | p[i];
    return v;
}

// The length in seconds of a PCM (integer or float) WAV file, from its header, without reading the
// samples; false for any other file, which is then decoded whole at load. A data chunk claiming
// more than the file holds counts what is there, as the decoder does.
bool WavSeconds(const std::string& file, float& seconds) {
    // Opening at the end makes tellg return the file size, which later limits the data chunk.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    uint32_t channels = 0, rate = 0, blockAlign = 0, bits = 0, format = 0;
    bool haveFormat = false;
    uint64_t at = 12;
    // A handful of chunks come before the samples in any file a tool writes; more is not a WAV
    // this reader should trust.
    for (int chunk = 0; chunk < 64; chunk++) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
        const uint32_t size = LittleEndian(head + 4, 4);
        // From here on, at is the offset of the chunk's body, just past its 8-byte header.
        at += 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            // The read is capped at the buffer's 40 bytes, since size comes from the file and may
            // be larger.
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), std::min<uint32_t>(size, sizeof fmt)))
                return false;
            format = LittleEndian(fmt, 2);
            channels = LittleEndian(fmt + 2, 2);
            rate = LittleEndian(fmt + 4, 4);
            blockAlign = LittleEndian(fmt + 12, 2);
            bits = LittleEndian(fmt + 14, 2);
            // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its GUID.
            if (format == 0xFFFE && size >= 40) format = LittleEndian(fmt + 24, 2);
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floats = format == 3 && (bits == 32 || bits == 64);
            // The blockAlign test also guards the division below: with at least one channel and 8
            // bits it cannot be 0. Stereo 16-bit needs 2 * 16 / 8 = 4.
            if (!(pcm || floats) || channels < 1 || channels > 8 || rate < 1 || rate > 384000 ||
                blockAlign != channels * bits / 8)
                return false;
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return false;
            // If a chunk claims 1000000 bytes but 176400 remain, 176400 count: at 4 bytes per
            // frame and 44100 Hz that is 1 second.
            const uint64_t bytes = std::min<uint64_t>(size, fileSize > at ? fileSize - at : 0);
            seconds = static_cast<float>(static_cast<double>(bytes / blockAlign) / rate);
            // With less than one whole frame the header is not relied on, and LoadFile goes on to
            // decode the file.
            return bytes >= blockAlign;
        }
        // Chunk bodies are padded to an even length, so a size of 5 moves on by 6.
        at += size + (size & 1);
        if (at >= fileSize) return false;
        // The seek uses the absolute offset because a long format chunk may have been read only in
        // part.
        in.seekg(static_cast<std::streamoff>(at));
    }
    return false;
}

} // namespace

std::shared_ptr<AudioClip> AudioAccess::Make(std::string name, std::unique_ptr<AudioClip::Data> data) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = std::move(name);
    clip->channelCount = AudioDetail::CHANNELS;
    clip->rate = AudioDetail::RATE;
    // The chunk is already in the mixer's format, so its byte length gives the duration. data must
    // hold a chunk here, and is read before ownership moves to the clip.
    clip->seconds =
        static_cast<float>(data->chunk->alen) / (AudioDetail::RATE * AudioDetail::BYTES_PER_FRAME);
    clip->data = std::move(data);
    return clip;
}

// No chunk exists yet. The channel count and rate describe the mixer's output, not the file's own
// format.
std::shared_ptr<AudioClip> AudioAccess::MakeDeferred(std::string name, std::string file, float seconds) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = std::move(name);
    clip->channelCount = AudioDetail::CHANNELS;
    clip->rate = AudioDetail::RATE;
    clip->seconds = seconds;
    clip->data = std::make_unique<AudioClip::Data>();
    clip->data->pendingFile = std::move(file);
    return clip;
}

Mix_Chunk* AudioAccess::ChunkOf(AudioClip* clip) {
    AudioClip::Data* data = DataOf(clip);
    if (!data) return nullptr;
    if (!data->chunk && !data->pendingFile.empty() && AudioDetail::EnsureMixer(true)) {
        std::string file = std::move(data->pendingFile);
        data->pendingFile.clear();
        data->chunk = Mixer()->LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
        if (!data->chunk)
            Debug::LogError("AudioClip: cannot decode '" + file + "' at first play: " + Mix_GetError() +
                            "; it stays silent");
    }
    return data->chunk;
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, std::string name) {
    if (float seconds = 0; WavSeconds(file, seconds))
        return AudioAccess::MakeDeferred(name.empty() ? file : std::move(name), file, seconds);
    if (!AudioDetail::EnsureMixer(true)) {
        Debug::LogError("AudioClip: cannot load '" + file + "': no mixer");
        return nullptr;
    }
    Mix_Chunk* chunk = Mixer()->LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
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
    data->chunk = Mixer()->QuickLoad_RAW(data->samples.data(), static_cast<Uint32>(data->samples.size()));
    if (!data->chunk) {
        Debug::LogError("AudioClip '" + name + "': " + Mix_GetError());
        return nullptr;
    }
    return AudioAccess::Make(std::move(name), std::move(data));
}
