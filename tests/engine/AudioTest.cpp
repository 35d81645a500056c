// Sound sources on the silent backend: the state a player relies on (playing, looping, one-shots,
// pauses, lengths) without a speaker; clips loaded from files through Resources.
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioInternal.h"
#include "engine/audio/AudioSource.h"

#include <SDL_mixer.h>

#include <cmath>
#include <fstream>

namespace {

std::vector<short> Tone(int frames) {
    std::vector<short> s(frames);
    for (int i = 0; i < frames; i++)
        s[i] = static_cast<short>(8000 * std::sin(i * 0.05));
    return s;
}

// A PCM WAV file of `frames` frames at `rate` Hz, `channels` and `bits` (8 or 16) per sample, with
// a "LIST" chunk before the samples when `listChunk`; the data chunk claims `missing` bytes more
// than the file holds.
std::string Wav(int frames, int rate, int channels = 1, int bits = 16, bool listChunk = false,
                int missing = 0) {
    // Appends the low `bytes` bytes of `v`, lowest first. WAV numbers are little-endian, and
    // shifting gives that order whatever the byte order of the host.
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // `block` is the size of one frame over all channels: 2 channels of 16 bits make 4 bytes, so
    // 4410 such frames take 17640.
    const int block = channels * bits / 8, bytes = frames * block;
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes. 36 is "WAVE" (4), the format chunk (8 + 16)
    // and the data header (8); the LIST chunk adds 8 + 5 + 1 = 14. `missing` is not counted here,
    // only in the data chunk.
    le(w, 36 + bytes + (listChunk ? 14 : 0), 4);
    w += "WAVEfmt ";
    // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
    le(w, 16, 4);
    le(w, 1, 2); // PCM
    le(w, channels, 2);
    le(w, rate, 4);
    le(w, rate * block, 4);
    le(w, block, 2);
    le(w, bits, 2);
    if (listChunk) {
        w += "LIST";
        // The size says 5 although 6 bytes follow, since padding is not counted. A reader that
        // forgets the pad byte looks for "data" one byte too early.
        le(w, 5, 4);
        w += "INFOx";
        w += '\0'; // odd chunks are padded
    }
    w += "data";
    // With 4410 stereo 16-bit frames and `missing` 4000, the header claims 21640 bytes while 17640
    // follow. A length taken from the claim would be too long.
    le(w, bytes + missing, 4);
    // Samples are interleaved, so with two channels they take turns along a single tone.
    auto tone = Tone(frames * channels);
    // 8-bit WAV samples are unsigned around 128: a peak of 8000 becomes 128 + 31 = 159. 16-bit
    // samples are signed, and the cast keeps their bit pattern.
    for (short s : tone)
        le(w, bits == 8 ? static_cast<uint8_t>(128 + s / 256) : static_cast<uint16_t>(s), bits / 8);
    return w;
}

// `half` owns its clip while the source is handed raw pointers. The base TearDown shuts the engine
// down before the fixture's members are destroyed, so `half` outlives any playback.
class AudioTest : public EngineTest {
  protected:
    void SetUp() override {
        // The engine must be running before audio is set up and the object is created.
        EngineTest::SetUp();
        Audio::Init(true);
        auto samples = Tone(11025);
        half = AudioClip::FromSamples("half", samples.data(), 11025, 1, 22050); // 0.5 s
        ASSERT_TRUE(half);
        auto object = GameObject::Create("player");
        source = object->AddComponent<AudioSource>();
    }
    std::shared_ptr<AudioClip> half;
    AudioSource* source = nullptr;
};

} // namespace

TEST_F(AudioTest, AClipPlaysForItsLengthInRealTime) {
    EXPECT_TRUE(Audio::isSilent());
    EXPECT_NEAR(half->length(), 0.5f, 1e-3f);
    source->clip = half.get();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Time::SetTimeScale(0); // sound follows real time, not game time
    Engine::Step(0.3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3f, 1e-3f);
    // 0.3 + 0.25 = 0.55 s, past the 0.5 s length, so the clip has ended and its voice is given
    // back.
    Engine::Step(0.25);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Audio::activeVoices(), 0);

    source->loop = true;
    source->Play();
    Engine::Step(0.3);
    // 0.3 + 0.4 = 0.7 s in total; taking off one length of 0.5 leaves the 0.2 checked below.
    Engine::Step(0.4);
    EXPECT_TRUE(source->isPlaying()) << "a loop goes on past its length";
    EXPECT_NEAR(source->time(), 0.2f, 1e-3f) << "and starts over";
    source->Play();
    EXPECT_NEAR(source->time(), 0.f, 1e-6f) << "Play restarts";
    EXPECT_EQ(Audio::activeVoices(), 1) << "restarting replaces the voice";
}

TEST_F(AudioTest, OneShotsLayerOverTheMainClipAndStopWithIt) {
    auto longSamples = Tone(44100);
    // The third argument counts frames, not samples: 44100 samples in stereo are 22050 frames.
    auto music = AudioClip::FromSamples("music", longSamples.data(), 22050, 2, 44100); // 0.5 s stereo
    ASSERT_TRUE(music);
    source->clip = music.get();
    source->loop = true;
    source->Play();
    source->PlayOneShot(half.get());
    source->PlayOneShot(half.get(), 0.5f);
    // One voice for the main clip and one per one-shot, even though both one-shots share a clip.
    EXPECT_EQ(Audio::activeVoices(), 3);
    Engine::Step(0.6);
    EXPECT_EQ(Audio::activeVoices(), 1) << "the one-shots ended, the loop goes on";
    // A fresh one-shot, so that Stop has both a main clip and a layered sound to end.
    source->PlayOneShot(half.get());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Audio::activeVoices(), 0);

    // `music` is local to this test and is freed before the engine shuts down, so the source
    // should not go on pointing at it.
    source->clip = nullptr;
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying()) << "nothing to play is not an error";
}

TEST_F(AudioTest, PausesHoldThePositionGloballyAndPerSource) {
    source->clip = half.get();
    source->Play();
    Engine::Step(0.1);
    Audio::SetPaused(true);
    // Ten times the clip's length: had the position advanced at all during the pause, the clip
    // would be over.
    Engine::Step(5);
    EXPECT_NEAR(source->time(), 0.1f, 1e-3f);
    Audio::SetPaused(false);
    Engine::Step(0.1);
    EXPECT_NEAR(source->time(), 0.2f, 1e-3f);

    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Again longer than the clip, this time with only the source paused, so the position must
    // still be 0.2 afterwards.
    Engine::Step(1);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-3f);
}

TEST_F(AudioTest, SoundsEndWithTheirObject) {
    source->clip = half.get();
    source->loop = true;
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_EQ(Audio::activeVoices(), 0) << "deactivation stops the source";
    // Must be ignored rather than remembered; the source is started explicitly once the object is
    // active again.
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "an inactive source does not start";
    source->gameObject()->SetActive(true);
    source->Play();
    source->PlayOneShot(half.get());
    Object::Destroy(source->gameObject());
    // Destruction is carried out by the frame, not by Destroy itself. At 0.01 s neither sound
    // could have ended on its own, and the main clip loops.
    Engine::Step(0.01);
    EXPECT_EQ(Audio::activeVoices(), 0);
}

TEST_F(AudioTest, ClipsLoadFromFilesAndBadFilesAreReported) {
    std::string res = root + "/res";
    std::filesystem::create_directories(res + "/Audio");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything loads it.
    std::ofstream(res + "/Audio/button.wav", std::ios::binary) << Wav(4410, 22050); // 0.2 s
    std::ofstream(res + "/Audio/broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    Application::SetResourcesPath(res);

    AudioClip* button = Resources::Load<AudioClip>("Audio/button");
    ASSERT_NE(button, nullptr);
    EXPECT_NEAR(button->length(), 0.2f, 1e-3f);
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/button"), button) << "cached";
    // A damaged file and a missing one both give null but differ in the log: an error for the
    // first, a warning for the second.
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/broken"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "broken.wav"));
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/none"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Warning, "Audio/none"));

    source->PlayOneShot(button);
    // 0.15 s is within the 0.2 s clip and 0.25 s is past it. isPlaying counts a one-shot even when
    // no main clip is playing.
    Engine::Step(0.15);
    EXPECT_TRUE(source->isPlaying());
    Engine::Step(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, WavFilesAreMeasuredAtLoadAndDecodedOnlyToBeHeard) {
    // A device asked for on SDL's dummy driver, as headless runs of the game do, is silent too, and
    // has nothing to mix until a clip must be decoded.
    Audio::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::Init(false);
    EXPECT_TRUE(Audio::isSilent());
    struct Case {
        const char* name;
        std::string wav;
        double seconds;
    } cases[] = {
        {"mono", Wav(4410, 22050), 0.2},
        {"stereo music rate", Wav(32000 * 3 / 4, 32000, 2), 0.75},
        {"8-bit after a LIST chunk", Wav(11025, 44100, 1, 8, true), 0.25},
        {"data shorter than claimed", Wav(4410, 44100, 2, 16, false, 4000), 0.1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = root + "/" + c.name + ".wav";
        std::ofstream(file, std::ios::binary) << c.wav;
        auto clip = AudioClip::LoadFile(file);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), c.seconds, 1e-6);
        source->PlayOneShot(clip.get());
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(AudioAccess::DataOf(clip.get())->chunk, nullptr) << "the silent backend decodes nothing";
        if (&c == &cases[0]) {
            Engine::Step(0.01);
            EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "no mixer opened for a silent run";
        }

        // What a device would play: the decoder's length agrees with the header's.
        Mix_Chunk* chunk = AudioAccess::ChunkOf(clip.get());
        ASSERT_NE(chunk, nullptr);
        const double decoded =
            static_cast<double>(chunk->alen) / (AudioDetail::RATE * AudioDetail::BYTES_PER_FRAME);
        EXPECT_NEAR(decoded, c.seconds, 2.0 / AudioDetail::RATE);
        EXPECT_EQ(AudioAccess::ChunkOf(clip.get()), chunk) << "decoded once";
        source->Stop();
    }
    EXPECT_EQ(ErrorCount(), 0);
}

// A window opens the sound device after its first frame: until then the mixer is silent, and a
// voice started before (the menu's music) plays on the device afterwards. SDL's "disk" driver stands
// in for a sound card.
TEST_F(AudioTest, TheDeviceOpensAfterTheFirstFrameAndEarlierVoicesPlayOnIt) {
    Audio::Shutdown();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (root + "/out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    Audio::InitAfterFirstFrame();
    EXPECT_TRUE(Audio::isSilent());
    source->clip = half.get();
    source->loop = true;
    source->Play();
    Engine::Step(0.01);
    EXPECT_FALSE(Audio::isSilent()) << "the device is open after the first frame";
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 1) << "the music started before plays on the device";
    Engine::Step(0.01); // the hook does its work once
    EXPECT_EQ(Mix_Playing(-1), 1);
    Audio::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::Init(true);
}
