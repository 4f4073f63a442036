// The sound card backend, on SDL's dummy audio driver (it mixes without a device).

#include "app/frontend/MixerAudio.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace app {
namespace {

// What the mixer hands the device, caught after the mix: interleaved 16-bit frames.
struct Tap {
    std::mutex mutex;
    std::vector<std::int16_t> heard;
    static void take(void* self, Uint8* stream, int bytes) {
        auto& tap = *static_cast<Tap*>(self);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        std::lock_guard lock(tap.mutex);
        tap.heard.insert(tap.heard.end(), s, s + bytes / 2);
    }
};

// Half-cycles of the left channel while it is loud, so quiet tails and dither do not count: the same
// stretch of sound an octave up has twice as many.
int loud_half_cycles(const std::vector<std::int16_t>& frames, int channels) {
    int flips = 0, side = 0;
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(channels)) {
        const int now = frames[i] > 2000 ? 1 : frames[i] < -2000 ? -1 : 0;
        if (now == 0) continue;
        if (side != 0 && now != side) ++flips;
        side = now;
    }
    return flips;
}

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
          {"name": "Tune", "components": [{"type": "AudioSource", "clip": "tune", "loop": true, "stream": true}]},
          {"name": "Sneaky", "components": [{"type": "AudioSource", "clip": "../scenes/Showroom"}]},
          {"name": "Damaged", "components": [{"type": "AudioSource", "clip": "damaged"}]},
          {"name": "DamagedTune", "components": [{"type": "AudioSource", "clip": "damaged", "loop": true, "stream": true}]}]})");
        open_scene("Sounds");
    }
    void TearDown() override {
        Mix_SetPostMix(nullptr, nullptr);
        engine.reset();  // before the mixer it plays through
        mixer.reset();
    }
    engine::AudioSource& source(const char* path) { return *at<engine::AudioSource>(path); }

    // The next `frames` frames the device gets, with `then` done as the listening starts. A change made
    // before the call has reached the device by then: the first blocks, maybe mixed before it, are dropped.
    std::vector<std::int16_t> listen(std::size_t frames, const std::function<void()>& then = {}) {
        if (!tapped) {
            Mix_SetPostMix(&Tap::take, &tap);
            Mix_QuerySpec(nullptr, nullptr, &channels);
            tapped = true;
        }
        next_frames(4096);
        if (then) then();  // not under the tap's lock: playing takes the mixer's, which the tap runs under
        return next_frames(frames);
    }
    std::vector<std::int16_t> next_frames(std::size_t frames) {
        const auto samples = static_cast<std::ptrdiff_t>(frames) * channels;
        {
            std::lock_guard lock(tap.mutex);
            tap.heard.clear();
        }
        for (int ms = 0; ms < 10000; ms += 5) {
            {
                std::lock_guard lock(tap.mutex);
                if (std::ssize(tap.heard) >= samples) return {tap.heard.begin(), tap.heard.begin() + samples};
            }
            SDL_Delay(5);
        }
        ADD_FAILURE() << "the mixer stopped mixing";
        return {};
    }
    int half_cycles(const std::vector<std::int16_t>& frames) const { return loud_half_cycles(frames, channels); }

    std::unique_ptr<MixerAudio> mixer;
    Tap tap;
    bool tapped = false;
    int channels = 2;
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
    EXPECT_EQ(capture->count(engine::LogLevel::Warning,
                             "sound clip 'no_such_clip' not found in " + sounds.string() + "; it stays silent"),
              1u);
    source("/Sneaky").play();
    EXPECT_EQ(capture->count(engine::LogLevel::Warning,
                             "sound clip name '../scenes/Showroom' is not a plain file name; it stays silent"),
              1u);
    EXPECT_EQ(mixer->channels_playing(), 3);

    // A file that is there but cannot be read, as a clip and as streamed music: silent, one warning
    // each, and not read again.
    for (const char* path : {"/Damaged", "/DamagedTune"}) {
        auto& damaged = source(path);
        damaged.play();
        damaged.play();
        EXPECT_FALSE(mixer->is_heard(damaged)) << path;
    }
    const auto lines = capture->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const engine::LogLine& l) {
                                return l.level == engine::LogLevel::Warning &&
                                       l.text.starts_with("sound clip 'damaged' cannot be read (") &&
                                       l.text.ends_with("); it stays silent");
                            }),
              2);
    EXPECT_EQ(mixer->channels_playing(), 3);
}

TEST_F(MixerAudioTest, PitchSpeedsALoopUpUntilItsSourceStops) {
    auto& music = source("/Music");
    const std::size_t loop = 8820;  // the beep's 0.2 s at the mixer's 44.1 kHz
    const int recorded = half_cycles(listen(loop));
    ASSERT_GT(recorded, 100) << "the loop is heard as recorded";

    music.set_pitch(2);
    EXPECT_TRUE(mixer->is_heard(music));
    EXPECT_EQ(mixer->channels_playing(), 1);
    EXPECT_NEAR(half_cycles(listen(loop)), 2 * recorded, recorded / 10) << "twice the loop in the same time";

    music.stop();
    EXPECT_FALSE(mixer->is_heard(music));
    EXPECT_EQ(mixer->channels_playing(), 0);
    const auto after_stop = listen(loop);
    EXPECT_EQ(std::count(after_stop.begin(), after_stop.end(), 0), std::ssize(after_stop)) << "a stop silences it";
    // The loop's channel is free again; what plays there next must not go through its effect.
    EXPECT_NEAR(half_cycles(listen(3 * loop, [&] { source("/Fx").play_one_shot(); })), recorded, recorded / 10);

    music.play();
    EXPECT_NEAR(half_cycles(listen(loop)), 2 * recorded, recorded / 10) << "played again at the pitch it was left at";
}

TEST_F(MixerAudioTest, AStreamedOggClipPlaysBesideTheChannelsFollowsItsVolumeAndIsMutedWithThem) {
    auto& music = source("/Music");
    music.set_enabled(false);
    auto& tune = source("/Tune");  // tune.ogg: the beep as OGG Vorbis, two seconds
    tune.play();
    EXPECT_TRUE(mixer->is_heard(tune));
    EXPECT_EQ(mixer->channels_playing(), 1) << "the music player, no mixer channel";
    const int full = half_cycles(listen(8820));
    EXPECT_GT(full, 100) << "decoded and heard";

    tune.set_volume(0);
    EXPECT_EQ(half_cycles(listen(8820)), 0) << "a volume change reaches the stream";
    tune.set_volume(1);
    mixer->set_muted(true);
    EXPECT_EQ(half_cycles(listen(8820)), 0) << "muting silences the stream too";
    mixer->set_muted(false);
    EXPECT_NEAR(half_cycles(listen(8820)), full, full / 10);

    tune.set_enabled(false);
    EXPECT_FALSE(mixer->is_heard(tune));
    EXPECT_EQ(mixer->channels_playing(), 0);
}

}  // namespace
}  // namespace app
