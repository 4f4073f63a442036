// The sound card backend, on SDL's dummy audio driver (it mixes without a device).

#include "app/frontend/MixerAudio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace app {
namespace {

class MixerAudioTest : public engine::test::EngineTest {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = MixerAudio::open(log, std::filesystem::path(STUNTLINE_TEST_FIXTURES) / "frontend");
        ASSERT_TRUE(mixer) << last_log();
        engine.reset();
        engine = std::make_unique<engine::Engine>(
            registry,
            engine::Services{log, platform.prefs, platform.network, browser, platform.analytics, *mixer, "com.stuntline.test"},
            catalog,
            engine::Engine::Options{true});
        add_scene("Sounds", R"({"objects": [
          {"name": "Music", "components": [{"type": "AudioSource", "clip": "beep", "loop": true, "play_on_awake": true}]},
          {"name": "Fx", "components": [{"type": "AudioSource", "clip": "beep"}]},
          {"name": "Gone", "components": [{"type": "AudioSource", "clip": "no_such_clip"}]},
          {"name": "Sneaky", "components": [{"type": "AudioSource", "clip": "../scenes/Showroom"}]}]})");
        open_scene("Sounds");
    }
    void TearDown() override {
        engine.reset();  // before the mixer it plays through
        mixer.reset();
    }
    engine::AudioSource& source(const char* path) { return *at<engine::AudioSource>(path); }
    std::unique_ptr<MixerAudio> mixer;
};

TEST_F(MixerAudioTest, MusicPlaysUntilItsSourceIsDisabled) {
    auto& music = source("/Music");
    EXPECT_TRUE(mixer->is_heard(music)) << "play on awake";
    music.play();
    EXPECT_TRUE(mixer->is_heard(music));
    EXPECT_EQ(mixer->channels_playing(), 1) << "playing again restarts it on its channel";
    music.set_enabled(false);
    EXPECT_FALSE(mixer->is_heard(music)) << "a disabled source is silent";
    EXPECT_EQ(mixer->channels_playing(), 0);
    music.set_enabled(true);
    EXPECT_TRUE(mixer->is_heard(music));
}

TEST_F(MixerAudioTest, OneShotsOverlapAndMissingClipsStaySilentWithOneWarning) {
    auto& fx = source("/Fx");
    fx.play_one_shot();
    fx.play_one_shot();
    EXPECT_EQ(mixer->channels_playing(), 3) << "the music and two clicks at once";
    EXPECT_FALSE(mixer->is_heard(fx)) << "one-shots are not the source's own clip";

    auto& gone = source("/Gone");
    gone.play();
    gone.play();
    gone.play_one_shot();
    EXPECT_FALSE(mixer->is_heard(gone));
    auto sounds = std::filesystem::path(STUNTLINE_TEST_FIXTURES) / "frontend" / "sounds";
    EXPECT_EQ(capture->count(engine::LogLevel::Warning, "sound clip 'no_such_clip' not found at " +
                                                            (sounds / "no_such_clip.wav").string() + "; it stays silent"),
              1u);
    source("/Sneaky").play();
    EXPECT_EQ(capture->count(engine::LogLevel::Warning,
                             "sound clip name '../scenes/Showroom' is not a plain file name; it stays silent"),
              1u);
    EXPECT_EQ(mixer->channels_playing(), 3);
}

}  // namespace
}  // namespace app
