#pragma once
// Audio sources heard through the sound card, with SDL2_mixer. A clip named "click" is the file
// assets/sounds/click.wav. A source plays on one mixer channel at a time: play starts its clip from
// the beginning on that channel (looping if the source loops), stop halts it, so disabling the music's
// source silences the music. One-shots take a free channel of their own and overlap.
// A clip whose file is missing or unreadable stays silent, with one warning per clip.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
    void play_one_shot(engine::AudioSource& source, const std::string& clip) override;
    void stop(engine::AudioSource& source) override;

    // True while the source's own clip (from play) is sounding.
    [[nodiscard]] bool is_heard(const engine::AudioSource& source) const;
    // Mixer channels sounding now (sources and one-shots).
    [[nodiscard]] int channels_playing() const;

private:
    // The clip's sound, loading it on first use; null for a clip that cannot be heard.
    void* clip(const std::string& name);  // Mix_Chunk*

    MixerAudio(engine::Log& log, std::filesystem::path sounds_dir);
    int start(void* chunk, bool loop, float volume);

    engine::Log& log_;
    std::filesystem::path sounds_dir_;
    std::map<std::string, std::shared_ptr<void>> clips_;  // null entries: known to be silent
    struct Channel {
        engine::Ref<engine::AudioSource> owner;  // empty for one-shots
        void* chunk = nullptr;
    };
    std::vector<Channel> channels_;
};

}  // namespace app
