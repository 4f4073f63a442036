#pragma once
// Advances the enabled tweens of an engine at the tween step of each frame. Tweens join it when
// they are enabled on an active object and leave when they are disabled or destroyed, so a frame
// touches only those.

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class Context;
}

namespace tween {

class Tween;

class TweenSystem final : public std::enable_shared_from_this<TweenSystem> {
public:
    explicit TweenSystem(engine::Context& engine) : engine_(engine) {}
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    void add(Tween& tween);
    void remove(Tween& tween);
    // Enabled tweens on active objects, playing or not.
    [[nodiscard]] std::size_t registered_count() const;
    // One frame: every registered tween by this frame's time.
    void step();

private:
    void compact();

    engine::Context& engine_;
    std::vector<Tween*> tweens_;  // nullptr: removed, compacted at the next step
    bool holes_ = false;
};

// Registers the engine's tween system (at the tween step of the frame) and offers it through
// engine.find_service<TweenSystem>(). The engine keeps it alive; calling again returns the same one.
TweenSystem& install(engine::Context& engine);

}  // namespace tween
