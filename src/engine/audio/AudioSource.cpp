/*
 * Passes a source's calls on to the engine's audio backend, starting sounds only while the source
 * is active and enabled, and implements a backend that just records them. playing_ is set by
 * play() and cleared by stop(), and decides whether stops and changes of pitch or volume reach the
 * backend. The recorder's plays and stops go through record(), which shares one mutex with the
 * readers.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {

void RecordingAudio::record(Event event) {
    std::lock_guard lock(mutex_);
    // Counted before the capacity check, so plays_of() includes starts whose event was dropped or,
    // with a capacity of 0, not kept.
    if (event.kind != Event::Kind::Stop) {
        auto it = plays_.find(event.clip);
        if (it == plays_.end()) it = plays_.emplace(event.clip, 0).first;
        ++it->second;
    }
    if (capacity_ == 0) return;
    if (events_.size() >= capacity_) events_.pop_front();
    events_.push_back(std::move(event));
}

void RecordingAudio::play(AudioSource& source) { record({Event::Kind::Play, source.game_object().path(), source.clip}); }

void RecordingAudio::play_one_shot(AudioSource& source, const std::string& clip, float volume) {
    record({Event::Kind::PlayOneShot, source.game_object().path(), clip, source.volume * volume});
}

void RecordingAudio::stop(AudioSource& source) { record({Event::Kind::Stop, source.game_object().path(), source.clip}); }

std::vector<RecordingAudio::Event> RecordingAudio::events() const {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
}

std::size_t RecordingAudio::plays_of(const std::string& clip) const {
    std::lock_guard lock(mutex_);
    auto it = plays_.find(clip);
    return it == plays_.end() ? 0 : it->second;
}

void RecordingAudio::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    plays_.clear();
}

void AudioSource::play() {
    if (!attached()) return;
    if (!is_active_and_enabled()) {
        engine().log().warning("cannot play the disabled audio source on " + game_object().path());
        return;
    }
    playing_ = true;
    engine().audio().play(*this);
}

void AudioSource::play_one_shot(const std::string& other_clip, float scale) {
    if (!attached()) return;
    if (!is_active_and_enabled()) {
        engine().log().warning("cannot play the disabled audio source on " + game_object().path());
        return;
    }
    // A NaN would pass through clamp, so a non-finite scale becomes 0 first; 1.5 becomes 1.
    // playing_ is left as it was.
    engine().audio().play_one_shot(*this, other_clip, std::clamp(std::isfinite(scale) ? scale : 0.0f, 0.0f, 1.0f));
}

void AudioSource::stop() {
    if (!attached() || !playing_) return;
    playing_ = false;
    engine().audio().stop(*this);
}

void AudioSource::set_pitch(float p) {
    p = std::clamp(std::isfinite(p) ? p : 1.0f, 0.25f, 4.0f);
    // Compared after clamping: asking for 8 at pitch 4 makes no backend call.
    if (p == pitch) return;
    pitch = p;
    if (attached() && playing_) engine().audio().set_pitch(*this, pitch);
}

void AudioSource::set_volume(float v) {
    v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    if (v == volume) return;
    volume = v;
    if (attached() && playing_) engine().audio().set_volume(*this, volume);
}

void AudioSource::on_enable() {
    // Runs each time the source is switched on, so the clip starts again after a re-enabling, not
    // just the first time.
    if (play_on_awake) play();
}

// stop() does not ask whether the source is enabled, so it still reaches the backend here.
void AudioSource::on_disable() { stop(); }

void register_audio_classes(ClassRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("play_on_awake", &AudioSource::play_on_awake)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("stream", &AudioSource::stream);
}

}  // namespace engine
