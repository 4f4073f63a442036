/*
 * Compares the ball's position with the last frame's to decide whether its audio source plays.
 * awake() keeps the source's own volume, update() scales it by rumble_volume() for the distance to
 * the player's car, and on_disable() silences it and forgets the stored position.
 */
#include "game/level/BallRumble.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/AudioSource.h"
#include "game/level/LevelLoading.h"
#include "game/settings/Controls.h"

namespace game {

float rumble_volume(float distance, float range) {
    if (!std::isfinite(distance) || !(range > 0)) return 0;
    constexpr float kNear = 4;  // metres: as loud as it gets
    // The divisor stays at least 1, so a range of 4 or less cannot divide by zero or turn
    // negative. With range 60, a distance of 32 gives x = 28 / 56 = 0.5 and a volume of 0.25.
    const float x = std::clamp((distance - kNear) / std::max(range - kNear, 1.0f), 0.0f, 1.0f);
    return (1 - x) * (1 - x);
}

void BallRumble::awake() {
    if (auto* source = game_object().get_component<engine::AudioSource>()) volume_ = source->volume;
}

void BallRumble::update() {
    auto* source = game_object().get_component<engine::AudioSource>();
    if (!source || !source->is_active_and_enabled()) return;
    const glm::vec3 now = game_object().position();
    const float dt = static_cast<float>(time().delta_time());
    // The first frame has no earlier position and a zero dt cannot be divided by, so both count as
    // standing still.
    const bool moving = placed_ && dt > 0 && glm::distance(now, last_) / dt > 0.5f;
    last_ = now;
    placed_ = true;
    float level = 0;
    if (moving && Controls::isFX && LevelLoading::instance && LevelLoading::instance->player)
        level = rumble_volume(glm::distance(now, LevelLoading::instance->player->position()), range);
    if (level <= 0) {
        source->stop();
        return;
    }
    if (!source->is_playing()) source->play();
    source->set_volume(volume_ * level);
}

void BallRumble::on_disable() {
    if (auto* source = game_object().get_component<engine::AudioSource>()) source->stop();
    placed_ = false;
}

void register_ball_rumble(engine::ClassRegistry& registry) {
    registry.add<BallRumble>("BallRumble").field("range", &BallRumble::range);
}

}  // namespace game
