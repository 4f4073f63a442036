#pragma once
// Audio sources and the backend that makes them heard. The engine ships a recording backend (used
// headless and in tests); the desktop frontend supplies one that plays through the sound card.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class AudioSource;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the source's clip from its beginning, replacing what the source was playing.
    virtual void play(AudioSource& source) = 0;
    // Plays a clip once on top of whatever the source is playing, at the source's volume times `volume`.
    virtual void play_one_shot(AudioSource& source, const std::string& clip, float volume) = 0;
    virtual void stop(AudioSource& source) = 0;
    // The playing source's pitch changed (1: as recorded; 2: an octave up and twice as fast).
    virtual void set_pitch(AudioSource& /*source*/, float /*pitch*/) {}
    // The playing source's volume changed (crossfades, ducking); it applies at once.
    virtual void set_volume(AudioSource& /*source*/, float /*volume*/) {}
    // Silences everything while true (the window is hidden); what plays goes on playing unheard.
    virtual void set_muted(bool /*muted*/) {}
};

// Plays nothing and remembers what would have been heard: how often each clip started, and the last
// `capacity` events in order. A headless game plays for as long as it runs, so nothing here grows
// with the time played (only with the number of different clips).
class RecordingAudio final : public AudioBackend {
public:
    struct Event {
        enum class Kind { Play, PlayOneShot, Stop } kind;
        std::string source;  // object path
        std::string clip;
        float volume = 1;  // of a one-shot: the source's volume times the one-shot's own
    };
    static constexpr std::size_t kEventsKept = 1000;
    // Pitch and volume changes are not events: a driving car changes them every frame.
    explicit RecordingAudio(std::size_t capacity = kEventsKept) : capacity_(capacity) {}
    void play(AudioSource& source) override;
    void play_one_shot(AudioSource& source, const std::string& clip, float volume) override;
    void stop(AudioSource& source) override;
    void set_muted(bool muted) override { muted_ = muted; }

    [[nodiscard]] bool muted() const { return muted_; }
    // The last `capacity` events since the last clear, oldest first.
    [[nodiscard]] std::vector<Event> events() const;
    // How many times the clip started (play or one-shot) since the last clear, however long ago.
    [[nodiscard]] std::size_t plays_of(const std::string& clip) const;
    void clear();

private:
    void record(Event event);

    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Event> events_;
    std::map<std::string, std::size_t, std::less<>> plays_;
    std::atomic<bool> muted_{false};
};

class AudioSource final : public Component {
public:
    std::string clip;  // name of a sound of the game's sound bank
    bool loop = false;
    bool play_on_awake = false;
    float volume = 1;
    float pitch = 1;  // playback speed: 0.25 .. 4
    // A long clip (music) played from its file as it goes instead of decoded whole into memory. One
    // streamed clip sounds at a time: starting another stops the first.
    bool stream = false;

    // From the start; ignored (with a warning) while the source is disabled or its object inactive.
    void play();
    // `volume` scales the source's own for this one play (a landing by how hard it was).
    void play_one_shot(const std::string& other_clip, float volume = 1);
    void play_one_shot() { play_one_shot(clip); }
    void stop();
    void set_pitch(float pitch);
    // 0 .. 1; a playing clip follows at once.
    void set_volume(float volume);
    [[nodiscard]] bool is_playing() const { return playing_; }

    void on_enable() override;
    void on_disable() override;

private:
    bool playing_ = false;
};

void register_audio_classes(ClassRegistry& registry);

}  // namespace engine
