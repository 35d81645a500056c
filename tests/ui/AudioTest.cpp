#include "engine/PlayerPrefs.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/template/Template.h"
#include "support/ClientHarness.h"
#include "ui/AudioManager.h"
#include "ui/UIButtonFeedback.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testing_support;

namespace {

// A headless engine on the baked sounds, with an AudioManager built as the menu scene builds it.
// Restart() ends the run (the preference file is written) and starts a new one on the same folder.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPresentationComponents();
        Boot();
    }
    void Boot() {
        engine = std::make_unique<ClientHarness>(dir.path());
        GameObject::Create("Audio")->AddComponent<AudioManager>();
        engine->Frames(1); // the players' Start
    }
    void Restart() {
        engine.reset();
        Boot();
    }
    static AudioManager& Manager() { return *AudioManager::Ins.Get(); }
    static AudioSource& Music() { return *Manager().MusicPlayer->source(); }
    static std::string MusicClip() {
        AudioClip* clip = Manager().MusicPlayer->currentClip();
        return clip ? clip->name() : std::string();
    }

    TempDir dir;
    std::unique_ptr<ClientHarness> engine;
};

TEST_F(AudioTest, PlayersAndClipsAreMadeWithTheManager) {
    AudioManager& m = Manager();
    ASSERT_TRUE(m.MusicPlayer && m.SfxPlayer && m.VoicePlayer);
    EXPECT_EQ(m.MusicPlayer->saveKey, AudioManager::MUSIC_VOL_KEY);
    EXPECT_EQ(m.SfxPlayer->saveKey, AudioManager::SFX_VOL_KEY);
    EXPECT_EQ(m.VoicePlayer->saveKey, AudioManager::VOICE_VOL_KEY);
    for (AudioClip* clip :
         {m.Block_Fly, m.Block_Destroy, m.Game_Win, m.GetCoin, m.Game_Lose, m.StarPop, m.BtnClick})
        EXPECT_NE(clip, nullptr);
    // The background music starts looping at the stored (default) volume.
    EXPECT_TRUE(m.IsMusicOn());
    EXPECT_TRUE(Music().isPlaying());
    EXPECT_TRUE(Music().loop);
    EXPECT_EQ(MusicClip(), "Audio/backgroundmusic");
    EXPECT_EQ(Music().volume(), 1.f);
}

TEST_F(AudioTest, AtTheEndOfEachPassTheMusicGoesOnWithAnotherPiece) {
    std::vector<std::string> heard{MusicClip()};
    // Three passes; each piece is well under two minutes.
    for (int frames = 0; frames < 60 * 400 && heard.size() < 4; ++frames) {
        engine->Frames(1);
        if (MusicClip() != heard.back()) {
            heard.push_back(MusicClip());
            // Switched at the seam, from the start of the new piece.
            EXPECT_LT(Music().time(), 0.1f);
        }
    }
    ASSERT_EQ(heard.size(), 4u);
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_NE(heard[i], heard[i - 1]);
    EXPECT_TRUE(Music().isPlaying());
    // A list of one piece loops it.
    Manager().MusicList = {heard.back()};
    Manager().PlayNextMusic();
    EXPECT_EQ(MusicClip(), heard.back());
}

TEST_F(AudioTest, VolumesPersistPerPlayerAcrossARestart) {
    Manager().SetMusicOn(false);
    EXPECT_EQ(Music().volume(), 0.f);
    EXPECT_EQ(PlayerPrefs::GetFloat(AudioManager::MUSIC_VOL_KEY, -1), 0.f);
    EXPECT_EQ(PlayerPrefs::GetFloat(AudioManager::SFX_VOL_KEY, -1), -1.f); // untouched: not stored

    Restart();
    EXPECT_FALSE(Manager().IsMusicOn()); // the switch shows off
    EXPECT_TRUE(Manager().IsSoundOn());
    EXPECT_FALSE(Music().isPlaying()); // silent from the start
    EXPECT_EQ(MusicClip(), "Audio/backgroundmusic");

    // Switching music on after a silent start plays the music kept for later.
    Manager().SetMusicOn(true);
    EXPECT_TRUE(Music().isPlaying());
    EXPECT_EQ(Music().volume(), 1.f);
    Manager().SetSoundOn(false);
    Restart();
    EXPECT_TRUE(Manager().IsMusicOn());
    EXPECT_FALSE(Manager().IsSoundOn());
}

TEST_F(AudioTest, TheVideoMuteSilencesMusicOnlyForTheVideo) {
    struct Case {
        const char* name;
        bool musicOn;
    } cases[] = {{"music on", true}, {"music off", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioManager& m = Manager();
        m.SetMusicOn(c.musicOn);
        m.VideoPlayStart();
        EXPECT_EQ(m.musicIsOn, c.musicOn);
        EXPECT_EQ(Music().volume(), 0.f);
        // The player's setting is not touched by the video.
        EXPECT_EQ(m.IsMusicOn(), c.musicOn);
        EXPECT_EQ(PlayerPrefs::GetFloat(AudioManager::MUSIC_VOL_KEY, -1), c.musicOn ? 1.f : 0.f);

        m.VideoPlayCancel();
        EXPECT_EQ(Music().volume(), c.musicOn ? 1.f : 0.f);
        EXPECT_EQ(Music().isPlaying(), c.musicOn);
        if (c.musicOn) {
            const std::string clip = MusicClip();
            EXPECT_TRUE(clip == "Audio/backgroundmusic" || clip == "Audio/music_1" || clip == "Audio/music_2")
                << clip;
        }
    }
}

TEST_F(AudioTest, TheVideoMuteIsNotLeftBehind) {
    // A second cancel must not bring back music switched off after the first one.
    Manager().VideoPlayStart();
    Manager().VideoPlayCancel();
    Manager().SetMusicOn(false);
    Manager().VideoPlayCancel();
    EXPECT_FALSE(Manager().IsMusicOn());
    EXPECT_FALSE(Music().isPlaying());

    // The game ends while a video plays: music is still on at the next start.
    Manager().SetMusicOn(true);
    Manager().VideoPlayStart();
    Restart();
    EXPECT_TRUE(Manager().IsMusicOn());
    EXPECT_TRUE(Music().isPlaying());
}

TEST_F(AudioTest, EffectsFollowTheirVolumeAndMissingSoundsAreHarmless) {
    AudioPlayer& sfx = *Manager().SfxPlayer;
    sfx.SetVol(0);
    sfx.Play(Manager().GetCoin);
    EXPECT_FALSE(sfx.source()->isPlaying());

    sfx.SetVol(1);
    sfx.Play(Manager().GetCoin);
    sfx.Play(std::string("Audio/button")); // layered over the first
    EXPECT_TRUE(sfx.source()->isPlaying());

    LogCapture log;
    sfx.Play(std::string("Audio/NoSuchSound"));
    sfx.Play(static_cast<AudioClip*>(nullptr));
    EXPECT_TRUE(log.Contains("Audio/NoSuchSound"));

    // Out-of-range volumes are clamped; a stored one too.
    sfx.SetVol(3);
    EXPECT_EQ(sfx.Vol(), 1.f);
    PlayerPrefs::SetFloat(AudioManager::VOICE_VOL_KEY, -2);
    Restart();
    EXPECT_EQ(Manager().VoicePlayer->Vol(), 0.f);
}

TEST_F(AudioTest, TheManagerIsBuiltFromATemplateByItsRegisteredName) {
    auto templ = Template::Parse(R"({
      "name": "SceneAudio",
      "components": [ { "type": "AudioManager", "MusicPlayer": "Music", "MusicList": ["Audio/music_2"],
                        "BtnClick": "Audio/click" } ],
      "children": [
        { "name": "Music", "components": [ { "type": "AudioSource", "loop": true },
                                           { "type": "AudioPlayer", "saveKey": "SceneMusic", "defalutVol": 0.5 } ] } ]
    })",
                                 "SceneAudio");
    ASSERT_TRUE(templ);
    EXPECT_TRUE(templ->compileProblems().empty());
    std::vector<std::string> problems;
    templ->Instantiate(static_cast<Transform*>(nullptr), &problems);
    EXPECT_TRUE(problems.empty());
    AudioManager& m = Manager();
    EXPECT_EQ(m.MusicPlayer->gameObject()->name, "Music");
    EXPECT_EQ(m.MusicPlayer->saveKey, "SceneMusic");
    EXPECT_EQ(m.MusicPlayer->Vol(), 0.5f);
    ASSERT_TRUE(m.BtnClick);
    EXPECT_EQ(m.BtnClick->name(), "Audio/click");
    ASSERT_TRUE(m.SfxPlayer); // not given: made
    m.PlayRandomMusic();
    EXPECT_EQ(MusicClip(), "Audio/music_2");
    EXPECT_TRUE(Music().isPlaying());
}

} // namespace
