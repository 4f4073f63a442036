#pragma once
// Audio sources heard through the sound card, with SDL2_mixer. A clip named "click" is the file
// assets/sounds/click.ogg (OGG Vorbis; click.wav is taken when there is no .ogg). A source that
// streams (the music) plays through the mixer's music player, decoded as it goes, one at a time.
// Any other source plays on one mixer channel at a time: play starts its clip from
// the beginning on that channel (looping if the source loops), stop halts it, so disabling the music's
// source silences the music. One-shots take a free channel of their own and overlap.
// A clip whose file is missing or unreadable stays silent, with one warning per clip.
//
// Pitch sets the playback speed of a looping source, also while it plays (2: an octave up and twice as
// fast), for the engine's hum. SDL_mixer has no pitch of its own, so every loop plays through a channel
// effect that reads the clip from a position of its own, resampled, and writes it over the channel's
// sound; at pitch 1 that is the clip sample for sample, so loops that never change pitch (the music)
// sound as recorded. The effect starts with the loop, so a pitch change picks up where the loop is,
// and a new speed glides in over one mixing block. The mixer drops the effect when the channel
// halts (stop, replay, a disabled source). A clip that plays once keeps its recorded speed. The
// audio thread touches nothing of the engine: each channel's pitch is an atomic the effect reads.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/frontend/LoopResampler.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/platform/Log.h"

namespace app {

class MixerAudio final : public engine::AudioBackend {
public:
    // Opens the audio device. None, with one warning in the log, when there is no device to play on:
    // the game then runs silent on the recording backend.
    [[nodiscard]] static std::unique_ptr<MixerAudio> open(engine::Log& log, const std::filesystem::path& assets_dir);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void play(engine::AudioSource& source) override;
    void play_one_shot(engine::AudioSource& source, const std::string& clip, float volume) override;
    void stop(engine::AudioSource& source) override;
    void set_pitch(engine::AudioSource& source, float pitch) override;
    void set_volume(engine::AudioSource& source, float volume) override;
    // The mixer's master volume: 0 while muted, full again after.
    void set_muted(bool muted) override;

    // True while the source's own clip (from play) is sounding.
    [[nodiscard]] bool is_heard(const engine::AudioSource& source) const;
    // Mixer channels sounding now (sources and one-shots), and the streamed music.
    [[nodiscard]] int channels_playing() const;

private:
    // The clip's sound, loading it on first use; null for a clip that cannot be heard.
    void* clip(const std::string& name);  // Mix_Chunk*
    void* music(const std::string& name);  // Mix_Music*, for a streamed clip
    // The clip's file (.ogg, else .wav); empty, with a warning, when there is none or the name is unsafe.
    std::filesystem::path clip_file(const std::string& name);
    // What clip and music share: the cached sound, or the file loaded once; a file that cannot be read
    // is remembered as silent too.
    void* load_once(std::map<std::string, std::shared_ptr<void>>& cache, const std::string& name,
                    std::shared_ptr<void> (*load)(const char* file));
    void apply_music_volume();

    MixerAudio(engine::Log& log, std::filesystem::path sounds_dir, int device_channels);
    int start(void* chunk, bool loop, float volume);
    int start_loop(void* chunk, float volume, float pitch);
    static void pitch_effect(int channel, void* stream, int bytes, void* voice);

    engine::Log& log_;
    std::filesystem::path sounds_dir_;
    std::map<std::string, std::shared_ptr<void>> clips_;  // null entries: known to be silent
    std::map<std::string, std::shared_ptr<void>> streams_;
    engine::Ref<engine::AudioSource> music_owner_;
    float music_volume_ = 1;
    bool muted_ = false;
    struct Channel {
        engine::Ref<engine::AudioSource> owner;  // empty for one-shots
        void* chunk = nullptr;
    };
    std::vector<Channel> channels_;
    // The pitch effect's state, one per mixer channel. The main thread sets a voice up only while
    // its channel is silent and has no effect; from then on the resampler is the audio thread's.
    struct Voice {
        std::atomic<float> pitch{1};
        LoopResampler resampler;
    };
    std::vector<Voice> voices_;
    int device_channels_;  // 0: the device's sample format is not 16-bit, so loops keep their pitch
};

}  // namespace app
