/*
 * Plays one property animation per component. Enabling registers the tween with the tween system,
 * which then calls advance each frame; advance adds the frame's time, samples the curve at the
 * total and writes the value to the object. The value is computed afresh from the elapsed time and
 * never accumulated, so uneven frames cause no drift. The queries use the same sampling, so they
 * agree with what was applied.
 */
#include "tween/Tween.h"

#include <cmath>
#include <numbers>

#include "engine/Context.h"
#include "engine/time/Time.h"
#include "engine/platform/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"
#include "tween/TweenSystem.h"

namespace tween {

namespace {
// Thirty frames of 1/30 s must make one second, not a hair less.
constexpr double kTimeSlack = 1e-6;
// Half-swings of a punch over its duration.
constexpr float kPunchSwings = 3;
}  // namespace

Tween::~Tween() {
    // The engine disables components before freeing them; this covers an object freed some other way.
    if (auto system = system_.lock()) system->remove(*this);
}

void Tween::restart() {
    elapsed_ = 0;
    playing_ = true;
    // Must be cleared, because sample_at returns the end value for as long as it is set.
    done_ = false;
    started_frame_ = attached() ? context().time().frame_count() : -1;
    apply(from);
    if (!sound.empty() && attached() && game_object().active_in_hierarchy() && (!sounds_enabled || sounds_enabled()))
        if (auto* source = game_object().get_component<engine::AudioSource>())
            if (source->is_active_and_enabled()) source->play_one_shot(sound);
}

void Tween::play() {
    // A stopped tween begins again from the start here; it does not resume, since restart zeroes
    // the elapsed time.
    if (!playing_) restart();
}

void Tween::stop() { playing_ = false; }

float Tween::progress() const { return sample_at(elapsed_).progress; }

glm::vec3 Tween::value() const { return sample_at(elapsed_).value; }

std::size_t Tween::restart_on(engine::GameObject& object) { return each_on(object, &Tween::restart); }

std::size_t Tween::play_on(engine::GameObject& object) { return each_on(object, &Tween::play); }

// The count includes tweens that play leaves alone because they are already running.
std::size_t Tween::each_on(engine::GameObject& object, void (Tween::*action)()) {
    std::size_t n = 0;
    for (auto& c : object.components())
        if (auto* t = dynamic_cast<Tween*>(c.get())) {
            (t->*action)();
            ++n;
        }
    return n;
}

void Tween::on_enable() {
    install(context()).add(*this);
    if (kind == TweenKind::Fade && !game_object().get_component<engine::Image>() &&
        !game_object().get_component<engine::Text>())
        context().log().warning("Tween on " + game_object().path() + ": a fade needs an Image or a Text on the object");
    if (play_on_enable) restart();
}

void Tween::on_disable() {
    // The weak pointer lets a tween outlive the system; if the lock fails there is no list to
    // leave.
    if (auto system = system_.lock()) system->remove(*this);
}

void Tween::advance(double scaled_seconds, double unscaled_seconds) {
    if (!playing_ || started_frame_ == context().time().frame_count()) return;
    elapsed_ += real_time ? unscaled_seconds : scaled_seconds;
    Sample s = sample_at(elapsed_);
    // The last value is applied before the tween is marked done, so a frame that oversteps the
    // duration still lands exactly on the end.
    apply(s.value);
    if (s.done) {
        playing_ = false;
        done_ = true;
    }
}

Tween::Sample Tween::sample_at(double seconds) const {
    if (done_) return {end_value(), 1, true};
    // Covers a tween that has not started: without this, one with no delay and zero duration would
    // report itself done.
    if (!playing_ && elapsed_ == 0) return {from, 0, false};
    double t = seconds - delay;
    if (t < 0) return {from, 0, false};
    const double d = duration;
    // A zero-length tween cannot loop; it ends as soon as its delay is over.
    if (d <= 0 || (loops >= 0 && t + kTimeSlack >= d * std::max(loops, 1))) return {end_value(), 1, true};
    // With a duration of 0.5 and t = 0.7, cycle is 1 and p is 0.4. In a yoyo the odd cycles run
    // backward, so u becomes 0.6, while the reported progress stays 0.4.
    double cycle = std::floor(t / d);
    float p = static_cast<float>((t - cycle * d) / d);
    bool backward = loop_type == LoopType::Yoyo && std::fmod(cycle, 2.0) == 1.0;
    float u = backward ? 1 - p : p;
    return {shape(ease(easing, u)), p, false};
}

glm::vec3 Tween::shape(float eased) const {
    if (kind == TweenKind::PunchScale) {
        // The sine makes three half-swings and the second factor fades them to nothing. From 1 to
        // 1.2, an eased value of 1/6 gives about 1.17 and 0.5 gives 0.9, on the far side of
        // `from`.
        float swing = std::sin(eased * kPunchSwings * std::numbers::pi_v<float>) * (1 - eased);
        return from + (to - from) * swing;
    }
    return from + (to - from) * eased;
}

glm::vec3 Tween::end_value() const {
    if (kind == TweenKind::PunchScale) return from;
    // Two yoyo loops go there and back and end at `from`; three end at `to`.
    if (loop_type == LoopType::Yoyo && loops > 0 && loops % 2 == 0) return from;
    return to;
}

void Tween::apply(glm::vec3 v) {
    engine::GameObject& g = game_object();
    switch (kind) {
        case TweenKind::Scale:
        case TweenKind::PunchScale: g.set_local_scale(v); break;
        case TweenKind::Move:
            if (auto* rect = g.get_component<engine::Rect>()) rect->position = glm::vec2(v);
            else g.set_local_position(v);
            break;
        case TweenKind::Rotate: g.set_local_euler(v); break;
        case TweenKind::Fade:
            if (auto* image = g.get_component<engine::Image>()) {
                glm::vec4 c = image->color();
                c.a = v.x;
                image->set_color(c);
            }
            if (auto* text = g.get_component<engine::Text>()) text->color.a = v.x;
            break;
    }
}

}  // namespace tween
