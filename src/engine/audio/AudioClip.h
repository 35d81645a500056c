#pragma once
// A sound (WAV or OGG). A PCM WAV file is only measured when it loads (its length comes from the
// header, so durations are known headless) and is decoded and converted to the mixer's format the
// first time it plays on a sound device; on the silent backend it is never decoded. Other formats
// decode whole at load.
#include <memory>
#include <string>

class AudioClip {
  public:
    // nullptr and a log line naming the file when it is missing or is not a sound. A WAV whose
    // header is sound but whose samples do not decode is logged (naming the file, "at first play")
    // the first time it plays on a device, and stays silent.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& file, std::string name = {});
    // A clip of generated samples: interleaved signed 16-bit, `channels` 1 or 2, at `frequency` Hz.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, const short* samples, int frames,
                                                  int channels, int frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return clipName; }
    // Seconds.
    float length() const { return seconds; }
    int channels() const { return channelCount; }
    int frequency() const { return rate; }

  private:
    friend struct AudioAccess;
    AudioClip() = default;
    std::string clipName;
    float seconds = 0;
    int channelCount = 0;
    int rate = 0;
    // Samples converted to the mixer's output format, or the file to decode them from; owned here.
    struct Data;
    std::unique_ptr<Data> data;
};
