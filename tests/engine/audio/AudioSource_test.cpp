/*
 * Tests audio sources through the recorder that stands in for sound output. Scenes are loaded from
 * JSON, sources are played, stopped or disabled, and the recorder's events and counts show what
 * would have been heard. Events and counts are kept separately: the event list is bounded, while
 * the play counts keep growing until cleared.
 */
#include "engine/EngineFixture.h"

namespace engine::test {
namespace {

using Kind = RecordingAudio::Event::Kind;

class AudioTest : public EngineTest {};

TEST_F(AudioTest, SourcesPlayOverlapStopAndStaySilentWhileDisabled) {
    add_scene("S", R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "play_on_awake": true}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "click"}]}]})");
    open_scene("S");
    auto* music = at<AudioSource>("/Music");
    auto* click = at<AudioSource>("/Click");
    EXPECT_TRUE(music->is_playing());
    click->play();
    click->play_one_shot("coin");
    click->play_one_shot("coin");
    EXPECT_EQ(audio.plays_of("coin"), 2u) << "one-shots overlap";

    music->set_enabled(false);  // a disabled source is silent
    EXPECT_FALSE(music->is_playing());
    music->play();
    // The refused play leaves a warning in the log but adds no event to the recording, which the
    // count below relies on.
    EXPECT_TRUE(capture->contains(LogLevel::Warning, "cannot play the disabled audio source on /Music"));
    music->set_enabled(true);  // and starts again from the top when it plays on awake

    auto ev = audio.events();
    // In order: music starting on awake, the click, two coin one-shots, the stop from disabling,
    // and music starting again when enabled.
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].kind, Kind::Play);
    EXPECT_EQ(ev[0].clip, "music");
    EXPECT_EQ(ev[1].kind, Kind::Play);
    EXPECT_EQ(ev[1].source, "/Click");
    EXPECT_EQ(ev[2].kind, Kind::PlayOneShot);
    EXPECT_EQ(ev[4].kind, Kind::Stop);
    EXPECT_EQ(ev[5].kind, Kind::Play);
    EXPECT_EQ(audio.plays_of("music"), 2u);
}

// A headless game records for as long as it runs: the counts stay exact, the events keep only the last few.
TEST_F(AudioTest, TheRecordingKeepsCountsExactAndOnlyTheLastEvents) {
    add_scene("S", R"({"objects": [{"name": "Click", "components": [{"type": "AudioSource", "clip": "click"}]}]})");
    open_scene("S");
    auto* click = at<AudioSource>("/Click");
    // A separate recorder that keeps three events and is called directly, so nothing the engine's
    // own recorder saw is counted here.
    RecordingAudio recording(3);
    for (int i = 0; i < 5000; ++i) recording.play_one_shot(*click, "coin", 1);
    recording.play(*click);
    recording.stop(*click);
    EXPECT_EQ(recording.plays_of("coin"), 5000u);
    EXPECT_EQ(recording.plays_of("click"), 1u);
    auto ev = recording.events();
    // Of 5002 events only the final three remain: the last one-shot, the play and the stop.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::PlayOneShot);
    EXPECT_EQ(ev[1].kind, Kind::Play);
    EXPECT_EQ(ev[2].kind, Kind::Stop);
    recording.clear();
    EXPECT_EQ(recording.plays_of("coin"), 0u);
    EXPECT_TRUE(recording.events().empty());
}

TEST_F(AudioTest, OneShotsScaleTheSourcesVolumeAndALongRunKeepsOnlyTheLatestEvents) {
    add_scene("S", R"({"objects": [{"name": "Hits", "components": [{"type": "AudioSource", "clip": "land", "volume": 0.8}]}]})");
    open_scene("S");
    auto* hits = at<AudioSource>("/Hits");
    hits->play_one_shot("land", 0.5f);
    hits->play_one_shot("crash", 7);     // at most the source's own
    hits->play_one_shot("crash", NAN);   // a broken figure is silence, not noise
    auto ev = audio.events();
    ASSERT_EQ(ev.size(), 3u);
    // The scale multiplies the source's volume: 0.8 times 0.5 is 0.4. A scale of 7 is cut to 1,
    // which leaves 0.8, and NaN gives 0.
    EXPECT_FLOAT_EQ(ev[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(ev[1].volume, 0.8f);
    EXPECT_FLOAT_EQ(ev[2].volume, 0);
    // A negative volume is raised to 0 and stored that way. The one-shots below are therefore
    // silent, yet they are still recorded and counted.
    hits->set_volume(-1);
    EXPECT_EQ(hits->volume, 0);

    // Goes 100 past the limit, so the oldest events, including the three from above, must be
    // dropped.
    for (std::size_t i = 0; i < RecordingAudio::kEventsKept + 100; ++i) hits->play_one_shot("land");
    EXPECT_EQ(audio.events().size(), RecordingAudio::kEventsKept);
    EXPECT_EQ(audio.events().back().clip, "land");
    // The extra one is the first "land" at half volume, so the total is the limit plus 100 plus 1.
    EXPECT_EQ(audio.plays_of("land"), RecordingAudio::kEventsKept + 101) << "the count is not cut";
}

}  // namespace
}  // namespace engine::test
