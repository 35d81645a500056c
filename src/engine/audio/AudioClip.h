#pragma once
// A decoded sound (WAV or OGG). Loading decodes the whole file once, with or without an audio
// device, so durations are known headless.
#include <memory>
#include <string>

class AudioClip {
  public:
    // nullptr and a log line naming the file when it is missing or does not decode.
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
    // Samples converted to the mixer's output format once the device is open; owned here.
    struct Data;
    std::unique_ptr<Data> data;
};
