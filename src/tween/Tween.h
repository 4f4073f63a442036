#pragma once
// A configured animation of one property of its object: a scale pop, a slide, a fade, a turn.
//
// The value goes from `from` to `to` over `duration` seconds after `delay` seconds, shaped by
// `easing`, once or `loops` times (-1: forever), each loop starting over or reversing (yoyo).
// What it animates, by kind:
//   scale        the object's local scale (a UI element is drawn scaled about its centre)
//   move         the position of the object's Rect, from x and y (an object without a Rect: its
//                local position)
//   rotate       the object's local Euler angles, in degrees
//   fade         the alpha of the object's Image and Text colours, from x; their RGB stays
//   punch_scale  the local scale swings from `from` toward `to` and back with a fading wobble,
//                ending at `from`
// At the end the value is exactly the last loop's end: `to`, or `from` after an even number of yoyo
// loops and for a punch.
//
// Timing: the tween system advances playing tweens at the tween step of every frame, by unscaled
// time when `real_time` is set (so menus animate while the game is paused) and by scaled time
// otherwise. A tween counts from the frame after the one it (re)started in: that frame's time had
// passed before it began. Only tweens that are enabled on an active object advance.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "tween/Easing.h"

namespace engine {
class GameObject;
}

namespace tween {

class TweenSystem;

enum class TweenKind { Scale, Move, Rotate, Fade, PunchScale };
enum class LoopType { Restart, Yoyo };

class Tween final : public engine::Component {
public:
    ~Tween() override;

    // --- configuration (set by scene files) ---
    TweenKind kind = TweenKind::Scale;
    glm::vec3 from{0};
    glm::vec3 to{1};
    float duration = 0.3f;    // seconds of one loop, >= 0
    float delay = 0;          // seconds before the first loop, >= 0
    Easing easing = Easing::Linear;
    std::int32_t loops = 1;   // -1: forever
    LoopType loop_type = LoopType::Restart;
    bool play_on_enable = true;  // restart whenever the object becomes active
    bool real_time = true;       // count unscaled seconds
    // A clip played once on the object's audio source at every start (a panel's whoosh); "": none.
    std::string sound;
    // Whether such sounds may play (the game's effects switch); none: always.
    static inline std::function<bool()> sounds_enabled;

    // --- control ---
    // Sets `from` at once and plays from the beginning, whether it was playing, done or never played.
    void restart();
    // Starts from the beginning unless it is already playing.
    void play();
    // Stops where it is; the value stays.
    void stop();

    [[nodiscard]] bool is_playing() const { return playing_; }
    // Played to its end (after a restart or play); false again on the next restart.
    [[nodiscard]] bool is_done() const { return done_; }
    // Seconds counted since the last start, the delay included.
    [[nodiscard]] double elapsed() const { return elapsed_; }
    // Linear progress through the current loop, 0..1 (0 during the delay, 1 once done).
    [[nodiscard]] float progress() const;
    // The value the tween gives its property now.
    [[nodiscard]] glm::vec3 value() const;

    // Restart or play every tween on the object; the number of tweens found.
    static std::size_t restart_on(engine::GameObject& object);
    static std::size_t play_on(engine::GameObject& object);

    void on_enable() override;
    void on_disable() override;

private:
    friend class TweenSystem;
    struct Sample {
        glm::vec3 value;
        float progress;
        bool done;
    };

    static std::size_t each_on(engine::GameObject& object, void (Tween::*action)());
    [[nodiscard]] Sample sample_at(double seconds) const;
    [[nodiscard]] glm::vec3 shape(float eased) const;
    [[nodiscard]] glm::vec3 end_value() const;
    void apply(glm::vec3 v);
    // Called by the tween system once a frame with the frame's scaled and unscaled seconds.
    void advance(double scaled_seconds, double unscaled_seconds);

    bool playing_ = false;
    bool done_ = false;
    double elapsed_ = 0;
    std::int64_t started_frame_ = -1;
    std::weak_ptr<TweenSystem> system_;  // set while registered
    std::size_t slot_ = 0;               // index in the system's list while registered
};

}  // namespace tween
